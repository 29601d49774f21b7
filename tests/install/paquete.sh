#!/usr/bin/env bash
# paquete.sh PACKAGE_DIR VERSION SOURCE CONVERTER EXTRACT CXX CXXFLAGS LDFLAGS
#
# Checks the Debian packages that scripts/construir_deb.sh wrote into
# PACKAGE_DIR, built from the project's root SOURCE:
#
#   - exactly four packages, libnomina0, libnomina-dev, tarelk-07 and
#     nomina-programas, at VERSION: their control fields, their Depends and
#     the whole list of their files;
#   - unpacked together (dpkg -x) into a scratch root: the converter needs no
#     libnomina.so and writes from EXTRACT the document CONVERTER (the build
#     tree's) writes; the consumers of tests/install/consumidor build and run
#     against the unpacked files; every manual page renders;
#   - lintian: no error and no warning (the justified ones are overridden in
#     debian/*.lintian-overrides, and explained in docs/paquetes.md);
#   - as root: apt-get install ./*.deb, then the README's first program and
#     a program that uses no process context, built through CMake and
#     through pkg-config against the shared and the static library, run;
#     then the packages are removed. Not as root that part is skipped,
#     saying so (CI runs as root).
set -euo pipefail
dir=$1 version=$2 fuente=$3 convertidor=$4 extracto=$5 cxx=$6
cxxflags=${7:-} ldflags=${8:-}
aqui=$(cd "$(dirname "$0")" && pwd)
ma=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
arq=$(dpkg-architecture -qDEB_HOST_ARCH)
mayor=${version%%.*}
programas=(lista_empleados recibo_pdf recibos_nomina nomina_esquema)
paquetes=(libnomina0 libnomina-dev tarelk-07 nomina-programas)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falla() { echo "$*" >&2; exit 1; }

# ---- The packages and their control fields --------------------------------

encontrados=$(cd "$dir" && ls -- *.deb | sort | tr '\n' ' ')
nombres=$(for p in "${paquetes[@]}"; do echo "${p}_${version}_${arq}.deb"; done |
  sort | tr '\n' ' ')
[ "$encontrados" = "$nombres" ] ||
  falla "paquetes en $dir: $encontrados; se esperaban: $nombres"
deb() { echo "$dir/${1}_${version}_${arq}.deb"; }
campo() { dpkg-deb -f "$(deb "$1")" "$2"; }

for p in "${paquetes[@]}"; do
  [ "$(campo "$p" Version)" = "$version" ] || falla "$p: Version $(campo "$p" Version)"
  [ "$(campo "$p" Maintainer)" = "$(sed -n 's/^Maintainer: //p' "$fuente/debian/control")" ] ||
    falla "$p: Maintainer $(campo "$p" Maintainer)"
done
for p in libnomina0 libnomina-dev; do
  [ "$(campo "$p" Multi-Arch)" = same ] || falla "$p: Multi-Arch $(campo "$p" Multi-Arch)"
done

# Depends: "NAME (RELATION" must stand in the field, or must not.
depende() {
  local p=$1 d
  shift
  d=", $(campo "$p" Depends)"
  for e in "$@"; do
    case "$e" in
      !*) [[ "$d" != *", ${e#!}"* ]] || falla "$p depende de ${e#!}: $d" ;;
      *) [[ "$d" == *", $e"* ]] || falla "$p no depende de $e: $d" ;;
    esac
  done
}
# The runtime library: every library it links, as dpkg-shlibdeps found them.
depende libnomina0 "libc6 (>= " "libstdc++6 (>= " "libmariadb3 (>= " \
  "libhpdf-2.3.0 (>= " "libpng16-16 (>= " "libjpeg62-turbo (>= "
# The development files: the library itself, and what nomina.pc and the
# static library need to link.
depende libnomina-dev "libnomina0 (= $version)" "libmariadb-dev" "libhpdf-dev" \
  "libpng-dev" "libjpeg-dev"
