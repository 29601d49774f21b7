#!/usr/bin/env bash
# The same work on one MariaDB server and on a three-node Galera cluster
# (scripts/cluster_galera.sh), all on 127.0.0.1, and the cluster's time as a
# ratio to the single server's:
#   - the payslip run (recibos_nomina, without mail) on a demo company of
#     1,000 employees with 20 movements each, written through node 1 and
#     read from node 2;
#   - 1,000 audit rows (bitacora) written alternately through nodes 1 and 2.
#
#   bench/cluster.sh [EMPLEADOS] [RONDAS]       (1000 and 3 by default)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
empleados=${1:-1000}
rondas=${2:-3}
build=$raiz/build/release

"$raiz/scripts/paquetes.sh" construccion cluster >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release --target recibos_nomina empresa_demo bitacora_carga >/dev/null

tmp=$(mktemp -d /tmp/nomina_cluster_bench_XXXXXX)
export NOMINA_TEST_DB_HOST=127.0.0.1 NOMINA_TEST_DB_USER=bench
export NOMINA_TEST_DB_PASSWORD=$(python3 -c 'import secrets; print(secrets.token_hex(8))')
# 13 consecutive free ports below 32768 and outside the kernel's ephemeral
# range (read, not assumed), where an outgoing connection could take one
# while a node restarts: the single server on the first, the cluster's
# twelve after it.
base=$("$raiz/scripts/puertos_libres.py" 13 20000 32768) || true
[ -n "$base" ] || { echo "bench/cluster.sh: no hay 13 puertos libres fuera del rango efimero" >&2; exit 1; }
uno=$base
export NOMINA_CLUSTER_PUERTO=$((base + 1))
limpiar() {
  NOMINA_TEST_DB_PORT=$uno "$raiz/scripts/servidor_bd_prueba.sh" detener "$tmp/uno" >/dev/null 2>&1 || true
  "$raiz/scripts/cluster_galera.sh" eliminar "$tmp/cluster" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap limpiar EXIT
NOMINA_TEST_DB_PORT=$uno "$raiz/scripts/servidor_bd_prueba.sh" iniciar "$tmp/uno" >/dev/null
"$raiz/scripts/cluster_galera.sh" iniciar "$tmp/cluster" >/dev/null
nodo1=$NOMINA_CLUSTER_PUERTO
nodo2=$((NOMINA_CLUSTER_PUERTO + 1))
mkdir -p "$tmp/temporales"

mediana() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
sql() {
  MYSQL_PWD=$NOMINA_TEST_DB_PASSWORD mariadb --no-defaults --protocol=TCP \
    -h 127.0.0.1 -P "$1" -u bench -e "$2"
}

# The median wall time of the payslip run against the server at port $2,
# the demo company having been written through port $1.
recibos() {
  local escribir=$1 leer=$2 clave=bench$RANDOM
  NOMINA_DEMO_ADMIN_CLAVE=$NOMINA_TEST_DB_PASSWORD NOMINA_DEMO_CLAVE=$clave \
    "$build/examples/empresa_demo" 127.0.0.1 "$escribir" bench \
    --empleados "$empleados" --movimientos 20 --temporales "$tmp/temporales/" >/dev/null
  for _ in $(seq 1 "$rondas"); do
    sql "$escribir" 'delete from zd_demo.01_91_bitacora_mov'
    /usr/bin/time -f %e -o "$tmp/tiempo" "$build/examples/recibos_nomina" \
      "127.0.0.1|operador|$clave|$leer|qelvar_demo|||qelvar_demo_hist||||" \
      "|150|" 2024Q0101 "1||0|" >/dev/null 2>&1
    cat "$tmp/tiempo"
  done | mediana
}

# The median rows per second of bitacora_carga through ports $1 and $2.
bitacora() {
  local a=$1 b=$2
  for _ in $(seq 1 "$rondas"); do
    sql "$a" 'delete from zd_demo.01_91_bitacora_mov'
    "$build/bench/bitacora_carga" 127.0.0.1 "$a" "$b" zd_demo 1000 | awk '{print $(NF-1)}'
  done | mediana
}

r_uno=$(recibos "$uno" "$uno")
r_cluster=$(recibos "$nodo1" "$nodo2")
b_uno=$(bitacora "$uno" "$uno")
b_cluster=$(bitacora "$nodo1" "$nodo2")
echo "recibos_nomina, $empleados empleados sin correo: un servidor $r_uno s, cluster (nodo 2) $r_cluster s, razon $(echo "$r_cluster / $r_uno" | bc -l | cut -c1-5)"
echo "bitacora, 1000 filas: un servidor $b_uno filas/s, cluster (nodos 1 y 2) $b_cluster filas/s, razon de tiempos $(echo "$b_uno / $b_cluster" | bc -l | cut -c1-5)"
