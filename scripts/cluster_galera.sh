#!/usr/bin/env bash
# A three-node Galera cluster of MariaDB servers on 127.0.0.1, for the
# cluster tests and benchmarks.
#
#   scripts/cluster_galera.sh iniciar DIR          all three nodes
#   scripts/cluster_galera.sh detener DIR          all nodes, then removes DIR
#   scripts/cluster_galera.sh detener_nodo DIR N   node N alone (1 to 3)
#   scripts/cluster_galera.sh iniciar_nodo DIR N   node N rejoins
#   scripts/cluster_galera.sh esperar DIR N        until node N is Synced and
#                                                   the cluster has 3 nodes
#
# From the environment (never the command line, so that the password does
# not show in the process list):
#   NOMINA_CLUSTER_PUERTO    base port: node N listens for clients on
#                            base + N - 1 (N = 1, 2, 3); group communication,
#                            incremental and full state transfer use base + 3
#                            to base + 11
#   NOMINA_TEST_DB_USER      administrator created with every privilege
#   NOMINA_TEST_DB_PASSWORD  its password
#
# Each node has its own data directory, configuration file, socket and log
# under DIR/nodoN. Node 1 bootstraps the cluster; the others join it and
# receive its state through mariabackup (the SST method that works when the
# servers run as root). Every node runs with innodb_strict_mode=OFF, as the
# suite's servers do, and the settings Galera needs (row-based binary log
# format, InnoDB, interleaved auto-increment locks).
set -euo pipefail

orden=${1:-}
dir=${2:-}
nodo=${3:-}

uso() {
  echo "uso: $0 iniciar DIR | detener DIR | detener_nodo DIR N | iniciar_nodo DIR N | esperar DIR N" >&2
  exit 2
}
[ -n "$orden" ] && [ -n "$dir" ] || uso
for v in NOMINA_CLUSTER_PUERTO NOMINA_TEST_DB_USER NOMINA_TEST_DB_PASSWORD; do
  [ -n "${!v+x}" ] || { echo "cluster_galera: falta la variable $v" >&2; exit 2; }
done

base=$NOMINA_CLUSTER_PUERTO
puerto_cliente() { echo $((base + $1 - 1)); }
puerto_grupo() { echo $((base + 2 + $1)); }
puerto_ist() { echo $((base + 5 + $1)); }
puerto_sst() { echo $((base + 8 + $1)); }

direccion_cluster() {
  echo "gcomm://127.0.0.1:$(puerto_grupo 1),127.0.0.1:$(puerto_grupo 2),127.0.0.1:$(puerto_grupo 3)"
}

# The root account of each node is reached through its socket (the server
# runs as root, so unix_socket authentication lets root in).
raiz() {
  local n=$1
  shift
  mariadb --no-defaults --socket="$dir/nodo$n/mariadbd.sock" -u root "$@"
}

estado_wsrep() {
  raiz "$1" --batch --skip-column-names \
    -e "show status like '$2'" 2>/dev/null | awk '{print $2}'
}

configurar() {
  local n=$1 d=$dir/nodo$1
  mkdir -p "$d/temporales"
  cat >"$d/my.cnf" <<EOF
[mysqld]
user=root
datadir=$d/datos
socket=$d/mariadbd.sock
pid-file=$d/mariadbd.pid
log-error=$d/error.log
tmpdir=$d/temporales
bind-address=127.0.0.1
port=$(puerto_cliente "$n")
innodb_strict_mode=OFF
innodb_buffer_pool_size=64M
innodb_log_file_size=16M
max_connections=200
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
wsrep_on=ON
wsrep_provider=/usr/lib/galera/libgalera_smm.so
wsrep_cluster_name=nomina_prueba
wsrep_cluster_address=$(direccion_cluster)
wsrep_node_name=nodo$n
wsrep_node_address=127.0.0.1:$(puerto_grupo "$n")
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:$(puerto_grupo "$n");ist.recv_addr=127.0.0.1:$(puerto_ist "$n");gcache.size=64M"
wsrep_sst_method=mariabackup
wsrep_sst_receive_address=127.0.0.1:$(puerto_sst "$n")
wsrep_sst_auth=root:
# A program reads what another program wrote a moment before, perhaps
# through another node: reads wait until this node has applied every write
# the cluster had committed when they began.
wsrep_sync_wait=1
[sst]
sockopt=
EOF
}

