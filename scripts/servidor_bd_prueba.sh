#!/usr/bin/env bash
# Private MariaDB server for the test suite.
#
#   scripts/servidor_bd_prueba.sh iniciar   DIR
#   scripts/servidor_bd_prueba.sh detener   DIR
#   scripts/servidor_bd_prueba.sh comprobar
#
# The connection data come from the environment, never from the command line
# (so the password does not show in the process list):
#   NOMINA_TEST_DB_HOST      must be 127.0.0.1 for "iniciar"
#   NOMINA_TEST_DB_PORT      TCP port the server listens on
#   NOMINA_TEST_DB_USER      administrator created with every privilege
#   NOMINA_TEST_DB_PASSWORD  its password
#
# iniciar: makes a throwaway data directory under DIR, starts mariadbd on
#   127.0.0.1 only, with its own socket, pid file and temporary directory
#   and innodb_strict_mode off, waits until it answers, and creates the
#   administrator for 127.0.0.1 and localhost with the password. A server
#   left over in DIR is stopped first.
# detener: stops the server started in DIR and removes DIR.
# comprobar: checks that the server named by the environment answers with the
#   given credentials (used when the tests run against an external server).
set -euo pipefail

orden=${1:-}
dir=${2:-}

falta() {
  echo "servidor_bd_prueba: falta la variable $1" >&2
  exit 2
}

for v in NOMINA_TEST_DB_HOST NOMINA_TEST_DB_PORT NOMINA_TEST_DB_USER NOMINA_TEST_DB_PASSWORD; do
  [ -n "${!v+x}" ] || falta "$v"
done

# Client commands read the password from the environment.
cliente_tcp() {
  local programa=$1
  shift
  MYSQL_PWD="$NOMINA_TEST_DB_PASSWORD" "$programa" --no-defaults --protocol=TCP \
    -h "$NOMINA_TEST_DB_HOST" -P "$NOMINA_TEST_DB_PORT" -u "$NOMINA_TEST_DB_USER" "$@"
}

detener() {
  local d=$1
  if [ -f "$d/mariadbd.pid" ]; then
    local pid
    pid=$(cat "$d/mariadbd.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
      fi
    fi
  fi
}

case "$orden" in
  iniciar)
    [ -n "$dir" ] || { echo "uso: $0 iniciar DIR" >&2; exit 2; }
    if [ "$NOMINA_TEST_DB_HOST" != "127.0.0.1" ]; then
      echo "servidor_bd_prueba: el servidor de prueba solo escucha en 127.0.0.1" >&2
      exit 2
    fi
    detener "$dir"
    rm -rf "$dir"
    mkdir -p "$dir/datos" "$dir/temporales"
    if ! mariadb-install-db --no-defaults --user=root --datadir="$dir/datos" \
         --auth-root-authentication-method=socket --skip-test-db \
         >"$dir/instalacion.log" 2>&1; then
      cat "$dir/instalacion.log" >&2
      echo "servidor_bd_prueba: no se pudo crear el directorio de datos" >&2
      exit 1
    fi
    # The suite's stored company databases have tables whose rows exceed
    # InnoDB's strict row-size check, hence innodb_strict_mode=OFF.
    mariadbd --no-defaults --user=root --datadir="$dir/datos" \
      --bind-address=127.0.0.1 --port="$NOMINA_TEST_DB_PORT" \
      --socket="$dir/mariadbd.sock" --pid-file="$dir/mariadbd.pid" \
      --log-error="$dir/error.log" --innodb-strict-mode=OFF \
      --tmpdir="$dir/temporales" \
      --skip-log-bin --innodb-buffer-pool-size=64M --innodb-log-file-size=16M \
      --max-connections=200 </dev/null >/dev/null 2>&1 &
    servidor=$!
    for _ in $(seq 1 600); do
      if mariadb-admin --no-defaults --socket="$dir/mariadbd.sock" -u root \
           ping >/dev/null 2>&1; then
        break
      fi
      if ! kill -0 "$servidor" 2>/dev/null; then
        cat "$dir/error.log" >&2 || true
        echo "servidor_bd_prueba: mariadbd termino al arrancar (puerto $NOMINA_TEST_DB_PORT)" >&2
        exit 1
      fi
      sleep 0.1
    done
    usuario_sql=${NOMINA_TEST_DB_USER//\'/\'\'}
    password_sql=${NOMINA_TEST_DB_PASSWORD//\\/\\\\}
    password_sql=${password_sql//\'/\'\'}
    if ! mariadb --no-defaults --socket="$dir/mariadbd.sock" -u root <<SQL
CREATE USER '$usuario_sql'@'127.0.0.1' IDENTIFIED BY '$password_sql';
CREATE USER '$usuario_sql'@'localhost' IDENTIFIED BY '$password_sql';
GRANT ALL PRIVILEGES ON *.* TO '$usuario_sql'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$usuario_sql'@'localhost' WITH GRANT OPTION;
SQL
    then
      detener "$dir"
      echo "servidor_bd_prueba: no se pudo crear el usuario de prueba" >&2
      exit 1
    fi
    cliente_tcp mariadb-admin ping >/dev/null
    echo "servidor_bd_prueba: escuchando en 127.0.0.1:$NOMINA_TEST_DB_PORT"
    ;;
  detener)
    [ -n "$dir" ] || { echo "uso: $0 detener DIR" >&2; exit 2; }
    detener "$dir"
    rm -rf "$dir"
    ;;
  comprobar)
    if ! cliente_tcp mariadb-admin ping >/dev/null; then
      echo "servidor_bd_prueba: el servidor $NOMINA_TEST_DB_HOST:$NOMINA_TEST_DB_PORT no responde" >&2
      exit 1
    fi
    ;;
  *)
    echo "uso: $0 iniciar DIR | detener DIR | comprobar" >&2
    exit 2
    ;;
esac
