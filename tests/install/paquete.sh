#!/usr/bin/env bash
# paquete.sh PACKAGE_DIR VERSION CONVERTER EXTRACT CONSUMER_SOURCE CXX CXXFLAGS LDFLAGS
#
# Checks the Debian package that cpack wrote into PACKAGE_DIR: its control
# fields and files, the converter it installs (unpacked with dpkg -x into a
# scratch root, so the machine is left as it was), which must write the
# same document from EXTRACT as CONVERTER, the build tree's; a consumer
# built against the unpacked files; and lintian, which must report no
# error (its warnings are printed).
set -euo pipefail
dir=$1 version=$2 convertidor=$3 extracto=$4 fuente=$5 cxx=$6 cxxflags=${7:-} ldflags=${8:-}
aqui=$(cd "$(dirname "$0")" && pwd)
docs=$aqui/../../docs

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falla() { echo "$*" >&2; exit 1; }

paquetes=("$dir"/nomina_"$version"_*.deb)
[ ${#paquetes[@]} -eq 1 ] && [ -f "${paquetes[0]}" ] ||
  falla "se esperaba un paquete nomina_${version}_*.deb en $dir: ${paquetes[*]}"
deb=${paquetes[0]}

# Control fields. The dependencies come from dpkg-shlibdeps, each with the
# version its symbols need.
[ "$(dpkg-deb -f "$deb" Package)" = nomina ] || falla "Package: $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || falla "Version: $(dpkg-deb -f "$deb" Version)"
depende=$(dpkg-deb -f "$deb" Depends)
for d in libc6 libstdc++6 libmariadb3 libhpdf-2.3.0; do
  [[ ", $depende" == *", $d (>= "* ]] || falla "Depends sin $d: $depende"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -tf - | grep -qx './triggers' || falla "sin disparador de ldconfig"

# The files, as paths below the scratch root.
dpkg -x "$deb" "$tmp/raiz"
usr=$tmp/raiz/usr
mayor=${version%%.*}
for f in bin/tarelk_07 lib/libnomina.a "lib/libnomina.so.$version" \
         lib/pkgconfig/nomina.pc lib/cmake/nomina/nominaConfig.cmake \
         lib/cmake/nomina/nomina-estatica-targets.cmake \
         lib/cmake/nomina/nomina-compartida-targets.cmake \
         include/nomina.h include/nomina/nomina.h include/nomina/version.h \
         share/man/man1/tarelk_07.1.gz share/nomina/empleados.xsd \
         share/doc/nomina/copyright share/doc/nomina/changelog.gz; do
  test -f "$usr/$f" || falla "el paquete no tiene /usr/$f"
done
[ "$(readlink "$usr/lib/libnomina.so.$mayor")" = "libnomina.so.$version" ] ||
  falla "libnomina.so.$mayor no apunta a libnomina.so.$version"
zcat "$usr/share/man/man1/tarelk_07.1.gz" | cmp -s - "$docs/tarelk_07.1" ||
  falla "la pagina de manual no es docs/tarelk_07.1"
grep -q '^Copyright: .*the nomina project' "$usr/share/doc/nomina/copyright" ||
  falla "copyright sin el titular"

# The converter is the static build's: it needs no libnomina.so, and run
# with an empty loader path it writes what the build tree's writes.
! readelf -d "$usr/bin/tarelk_07" | grep -q 'NEEDED.*libnomina' ||
  falla "tarelk_07 del paquete necesita libnomina.so"
salida=$(env -u LD_LIBRARY_PATH "$usr/bin/tarelk_07" "$extracto" "$tmp/paquete.xml")
[ "$salida" = "Proceso concluido." ] || falla "tarelk_07 del paquete dijo: $salida"
"$convertidor" "$extracto" "$tmp/arbol.xml" >/dev/null
cmp "$tmp/paquete.xml" "$tmp/arbol.xml" || falla "documentos distintos"

# A consumer against the unpacked files: shared by default, static when
# asked, and through nomina.pc.
"$aqui/consumidor.sh" "$usr" "$fuente" "$cxx" "$cxxflags" "$ldflags" \
  cmake-compartida cmake-estatica pc-compartida

estado=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian.txt" 2>&1 || estado=$?
grep -v '^running with root' "$tmp/lintian.txt" || true
[ "$estado" -eq 0 ] || falla "lintian informa errores (estado $estado)"
