#!/usr/bin/env bash
# bench/convertidor.sh [TARELK_07]
# Times the converter on a generated extract of 400,000 employees (about
# 190 MB) against two references on the same machine and file: a plain awk
# rendition of the same conversion, and `cat` copying a file of the
# document's size. Checks that the converter's document equals the awk one
# and prints the ratios and the converter's peak resident memory.
# Targets: at least 10 times faster than awk, at most 1.5 times the copy.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
convertidor=${1:-$raiz/build/release/app/tarelk_07}
empleados=${EMPLEADOS:-400000}
export LC_ALL=C

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Generation is the slow part; mawk, when there, does it in half the time.
generador=awk
command -v mawk >/dev/null && generador=mawk
echo "Generando extracto de $empleados empleados..."
"$generador" -v n="$empleados" -f "$raiz/bench/extracto.awk" > "$tmp/extracto.txt"
tamano=$(stat -c %s "$tmp/extracto.txt")

# The field names, as the converter holds them.
nombres=$(sed -n '/kNombresCampos\[\] =/,/;/p' "$raiz/app/genera_xml.cpp" |
          grep -o '"[^"]*"' | tr -d '"\n')

ahora() { date +%s%N; }
# medir SALIDA COMANDO... : elapsed seconds of the best of three runs, each
# writing SALIDA afresh; the peak resident memory (KB) of the last one is
# left in $tmp/rss.
medir() {
  local salida=$1 mejor= t0 t1 t
  shift
  for _ in 1 2 3; do
    rm -f "$salida"
    t0=$(ahora)
    if [ -x /usr/bin/time ]; then
      /usr/bin/time -f %M -o "$tmp/rss" "$@" > "$salida.stdout"
    else
      "$@" > "$salida.stdout"
      echo 0 > "$tmp/rss"
    fi
    t1=$(ahora)
    t=$(( t1 - t0 ))
    if [ -z "$mejor" ] || [ "$t" -lt "$mejor" ]; then mejor=$t; fi
  done
  awk -v ns="$mejor" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

t_conv=$(medir "$tmp/documento.xml" "$convertidor" "$tmp/extracto.txt" "$tmp/documento.xml")
rss_conv=$(tail -1 "$tmp/rss")
grep -qx 'Proceso concluido.' "$tmp/documento.xml.stdout"
documento=$(stat -c %s "$tmp/documento.xml")

t_cat=$(medir "$tmp/copia.xml" sh -c 'cat "$1" > "$2"' cat "$tmp/documento.xml" "$tmp/copia.xml")

# awk is slow: one run.
t0=$(ahora)
awk -v nombres="$nombres" -f "$raiz/bench/convertidor.awk" "$tmp/extracto.txt" > "$tmp/awk.xml"
t1=$(ahora)
t_awk=$(awk -v ns=$(( t1 - t0 )) 'BEGIN { printf "%.3f", ns / 1e9 }')

if cmp -s "$tmp/documento.xml" "$tmp/awk.xml"; then igual=si; else igual=NO; fi

awk -v te="$tamano" -v td="$documento" -v c="$t_conv" -v a="$t_awk" -v k="$t_cat" \
    -v n="$empleados" -v rss="$rss_conv" -v igual="$igual" -v awkv="$(awk --version 2>&1 | head -1)" 'BEGIN {
  printf "extracto:   %.1f MB, %s empleados\n", te / 1e6, n
  printf "documento:  %.1f MB\n", td / 1e6
  printf "tarelk_07:  %s s, memoria residente maxima %.1f MB\n", c, rss / 1024
  printf "awk:        %s s (%s)\n", a, awkv
  printf "cat:        %s s\n", k
  printf "awk / tarelk_07 = %.1f (meta >= 10): %s\n", a / c, (a / c >= 10 ? "cumple" : "NO CUMPLE")
  printf "tarelk_07 / cat = %.2f (meta <= 1.5): %s\n", c / k, (c / k <= 1.5 ? "cumple" : "NO CUMPLE")
  printf "documento igual al de awk: %s\n", igual
}'
[ "$igual" = si ]
