#!/usr/bin/env bash
# The payslip run, recibos_nomina, on a demo company of EMPLEADOS employees
# with 20 movements each (empresa_demo), on a private MariaDB server and an
# SMTP sink on 127.0.0.1: payslips per second without mail and with it, the
# median of RONDAS runs each, and where the time goes (the program's own
# phases, NOMINA_RECIBOS_TIEMPOS). The company keeps its documents, so each
# payslip is also copied to DOCUMENTOS_DIR; each run starts from an empty
# payroll directory (no copies, no journal), so that every payslip is
# printed and mailed.
#
#   bench/recibos.sh [EMPLEADOS...] [-r RONDAS]   (1000 10000, 3 rounds)
#
# Builds the release preset. Targets: at least 1,500 payslips/s without
# mail, at least 150/s with it, at each size.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
rondas=3
tamanos=()
while [ $# -gt 0 ]; do
  case $1 in
    -r) rondas=$2; shift 2 ;;
    *) tamanos+=("$1"); shift ;;
  esac
done
[ ${#tamanos[@]} -gt 0 ] || tamanos=(1000 10000)
bin=$raiz/build/release/examples

cmake --preset release >/dev/null
cmake --build --preset release --target recibos_nomina empresa_demo >/dev/null

tmp=$(mktemp -d /tmp/nomina_recibos_XXXXXX)
puerto_libre() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}
export NOMINA_TEST_DB_HOST=127.0.0.1 NOMINA_TEST_DB_PORT=$(puerto_libre)
export NOMINA_TEST_DB_USER=bench NOMINA_TEST_DB_PASSWORD=$(python3 -c 'import secrets; print(secrets.token_hex(8))')
sumidero=""
limpiar() {
  [ -n "$sumidero" ] && kill "$sumidero" 2>/dev/null || true
  "$raiz/scripts/servidor_bd_prueba.sh" detener "$tmp/bd" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap limpiar EXIT
"$raiz/scripts/servidor_bd_prueba.sh" iniciar "$tmp/bd" >/dev/null
mkdir -p "$tmp/correo" "$tmp/temporales" "$tmp/documentos"
/usr/bin/python3 "$raiz/tests/support/sumidero_smtp.py" "$tmp/correo" >/dev/null 2>&1 &
sumidero=$!
for _ in $(seq 1 100); do [ -s "$tmp/correo/puerto" ] && break; sleep 0.1; done

clave=bench$(python3 -c 'import secrets; print(secrets.token_hex(4))')
conexion="127.0.0.1|operador|$clave|$NOMINA_TEST_DB_PORT|qelvar_demo|||qelvar_demo_hist||||"

# One run: its wall time in seconds and the program's phases.
correr() {
  local opciones=$1 inicio fin
  rm -rf "$tmp"/correo/correo_* "$tmp"/documentos/2024Q0101
  # The audit log keeps one row per user and second: a run that ended in
  # the same second as the one before would wait for the next.
  MYSQL_PWD=$NOMINA_TEST_DB_PASSWORD mariadb --no-defaults --protocol=TCP \
    -h 127.0.0.1 -P "$NOMINA_TEST_DB_PORT" -u bench \
    -e 'delete from zd_demo.01_91_bitacora_mov'
  inicio=$(date +%s.%N)
  NOMINA_RECIBOS_TIEMPOS=1 "$bin/recibos_nomina" "$conexion" "|150|" 2024Q0101 \
    "$opciones" >"$tmp/salida" 2>"$tmp/tiempos" || {
      tail -n 5 "$tmp/salida" >&2; exit 1; }
  fin=$(date +%s.%N)
  echo "$(echo "$fin - $inicio" | bc -l) $(grep "^tiempos:" "$tmp/tiempos")"
}

mediana() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

echo "carga al empezar: $(cut -d' ' -f1-3 /proc/loadavg)"
for empleados in "${tamanos[@]}"; do
  NOMINA_DEMO_ADMIN_CLAVE=$NOMINA_TEST_DB_PASSWORD NOMINA_DEMO_CLAVE=$clave \
    "$bin/empresa_demo" 127.0.0.1 "$NOMINA_TEST_DB_PORT" bench \
    --empleados "$empleados" --movimientos 20 \
    --correo-puerto "$(cat "$tmp/correo/puerto")" \
    --temporales "$tmp/temporales/" --documentos "$tmp/documentos/" >/dev/null
  echo "recibos_nomina: $empleados empleados, 20 movimientos cada uno, $rondas rondas"
  for caso in "sin correo:1||0|" "con correo:1|||"; do
    nombre=${caso%%:*}
    opciones=${caso#*:}
    : >"$tmp/tiempos_caso"
    for _ in $(seq 1 "$rondas"); do correr "$opciones" >>"$tmp/tiempos_caso"; done
    segundos=$(cut -d' ' -f1 "$tmp/tiempos_caso" | mediana)
    por_segundo=$(echo "$empleados / $segundos" | bc -l)
    printf '%-11s %8.3f s  %7.1f recibos/s   fases (mediana): %s\n' "$nombre" \
      "$segundos" "$por_segundo" \
      "$(sort -n "$tmp/tiempos_caso" | sed -n "$(( (rondas + 1) / 2 ))p" | cut -d' ' -f2-)"
  done
done
echo "carga al terminar: $(cut -d' ' -f1-3 /proc/loadavg)"
