#!/usr/bin/env bash
# consumidor.sh BUILD_DIR CONSUMER_SOURCE CXX CXXFLAGS LDFLAGS
# Installs BUILD_DIR into a temporary prefix, then builds and runs the
# consumer against it with CMake and with pkg-config. The library's own
# dependencies must come along: the consumer never names them.
set -euo pipefail
construccion=$1 fuente=$2 cxx=$3 cxxflags=${4:-} ldflags=${5:-}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefijo=$tmp/prefijo

cmake --install "$construccion" --prefix "$prefijo" >/dev/null
test -f "$prefijo/include/nomina/nomina.h"
test -f "$prefijo/include/nomina/version.h"
test -f "$prefijo/include/nomina.h"
test -x "$prefijo/bin/tarelk_07"

# Every header under lib/ is installed, but the PDF encoding's; and only the
# forwarding header and the nomina folder stand at the top of include/.
(cd "$(dirname "$0")/../../lib" && find . -name '*.h' ! -name winansi.h) | while read -r h; do
  test -f "$prefijo/include/nomina/$h" || { echo "falta $h"; exit 1; }
done
test ! -e "$prefijo/include/nomina/pdf/winansi.h"
[ "$(ls "$prefijo/include" | tr '\n' ' ')" = "nomina nomina.h " ] || {
  echo "include/ tiene: $(ls "$prefijo/include")"; exit 1; }

# No macro of a client library is defined after the umbrella header.
macros=$(echo '#include <nomina/nomina.h>' | "$cxx" -std=c++17 -x c++ -dM -E \
  -I"$prefijo/include" - | awk '{print $2}' | grep -E '^(MYSQL|MARIADB|HPDF|CLIENT_|SERVER_|NAME_LEN|ER_|CR_)' || true)
[ -z "$macros" ] || { echo "macros de bibliotecas cliente: $macros"; exit 1; }

# CMake: find_package(nomina) and the target nomina::nomina.
cmake -S "$fuente" -B "$tmp/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefijo" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$tmp/cmake" --verbose > "$tmp/cmake.log"
grep -q -- 'mariadb' "$tmp/cmake.log" || { echo "libmariadb no se enlazo"; exit 1; }
grep -q -- 'hpdf' "$tmp/cmake.log" || { echo "libhpdf no se enlazo"; exit 1; }
"$tmp/cmake/consumidor"

# pkg-config: the flags of nomina.pc alone.
export PKG_CONFIG_PATH=$(dirname "$(find "$prefijo" -name nomina.pc)")
banderas=$(pkg-config --cflags --libs nomina)
case "$banderas" in *-lmariadb*) ;; *) echo "nomina.pc sin libmariadb: $banderas"; exit 1;; esac
case "$banderas" in *-lhpdf*) ;; *) echo "nomina.pc sin libhpdf: $banderas"; exit 1;; esac
# shellcheck disable=SC2086
"$cxx" -std=c++17 $cxxflags $ldflags "$fuente/main.cpp" -o "$tmp/pc_consumidor" $banderas
"$tmp/pc_consumidor"
