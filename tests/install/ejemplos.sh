#!/usr/bin/env bash
# ejemplos.sh BUILD_DIR EXAMPLES_SOURCE CXX CXXFLAGS LDFLAGS
# Installs BUILD_DIR into a temporary prefix and builds the example programs
# on their own against it, as a suite programmer builds them outside the
# project's tree; then runs each far enough to see it start.
set -euo pipefail
construccion=$1 fuente=$2 cxx=$3 cxxflags=${4:-} ldflags=${5:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$construccion" --prefix "$tmp/prefijo" >/dev/null
cmake -S "$fuente" -B "$tmp/ejemplos" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$tmp/prefijo" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$tmp/ejemplos" >/dev/null
# Without parameters each suite program refuses with its first message,
# a plain line: started from a shell it writes no CGI header.
for p in lista_empleados recibos_nomina; do
  salida=$(env -u GATEWAY_INTERFACE "$tmp/ejemplos/$p" || true)
  case "$salida" in
    "100: ERROR -> "*) ;;
    *) echo "$p: salida inesperada: $salida"; exit 1 ;;
  esac
done
"$tmp/ejemplos/recibo_pdf" "$tmp/recibo.pdf" >/dev/null
test -s "$tmp/recibo.pdf"
echo "ejemplos construidos sobre el paquete instalado"