# The converter: nothing of the rest of the suite.
depende tarelk-07 "libc6 (>= " "!libnomina0" "!libmariadb3" "!libhpdf"
depende nomina-programas "libnomina0 (>= $version)"
# The shared library's dependency information, and ldconfig through dpkg's
# trigger, not a maintainer script.
dpkg-deb --ctrl-tarfile "$(deb libnomina0)" | tar -xOf - ./shlibs >"$tmp/shlibs"
grep -qx "libnomina $mayor libnomina0 (>= $version)" "$tmp/shlibs" ||
  falla "shlibs de libnomina0: $(cat "$tmp/shlibs")"
dpkg-deb --ctrl-tarfile "$(deb libnomina0)" | tar -xOf - ./triggers |
  grep -q 'activate-noawait ldconfig' || falla "libnomina0 sin disparador de ldconfig"

# ---- The files of each package --------------------------------------------

# The patterns of a package's files (and links); every file must match one,
# every pattern match a file.
patrones() {
  local doc=/usr/share/doc/$1
  echo "$doc/copyright" "$doc/changelog.gz"
  case "$1" in
    libnomina0)
      echo "/usr/lib/$ma/libnomina.so.$mayor" "/usr/lib/$ma/libnomina.so.$version" ;;
    libnomina-dev)
      echo /usr/include/nomina.h '/usr/include/nomina/*.h' \
        "/usr/lib/$ma/libnomina.a" "/usr/lib/$ma/libnomina.so" \
        "/usr/lib/$ma/pkgconfig/nomina.pc" \
        "/usr/lib/$ma/cmake/nomina/nominaConfig.cmake" \
        "/usr/lib/$ma/cmake/nomina/nominaConfigVersion.cmake" \
        "/usr/lib/$ma/cmake/nomina/FindLibHaru.cmake" \
        "/usr/lib/$ma/cmake/nomina/nomina-compartida-targets*.cmake" \
        "/usr/lib/$ma/cmake/nomina/nomina-estatica-targets*.cmake" \
        "$doc/examples/CMakeLists.txt" "$doc/examples/*" ;;
    tarelk-07)
      echo /usr/bin/tarelk_07 /usr/share/man/man1/tarelk_07.1.gz \
        /usr/share/nomina/empleados.xsd
      [ ! -f "$fuente/docs/tarelk_07.en.1" ] || echo /usr/share/man/en/man1/tarelk_07.1.gz ;;
    nomina-programas)
      for p in "${programas[@]}"; do echo "/usr/bin/$p" "/usr/share/man/man1/$p.1.gz"; done
      for e in service timer cron conf; do echo "$doc/examples/recibos-nomina.$e"; done ;;
  esac
}
for p in "${paquetes[@]}"; do
  dpkg-deb -c "$(deb "$p")" | awk '$1 !~ /^d/ {print substr($6, 2)}' >"$tmp/$p.lista"
  read -r -a esperados <<<"$(patrones "$p" | tr '\n' ' ')"
  while read -r archivo; do
    casa=no
    for e in "${esperados[@]}"; do
      # shellcheck disable=SC2053
      [[ "$archivo" != $e ]] || { casa=si; break; }
    done
    [ "$casa" = si ] || falla "$p tiene un archivo inesperado: $archivo"
  done <"$tmp/$p.lista"
  for e in "${esperados[@]}"; do
    grep -q . <(while read -r a; do
      # shellcheck disable=SC2053
      [[ "$a" != $e ]] || echo "$a"
    done <"$tmp/$p.lista") || falla "$p no tiene $e"
  done
done

# ---- Unpacked together ------------------------------------------------------

raiz=$tmp/raiz
for p in "${paquetes[@]}"; do dpkg -x "$(deb "$p")" "$raiz"; done
usr=$raiz/usr
lib=$usr/lib/$ma

[ "$(readlink "$lib/libnomina.so.$mayor")" = "libnomina.so.$version" ] ||
  falla "libnomina.so.$mayor apunta a $(readlink "$lib/libnomina.so.$mayor")"
[ "$(readlink "$lib/libnomina.so")" = "libnomina.so.$mayor" ] ||
  falla "libnomina.so apunta a $(readlink "$lib/libnomina.so")"
