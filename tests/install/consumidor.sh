#!/usr/bin/env bash
# consumidor.sh ORIGIN CONSUMER_SOURCE CXX CXXFLAGS LDFLAGS FORM...
#
# ORIGIN is a build tree, installed here into a temporary prefix, or a
# prefix already installed (the /usr of an unpacked Debian package). The
# script checks the installed layout, then builds and runs the consumer
# against it in each FORM:
#
#   cmake-estatica    find_package(nomina) with NOMINA_ESTATICA=ON
#   cmake-compartida  find_package(nomina) as it comes
#   pc-estatica       the flags of pkg-config --static, with libnomina.a
#                     named (-l:libnomina.a: a prefix may hold both)
#   pc-compartida     the flags of nomina.pc, where libnomina.so is
#
# and checks from each program's dynamic section that it took the library it
# should. The library's own dependencies must come along: the consumer never
# names them. Three programs are built each time (consumidor/CMakeLists.txt):
# `consumidor` must succeed; `sin_contexto`, which names no identity and uses
# no process context, must link and write an amount in words; `sin_nombre`,
# which enters without naming itself, must link and be refused with a
# message naming NOMINA_PROGRAMA.
set -euo pipefail
origen=$1 fuente=$2 cxx=$3 cxxflags=${4:-} ldflags=${5:-}
shift 5
[ $# -gt 0 ] || { echo "consumidor.sh: ninguna forma" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falla() { echo "$*" >&2; exit 1; }

if [ -f "$origen/cmake_install.cmake" ]; then
  prefijo=$tmp/prefijo
  cmake --install "$origen" --prefix "$prefijo" >/dev/null
else
  prefijo=$origen
fi

test -f "$prefijo/include/nomina/nomina.h"
test -f "$prefijo/include/nomina/version.h"
test -f "$prefijo/include/nomina.h"
test -x "$prefijo/bin/tarelk_07"
pc=$(find "$prefijo" -name nomina.pc)
[ -n "$pc" ] || falla "no se instalo nomina.pc"
libdir=$(dirname "$(dirname "$pc")")

# Every header under nomina/ is installed but those of the internal/ folders;
# and only the forwarding header and the nomina folder stand at the top of
# include/.
(cd "$(dirname "$0")/../../nomina" && find . -name '*.h' ! -path '*/internal/*') | while read -r h; do
  test -f "$prefijo/include/nomina/$h" || falla "falta $h"
done
[ -z "$(find "$prefijo/include/nomina" -path '*/internal*')" ] ||
  falla "se instalaron cabeceras internas: $(find "$prefijo/include/nomina" -path '*/internal*')"
[ "$(ls "$prefijo/include" | tr '\n' ' ')" = "nomina nomina.h " ] ||
  falla "include/ tiene: $(ls "$prefijo/include")"

# A shared library is named after the major version, and so is its SONAME.
mayor=$(awk '$2 == "NOMINA_VERSION_MAJOR" {print $3}' "$prefijo/include/nomina/version.h")
soname=libnomina.so.$mayor
if [ -e "$libdir/libnomina.so" ]; then
  [ "$(readlink "$libdir/libnomina.so")" = "$soname" ] ||
    falla "libnomina.so apunta a $(readlink "$libdir/libnomina.so")"
  readelf -d "$libdir/$soname" | grep -q "(SONAME) .*\[$soname\]" ||
    falla "SONAME de $soname: $(readelf -d "$libdir/$soname" | grep SONAME)"
fi

# The client libraries are the static library's business: linking the
# shared one needs none of their .pc files (Requires.private), and its
# flags name none of them.
mkdir -p "$tmp/solo_pc"
cp "$pc" "$tmp/solo_pc/"
solo=$(PKG_CONFIG_LIBDIR=$tmp/solo_pc pkg-config --libs nomina 2>&1) ||
  falla "pkg-config --libs nomina necesita otros archivos .pc: $solo"
case "$solo" in
  *-lmariadb* | *-lhpdf* | *-lpng* | *-ljpeg*) falla "nomina.pc enlaza de mas: $solo" ;;