arrancar() {
  local n=$1 d=$dir/nodo$1
  shift
  mariadbd --defaults-file="$d/my.cnf" "$@" </dev/null >/dev/null 2>&1 &
  echo $! >"$d/lanzado.pid"
}

# Until node N answers, is Synced and sees a cluster of TAMANO nodes (3 by
# default), or 120 s; 1 when it did not.
esperar() {
  local n=$1 tamano=${2:-3} d=$dir/nodo$1 t
  for t in $(seq 1 1200); do
    if [ "$(estado_wsrep "$n" wsrep_local_state_comment)" = "Synced" ] &&
       [ "$(estado_wsrep "$n" wsrep_cluster_size)" = "$tamano" ]; then
      return 0
    fi
    if [ -f "$d/lanzado.pid" ] && ! kill -0 "$(cat "$d/lanzado.pid")" 2>/dev/null; then
      tail -n 40 "$d/error.log" >&2 || true
      echo "cluster_galera: el nodo $n termino al arrancar" >&2
      return 1
    fi
    sleep 0.1
  done
  tail -n 40 "$d/error.log" >&2 || true
  echo "cluster_galera: el nodo $n no llego a Synced con $tamano nodos" >&2
  return 1
}

# Until node N answers at all (a bootstrapping first node is alone).
esperar_respuesta() {
  local n=$1 d=$dir/nodo$1
  for _ in $(seq 1 1200); do
    [ "$(estado_wsrep "$n" wsrep_local_state_comment)" = "Synced" ] && return 0
    if ! kill -0 "$(cat "$d/lanzado.pid")" 2>/dev/null; then
      tail -n 40 "$d/error.log" >&2 || true
      echo "cluster_galera: el nodo $n termino al arrancar" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "cluster_galera: el nodo $n no responde" >&2
  return 1
}

detener_nodo() {
  local d=$dir/nodo$1 pid=""
  [ -f "$d/mariadbd.pid" ] && pid=$(cat "$d/mariadbd.pid" 2>/dev/null || true)
  [ -z "$pid" ] && [ -f "$d/lanzado.pid" ] && pid=$(cat "$d/lanzado.pid")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 600); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$d/lanzado.pid"
}

case "$orden" in
  iniciar)
    for n in 1 2 3; do detener_nodo "$n"; done
    rm -rf "$dir"
    for n in 1 2 3; do configurar "$n"; done
    if ! mariadb-install-db --defaults-file="$dir/nodo1/my.cnf" --user=root \
         --auth-root-authentication-method=socket --skip-test-db \
         >"$dir/instalacion.log" 2>&1; then
      cat "$dir/instalacion.log" >&2
      exit 1
    fi
    arrancar 1 --wsrep-new-cluster
    esperar_respuesta 1
    usuario_sql=${NOMINA_TEST_DB_USER//\'/\'\'}
    clave_sql=${NOMINA_TEST_DB_PASSWORD//\\/\\\\}
    clave_sql=${clave_sql//\'/\'\'}
    raiz 1 <<SQL
CREATE USER '$usuario_sql'@'127.0.0.1' IDENTIFIED BY '$clave_sql';
CREATE USER '$usuario_sql'@'localhost' IDENTIFIED BY '$clave_sql';
GRANT ALL PRIVILEGES ON *.* TO '$usuario_sql'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$usuario_sql'@'localhost' WITH GRANT OPTION;
SQL
    # The joiners start empty and receive node 1's state.
    for n in 2 3; do
      mkdir -p "$dir/nodo$n/datos"
      arrancar "$n"
      esperar "$n" "$n"
    done
    esperar 1
    echo "cluster_galera: tres nodos Synced en 127.0.0.1:$(puerto_cliente 1)-$(puerto_cliente 3)"
    ;;
  detener)
    for n in 3 2 1; do detener_nodo "$n"; done
    rm -rf "$dir"
    ;;
  detener_nodo)
    [ -n "$nodo" ] || uso
    detener_nodo "$nodo"
    ;;
  iniciar_nodo)
    [ -n "$nodo" ] || uso
    arrancar "$nodo"
    esperar "$nodo"
    ;;
  esperar)
    [ -n "$nodo" ] || uso
    esperar "$nodo"
    ;;
  *) uso ;;
esac
