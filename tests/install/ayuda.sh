#!/usr/bin/env bash
# ayuda.sh [--biblioteca DIR] VERSION PROGRAM...
#
# Every program answers --help with its usage in Spanish (a usage line, an
# example and the exit statuses) and --version with the library's version
# VERSION, each on standard output, with status 0 and nothing on standard
# error: from the caller's environment and from an empty one, as cron
# starts it, and never as a web page. With --biblioteca the programs find
# libnomina.so in DIR (LD_LIBRARY_PATH), in both environments.
set -euo pipefail
biblioteca=()
if [ "${1:-}" = --biblioteca ]; then
  biblioteca=("LD_LIBRARY_PATH=$2")
  shift 2
fi
version=$1
shift
[ $# -gt 0 ] || { echo "ayuda.sh: ningun programa" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fallos=0
falla() { echo "$*" >&2; fallos=$((fallos + 1)); }

for programa in "$@"; do
  nombre=$(basename "$programa")
  for entorno in propio vacio; do
    como=(env -u GATEWAY_INTERFACE "${biblioteca[@]}")
    [ "$entorno" = propio ] || como=(env -i "${biblioteca[@]}")
    for opcion in --help --version; do
      estado=0
      "${como[@]}" "$programa" "$opcion" >"$tmp/salida" 2>"$tmp/errores" || estado=$?
      [ "$estado" -eq 0 ] || falla "$nombre $opcion ($entorno): estado $estado"
      [ ! -s "$tmp/errores" ] || falla "$nombre $opcion ($entorno): escribio en la salida de errores: $(cat "$tmp/errores")"
      ! grep -q 'Content-type' "$tmp/salida" || falla "$nombre $opcion ($entorno): escribio una cabecera CGI"
      if [ "$opcion" = --help ]; then
        for parte in "Uso: $nombre " "Ejemplo" "Estado de salida"; do
          grep -q "$parte" "$tmp/salida" || falla "$nombre --help ($entorno): falta \"$parte\""
        done
      else
        primera=$(head -n 1 "$tmp/salida")
        [ "$primera" = "$nombre (nomina) $version" ] ||
          falla "$nombre --version ($entorno): \"$primera\", se esperaba \"$nombre (nomina) $version\""
      fi
    done
  done
done
[ "$fallos" -eq 0 ] || exit 1
echo "--help y --version: $*"