esac

# No macro of a client library is defined after the umbrella header.
macros=$(echo '#include <nomina/nomina.h>' | "$cxx" -std=c++17 -x c++ -dM -E \
  -I"$prefijo/include" - | awk '{print $2}' | grep -E '^(MYSQL|MARIADB|HPDF|CLIENT_|SERVER_|NAME_LEN|ER_|CR_)' || true)
[ -z "$macros" ] || falla "macros de bibliotecas cliente: $macros"

# The library a program took: "compartida" when it needs libnomina.so.MAJOR.
enlazada() {
  local necesita
  necesita=$(readelf -d "$1" | awk '/NEEDED/ && /libnomina/ {print $NF}')
  case "$necesita" in
    "") echo estatica ;;
    "[$soname]") echo compartida ;;
    *) echo "otra: $necesita" ;;
  esac
}

# Runs the three programs of one form; $1 is the folder that holds them,
# the rest the environment to run them in.
correr() {
  local dir=$1 salida
  shift
  env "$@" "$dir/consumidor" || falla "$forma: consumidor fallo"
  salida=$(env "$@" "$dir/sin_contexto") || falla "$forma: sin_contexto fallo: $salida"
  case "$salida" in
    *"MIL DOSCIENTOS"*) ;;
    *) falla "$forma: sin_contexto escribio: $salida" ;;
  esac
  if salida=$(env "$@" "$dir/sin_nombre" "x|||||||||||" "|50|"); then
    falla "$forma: sin_nombre entro sin nombrarse: $salida"
  fi
  case "$salida" in
    *"101: ERROR -> "*NOMINA_PROGRAMA*) ;;
    *) falla "$forma: sin_nombre escribio: $salida" ;;
  esac
}

programas=(consumidor sin_contexto sin_nombre)
for forma in "$@"; do
  case "$forma" in
    cmake-estatica | cmake-compartida)
      opciones=()
      [ "$forma" = cmake-compartida ] || opciones=(-DNOMINA_ESTATICA=ON)
      dir=$tmp/$forma
      cmake -S "$fuente" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$prefijo" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
        "${opciones[@]}" >/dev/null
      cmake --build "$dir" --verbose >"$dir.log" 2>&1 ||
        falla "$forma: no se construyo: $(grep -i -m5 'error\|undefined' "$dir.log")"
      if [ "$forma" = cmake-estatica ]; then
        grep -q -- 'mariadb' "$dir.log" || falla "$forma: libmariadb no se enlazo"
        grep -q -- 'hpdf' "$dir.log" || falla "$forma: libhpdf no se enlazo"
      fi
      # CMake gives the programs the library's folder as their run path.
      entorno=()
      ;;
    pc-estatica | pc-compartida)
      estatica=()
      [ "$forma" = pc-compartida ] || estatica=(--static)
      banderas=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config "${estatica[@]}" --cflags --libs nomina)
      if [ "$forma" = pc-estatica ]; then
        banderas=${banderas/-lnomina /-l:libnomina.a }
        case "$banderas" in *-lmariadb*) ;; *) falla "nomina.pc sin libmariadb: $banderas" ;; esac
        case "$banderas" in *-lhpdf*) ;; *) falla "nomina.pc sin libhpdf: $banderas" ;; esac
      fi
      dir=$tmp/$forma
      mkdir -p "$dir"
      for p in "${programas[@]}"; do
        # shellcheck disable=SC2086
        "$cxx" -std=c++17 $cxxflags $ldflags "$fuente/$p.cpp" -o "$dir/$p" $banderas ||
          falla "$forma: $p no se construyo"
      done
      entorno=(LD_LIBRARY_PATH="$libdir")
      ;;
    *) falla "forma desconocida: $forma" ;;
  esac
  for p in "${programas[@]}"; do
    tomada=$(enlazada "$dir/$p")
    [ "$tomada" = "${forma#*-}" ] || falla "$forma: $p tomo la biblioteca $tomada"
  done
  correr "$dir" "${entorno[@]}"
done
