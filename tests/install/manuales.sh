#!/usr/bin/env bash
# manuales.sh PAGE...
#
# Each manual page renders without a warning (man --warnings, the check
# lintian makes), and lexgrog reads its name line, which names the page's
# own program. A page in Spanish (its name section is NOMBRE) has the
# sections a user looks for: synopsis, parameters or options, environment,
# files, exit status, examples.
set -euo pipefail
[ $# -gt 0 ] || { echo "manuales.sh: ninguna pagina" >&2; exit 2; }
fallos=0
falla() { echo "$*" >&2; fallos=$((fallos + 1)); }

for pagina in "$@"; do
  nombre=$(basename "$pagina")
  nombre=${nombre%.gz}
  nombre=${nombre%.[0-9]}
  nombre=${nombre%.en}
  avisos=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$pagina" 2>&1 >/dev/null) ||
    falla "$pagina: man fallo"
  [ -z "$avisos" ] || falla "$pagina: avisos de man: $avisos"
  linea=$(lexgrog "$pagina" 2>&1) || falla "$pagina: lexgrog no lee el nombre: $linea"
  case "$linea" in
    *": \"$nombre - "*) ;;
    *) falla "$pagina: linea de nombre inesperada: $linea" ;;
  esac
  secciones=$(zcat -f "$pagina" | sed -n 's/^\.SH  *//p' | tr -d '"')
  if grep -qx 'NOMBRE' <<<"$secciones"; then
    for s in SINOPSIS 'PARÁMETROS|OPCIONES' ENTORNO ARCHIVOS 'ESTADO DE SALIDA' EJEMPLOS; do
      grep -qxE "$s" <<<"$secciones" || falla "$pagina: falta la seccion $s"
    done
  fi
done
[ "$fallos" -eq 0 ] || exit 1
echo "paginas de manual: $*"
