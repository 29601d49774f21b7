#!/usr/bin/env bash
# identidad.sh BUILD_DIR PROGRAM_SOURCE CXX CXXFLAGS LDFLAGS
# Installs BUILD_DIR into a temporary prefix, creates a company database with
# the installed nomina_esquema, builds a program of its own against the
# installed package and runs it against the test server (NOMINA_TEST_DB_*):
# the privilege row for its identifier grants it, the row for another
# program's does not, and its audit row names it.
set -euo pipefail
construccion=$1 fuente=$2 cxx=$3 cxxflags=${4:-} ldflags=${5:-}

tmp=$(mktemp -d)
# One database per run: the static and the shared tree run side by side.
base=t15_identidad_$$
sql() {
  MYSQL_PWD="$NOMINA_TEST_DB_PASSWORD" mariadb --no-defaults --protocol=TCP \
    -h "$NOMINA_TEST_DB_HOST" -P "$NOMINA_TEST_DB_PORT" \
    -u "$NOMINA_TEST_DB_USER" --batch --skip-column-names "$@"
}
trap 'rm -rf "$tmp"; sql -e "drop database if exists $base" || true' EXIT
prefijo=$tmp/prefijo
cmake --install "$construccion" --prefix "$prefijo" >/dev/null

# A shared tree's tool finds libnomina.so there once installed.
LD_LIBRARY_PATH="$prefijo/lib" "$prefijo/bin/nomina_esquema" "$base" | sql
# Process 0: the server checks the login, the company tables the user and
# the privileges (the password column is too short for the test's).
usuario_sql=${NOMINA_TEST_DB_USER//\'/\'\'}
sql -e "insert into $base.01_36_usuarios_r1 (ID_TIPO, ID_USUARIO, SESION)
        values ('U', '$usuario_sql', 1);
        insert into $base.01_36_usuarios_r2 (ID_TIPO, ID_USUARIO, ID_PROGRAMA)
        values ('U', '$usuario_sql', 'tarelk_07');"

cmake -S "$fuente" -B "$tmp/construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefijo" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$tmp/construccion" >/dev/null
programa=$tmp/construccion/programa_propio
# The shared tree's program takes libnomina.so, and with it idp from the
# program across the library's boundary.
if compgen -G "$prefijo/lib/libnomina.so*" >/dev/null; then
  readelf -d "$programa" | grep -q 'NEEDED.*libnomina\.so' || {
    echo "el programa no tomo libnomina.so"; exit 1; }
fi
conexion="$NOMINA_TEST_DB_HOST|$NOMINA_TEST_DB_USER|$NOMINA_TEST_DB_PASSWORD|$NOMINA_TEST_DB_PORT|$base|||$base||||"

# Only the converter is granted: the program is refused under its own name.
salida=$("$programa" "$conexion" "|0|" || true)
case "$salida" in
  *"programa_propio programa_propio"*"100: ERROR -> Privilegios insuficientes para acceder a este programa."*) ;;
  *) echo "sin privilegio, salida inesperada: $salida"; exit 1 ;;
esac

sql -e "insert into $base.01_36_usuarios_r2 (ID_TIPO, ID_USUARIO, ID_PROGRAMA)
        values ('U', '$usuario_sql', 'programa_propio');"
salida=$("$programa" "$conexion" "|0|") || { echo "rechazado: $salida"; exit 1; }
fila=$(sql -e "select ID_PROGRAMA, MOVIMIENTO from $base.01_91_bitacora_mov")
[ "$fila" = "programa_propio	Prueba de identidad" ] || {
  echo "fila de bitacora inesperada: $fila"; exit 1; }
echo "programa_propio: concedido y registrado con su propio identificador"
