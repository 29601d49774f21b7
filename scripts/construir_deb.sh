#!/usr/bin/env bash
# Builds the Debian packages (debian/) from the sources alone into DESTINO:
#
#   scripts/construir_deb.sh DESTINO
#
# The sources (what git tracks, and new files it does not ignore; the whole
# tree but build/ when there is no git) are copied into DESTINO/fuente, where
# dpkg-buildpackage builds them; the .deb files land in DESTINO. Needs the
# group `paquete` of scripts/paquetes.sh and the build dependencies of
# debian/control (the group `construccion`), which dpkg-buildpackage checks.
set -euo pipefail
[ $# -eq 1 ] || { echo "uso: construir_deb.sh DESTINO" >&2; exit 2; }
raiz=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
destino=$(cd "$1" && pwd)
fuente=$destino/fuente

rm -rf "$fuente" "$destino"/*.deb "$destino"/*.buildinfo "$destino"/*.changes
mkdir -p "$fuente"
if git -C "$raiz" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$raiz" && git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) |
    tar -xf - -C "$fuente"
else
  tar -C "$raiz" --exclude=./build -cf - . | tar -xf - -C "$fuente"
fi

paralelo=$(nproc 2>/dev/null || echo 2)
[ "$paralelo" -le 8 ] || paralelo=8
(cd "$fuente" && dpkg-buildpackage --build=binary --no-sign -j"$paralelo") \
  >"$destino/construccion.log" 2>&1 || {
  tail -n 40 "$destino/construccion.log" >&2
  echo "construir_deb.sh: dpkg-buildpackage fallo (registro: $destino/construccion.log)" >&2
  exit 1
}
ls "$destino"/*.deb