for p in "${paquetes[@]}"; do
  d=$usr/share/doc/$p
  grep -q '^Copyright: .*the nomina project' "$d/copyright" || falla "$p: copyright sin el titular"
  grep -q 'has not been chosen' "$d/copyright" || falla "$p: copyright sin decir que no hay licencia"
  # The package's changelog is the source's, dated at the release.
  zcat "$d/changelog.gz" | cmp -s - "$fuente/debian/changelog" ||
    falla "$p: changelog.gz no es debian/changelog"
done
# The example sources whole, but the unattended run's files, which go
# with the programs.
diff <(cd "$fuente/examples" && find . -type f ! -path './desatendido/*' | sort) \
  <(cd "$usr/share/doc/libnomina-dev/examples" && find . -type f | sort) ||
  falla "los ejemplos de libnomina-dev no son los de examples/"
for e in service timer cron conf; do
  cmp -s "$fuente/examples/desatendido/recibos-nomina.$e" \
    "$usr/share/doc/nomina-programas/examples/recibos-nomina.$e" ||
    falla "recibos-nomina.$e no es el de examples/desatendido/"
done

# The converter is the static build's: no libnomina.so, no client library;
# it writes what the build tree's writes.
! readelf -d "$usr/bin/tarelk_07" | grep -q 'NEEDED.*libnomina' ||
  falla "tarelk_07 necesita libnomina.so"
salida=$(env -u LD_LIBRARY_PATH "$usr/bin/tarelk_07" "$extracto" "$tmp/paquete.xml" 2>/dev/null)
[ "$salida" = "Proceso concluido." ] || falla "tarelk_07 del paquete dijo: $salida"
"$convertidor" "$extracto" "$tmp/arbol.xml" >/dev/null 2>&1
cmp "$tmp/paquete.xml" "$tmp/arbol.xml" || falla "documentos distintos"
# Its --help and --version (its own; the suite programs' are checked by the
# tests paquete.ayuda.*).
"$usr/bin/tarelk_07" --help | grep -qi 'uso' || falla "tarelk_07 --help sin uso"
[ "$("$usr/bin/tarelk_07" --version | awk '{print $NF; exit}')" = "$version" ] ||
  falla "tarelk_07 --version: $("$usr/bin/tarelk_07" --version)"
# The suite programs take the shared library.
for p in "${programas[@]}"; do
  readelf -d "$usr/bin/$p" | grep -q "NEEDED.*\[libnomina\.so\.$mayor\]" ||
    falla "$p no toma libnomina.so.$mayor"
done

# Every manual page renders without warnings.
mapfile -t paginas < <(find "$usr/share/man" -name '*.1.gz' | sort)
"$aqui/manuales.sh" "${paginas[@]}" >/dev/null

# Consumers against the unpacked files: shared by default, static when
# asked, and through pkg-config.
"$aqui/consumidor.sh" "$usr" "$aqui/consumidor" "$cxx" "$cxxflags" "$ldflags" \
  cmake-compartida cmake-estatica pc-compartida pc-estatica

# ---- lintian ------------------------------------------------------------------

estado=0
lintian --fail-on error,warning --tag-display-limit 0 -- "$dir"/*.deb \
  >"$tmp/lintian.txt" 2>&1 || estado=$?
grep -v '^running with root' "$tmp/lintian.txt" || true
[ "$estado" -eq 0 ] || falla "lintian informa errores o avisos (estado $estado)"

# ---- Installed with apt-get, as root -----------------------------------------

if [ "$(id -u)" -ne 0 ]; then
  echo "paquete.sh: no se corre como root: se omite la instalacion con apt-get" \
    "(CI corre como root)"
  exit 0
fi
# Someone else's installation of these packages is left alone.
for p in "${paquetes[@]}" nomina; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    echo "paquete.sh: $p ya esta instalado en esta maquina: se omite la instalacion"
    exit 0
  fi
done
# One installation at a time on this machine, and never left behind: the
# packages are removed however the test ends.
exec 9>/tmp/nomina-paquete-instalacion.lock
flock -w 600 9 || falla "otra instalacion de prueba no termino en 10 minutos"
quitar() {
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 \
    "${paquetes[@]}" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap quitar EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=300 "$dir"/*.deb >"$tmp/apt.txt" 2>&1 ||
  falla "apt-get install fallo: $(tail -n 20 "$tmp/apt.txt")"

# The README's first program (the first cpp and cmake blocks after the
# heading that names it) and the consumers' programs, from the system's
# packages alone: no prefix, no PKG_CONFIG_PATH.
primero=$tmp/primero
mkdir -p "$primero"
bloque() {
  awk -v lenguaje="$1" '
    /^## .*[Ff]irst program/ { dentro = 1; next }
    dentro && $0 == "```" lenguaje { copiar = 1; next }
    copiar && $0 == "```" { exit }
    copiar { print }' "$fuente/README.md"
}
bloque cpp >"$primero/main.cpp"
bloque cmake >"$primero/CMakeLists.txt"
[ -s "$primero/main.cpp" ] && [ -s "$primero/CMakeLists.txt" ] ||
  falla "README.md no tiene el primer programa (bloques cpp y cmake tras su titulo)"
objetivo=$(sed -n 's/^add_executable(\([^ ]*\) .*/\1/p' "$primero/CMakeLists.txt")
[ -n "$objetivo" ] || falla "el CMakeLists.txt del README no define un programa"

