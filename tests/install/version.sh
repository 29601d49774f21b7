#!/usr/bin/env bash
# version.sh SOURCE CMAKE_VERSION [PROGRAM...]
#
# One version everywhere: NOMINA_VERSION in nomina/version.h (and its
# MAJOR, MINOR and PATCH), the project version CMake read from it, the
# Debian package version (debian/changelog), the newest release of
# CHANGELOG.md, the footer of each manual page that names one and the
# --version line a page shows, the --version of each PROGRAM, and a git
# tag v<version> where one points at the checked-out commit (the lead tags
# each release on main). The package changelog's entry is dated on the
# release's day, the day of the CHANGELOG.md heading.
set -euo pipefail
fuente=$1 cmake_version=$2
shift 2
fallos=0
falla() { echo "$*" >&2; fallos=$((fallos + 1)); }

cabecera=$fuente/nomina/version.h
version=$(sed -n 's/^#define NOMINA_VERSION "\(.*\)"$/\1/p' "$cabecera")
partes=$(awk '$2 ~ /^NOMINA_VERSION_(MAJOR|MINOR|PATCH)$/ {print $3}' "$cabecera" | paste -sd.)
[ -n "$version" ] || falla "nomina/version.h sin NOMINA_VERSION"
[ "$partes" = "$version" ] || falla "version.h: MAJOR.MINOR.PATCH $partes, NOMINA_VERSION $version"
[ "$cmake_version" = "$version" ] || falla "CMake: $cmake_version, version.h: $version"

debian=$(dpkg-parsechangelog -l "$fuente/debian/changelog" -S Version)
[ "$debian" = "$version" ] || falla "debian/changelog: $debian, version.h: $version"

# "## 0.3.0 — 2026-12-21": the newest release first.
linea=$(grep -m1 '^## ' "$fuente/CHANGELOG.md" || true)
read -r _ cambios _ fecha <<<"$linea"
[ "$cambios" = "$version" ] || falla "CHANGELOG.md: $linea, version.h: $version"
fecha_deb=$(date -u -d "$(dpkg-parsechangelog -l "$fuente/debian/changelog" -S Date)" +%F)
[ "$fecha_deb" = "$fecha" ] ||
  falla "debian/changelog fechado el $fecha_deb, la version $version del $fecha en CHANGELOG.md"

for pagina in "$fuente"/docs/*.1; do
  pie=$(sed -n 's/^\.TH [^ ]* [^ ]* [^ ]* "nomina \([^"]*\)".*/\1/p' "$pagina")
  [ -z "$pie" ] || [ "$pie" = "$version" ] || falla "$pagina: nomina $pie"
  # What --version prints, where a page shows it: .B "tarelk_07 0.3.0".
  while read -r dicho; do
    [ "$dicho" = "$version" ] || falla "$pagina: --version dice $dicho"
  done < <(sed -n 's/^\.B "[a-z_0-9]* \([0-9][0-9.]*\)"$/\1/p' "$pagina")
done

for programa in "$@"; do
  dice=$(env -u GATEWAY_INTERFACE "$programa" --version | head -n 1 | awk '{print $NF}')
  [ "$dice" = "$version" ] || falla "$programa --version: $dice"
done

if git -C "$fuente" rev-parse HEAD >/dev/null 2>&1; then
  etiquetas=$(git -C "$fuente" tag --points-at HEAD --list 'v*')
  for e in $etiquetas; do
    [ "$e" = "v$version" ] || falla "la etiqueta $e esta en un commit de la version $version"
  done
  if [ -z "$(git -C "$fuente" tag --list "v$version")" ]; then
    echo "version.sh: aun no hay etiqueta v$version (se crea en main al publicar)"
  fi
fi
[ "$fallos" -eq 0 ] || exit 1
echo "version $version en todas partes"