# The README's program needs no database for process number 50.
correr_primero() {
  local salida
  salida=$("$1" '127.0.0.1|ana||3306|empresa|||||||' '|50|' 1234.50) ||
    falla "$1 fallo: $salida"
  [ "$salida" = "MIL DOSCIENTOS TREINTA Y CUATRO PESOS 50/100 M.N." ] ||
    falla "$1 escribio: $salida"
}
tomada() {
  if readelf -d "$1" | grep -q "NEEDED.*\[libnomina\.so\.$mayor\]"; then
    echo compartida
  else
    echo estatica
  fi
}
for forma in compartida estatica; do
  opciones=()
  [ "$forma" = compartida ] || opciones=(-DNOMINA_ESTATICA=ON)
  for proyecto in "$primero" "$aqui/consumidor"; do
    construccion=$tmp/cmake-$forma-$(basename "$proyecto")
    cmake -S "$proyecto" -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
      -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "${opciones[@]}" >"$construccion.log" 2>&1 ||
      falla "cmake ($forma, $proyecto): $(tail -n 20 "$construccion.log")"
    cmake --build "$construccion" >>"$construccion.log" 2>&1 ||
      falla "construccion ($forma, $proyecto): $(tail -n 20 "$construccion.log")"
  done
  programa=$tmp/cmake-$forma-primero/$objetivo
  [ "$(tomada "$programa")" = "$forma" ] || falla "cmake: el programa del README no tomo la biblioteca $forma"
  correr_primero "$programa"
  sin_contexto=$tmp/cmake-$forma-consumidor/sin_contexto
  [ "$(tomada "$sin_contexto")" = "$forma" ] || falla "cmake: sin_contexto no tomo la biblioteca $forma"
  "$sin_contexto" >/dev/null || falla "cmake: sin_contexto ($forma) fallo"

  if [ "$forma" = compartida ]; then
    banderas=$(pkg-config --cflags --libs nomina)
  else
    banderas=$(pkg-config --static --cflags --libs nomina)
    banderas=${banderas/-lnomina /-l:libnomina.a }
  fi
  for fuente_cpp in "$primero/main.cpp" "$aqui/consumidor/sin_contexto.cpp"; do
    programa=$tmp/pc-$forma-$(basename "$fuente_cpp" .cpp)
    # shellcheck disable=SC2086
    "$cxx" -std=c++17 $cxxflags $ldflags "$fuente_cpp" -o "$programa" $banderas ||
      falla "pkg-config ($forma): $fuente_cpp no se construyo"
    [ "$(tomada "$programa")" = "$forma" ] || falla "pkg-config: $programa no tomo la biblioteca $forma"
  done
  correr_primero "$tmp/pc-$forma-main"
  "$tmp/pc-$forma-sin_contexto" >/dev/null || falla "pkg-config: sin_contexto ($forma) fallo"
done
# The installed tools run on the installed library.
[ "$(nomina_esquema --version)" = "nomina_esquema (nomina) $version" ] ||
  falla "nomina_esquema --version: $(nomina_esquema --version)"
echo "paquetes instalados, usados y quitados: ${paquetes[*]}"
