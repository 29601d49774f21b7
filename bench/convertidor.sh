#!/usr/bin/env bash
# bench/convertidor.sh [TARELK_07]
# Times the converter against `cat` copying a file of the document's size,
# interleaved on the same machine and files: converter, copy, converter,
# copy ..., each writing a file removed just before, and takes the median of
# the per-pair ratios (and their spread), so that the load of a shared
# machine falls on both sides of each pair. Three rounds: 1,000 employees,
# 400,000 on every core and the same on 2 cores (taskset). Then a
# plain awk rendition of the same conversion (bench/convertidor.awk, one run,
# its document compared with the converter's), the peak resident memory
# (/usr/bin/time) on the extract and on a record with a 1 GiB field.
#
# Targets: tarelk_07 / cat at most 1.2 (all cores), 1.4 (2 cores), 1.5
# (1,000 employees); awk / tarelk_07 at least 10; peak memory under 16 MB on
# the extract and under 32 MB with the 1 GiB line.
#
# Environment: EMPLEADOS (400000), PARES (11 pairs, 51 for the small
# extract), NUCLEOS ("0,1", the cores of the 2-core round), LINEA_LARGA (1;
# 0 skips the 1 GiB line, which needs 2 GB of disk in TMPDIR).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
convertidor=${1:-$raiz/build/release/app/tarelk_07}
empleados=${EMPLEADOS:-400000}
pares=${PARES:-11}
nucleos=${NUCLEOS:-0,1}
export LC_ALL=C

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Generation is the slow part; mawk, when there, does it in half the time.
generador=awk
command -v mawk >/dev/null && generador=mawk
echo "Generando extractos de $empleados y de 1000 empleados..."
"$generador" -v n="$empleados" -f "$raiz/bench/extracto.awk" > "$tmp/extracto.txt"
"$generador" -v n=1000 -f "$raiz/bench/extracto.awk" > "$tmp/chico.txt"

# Seconds, with microseconds, that a command takes (bash's own clock); the
# command is started by this shell, as cat is by copiar.
durar() {
  local t0=$EPOCHREALTIME
  "$@" > /dev/null 2>&1
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }'
}
# copiar DESTINO COMANDO...: the command (cat and its file) into DESTINO.
copiar() {
  local destino=$1
  shift
  "$@" > "$destino"
}

# ronda NOMBRE EXTRACTO PARES META [PREFIJO...]: interleaved pairs of the
# converter and of cat copying the converter's document, both run through
# PREFIJO (taskset); prints the median ratio, its spread and the medians of
# both times.
ronda() {
  local nombre=$1 extracto=$2 n=$3 meta=$4
  shift 4
  local doc="$tmp/doc.xml" copia="$tmp/copia.xml" original="$tmp/original.xml"
  "$convertidor" "$extracto" "$original" > /dev/null 2>&1
  : > "$tmp/tiempos"
  for _ in $(seq "$n"); do
    rm -f "$doc"
    local c k
    c=$(durar "$@" "$convertidor" "$extracto" "$doc")
    rm -f "$copia"
    k=$(durar copiar "$copia" "$@" cat "$original")
    echo "$c $k" >> "$tmp/tiempos"
  done
  cmp -s "$doc" "$original"
  rm -f "$doc" "$copia" "$original"
  sort -n -k1 "$tmp/tiempos" | awk -v nombre="$nombre" -v meta="$meta" '
    { c[NR] = $1; k[NR] = $2; r[NR] = $1 / $2 }
    function mediana(v, n,   i, j, t, w) {
      for (i = 1; i <= n; i++) w[i] = v[i]
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
        if (w[j] < w[i]) { t = w[i]; w[i] = w[j]; w[j] = t }
      return n % 2 ? w[(n + 1) / 2] : (w[n / 2] + w[n / 2 + 1]) / 2
    }
    END {
      m = mediana(r, NR); lo = r[1]; hi = r[1]
      for (i = 2; i <= NR; i++) { if (r[i] < lo) lo = r[i]; if (r[i] > hi) hi = r[i] }
      printf "%-28s tarelk_07 %.4f s, cat %.4f s; tarelk_07 / cat = %.2f (de %.2f a %.2f, %d pares; meta <= %s): %s\n",
        nombre, mediana(c, NR), mediana(k, NR), m, lo, hi, NR, meta, (m <= meta ? "cumple" : "NO CUMPLE")
    }'
}

tamano=$(stat -c %s "$tmp/extracto.txt")
"$convertidor" "$tmp/extracto.txt" "$tmp/documento.xml" > /dev/null 2>&1
documento=$(stat -c %s "$tmp/documento.xml")
rm -f "$tmp/documento.xml"
awk -v te="$tamano" -v td="$documento" -v n="$empleados" 'BEGIN {
  printf "extracto:   %.1f MB, %s empleados; documento: %.1f MB\n", te / 1e6, n, td / 1e6 }'

# Each round starts with nothing left to write back to the disk, which would
# otherwise weigh on whichever run it falls on.
sync
ronda "1000 empleados:" "$tmp/chico.txt" "${PARES_CHICO:-51}" 1.5
sync
ronda "$empleados empleados:" "$tmp/extracto.txt" "$pares" 1.2
sync
ronda "$empleados empleados, 2 nucleos:" "$tmp/extracto.txt" "$pares" 1.4 taskset -c "$nucleos"

# The field names, as the converter holds them.
nombres=$(sed -n '/kNombresCampos\[\] =/,/;/p' "$raiz/app/formato.h" |
          grep -o '"[^"]*"' | tr -d '"\n')
t_conv=$(durar "$convertidor" "$tmp/extracto.txt" "$tmp/documento.xml")
t_awk=$(durar sh -c 'exec awk -v nombres="$1" -f "$2" "$3" > "$4"' awk \
          "$nombres" "$raiz/bench/convertidor.awk" "$tmp/extracto.txt" "$tmp/awk.xml")
if cmp -s "$tmp/documento.xml" "$tmp/awk.xml"; then igual=si; else igual=NO; fi
awk -v c="$t_conv" -v a="$t_awk" -v igual="$igual" -v awkv="$(awk --version 2>&1 | head -1)" 'BEGIN {
  printf "awk:                         %.1f s (%s); awk / tarelk_07 = %.0f (meta >= 10): %s\n", a, awkv, a / c, (a / c >= 10 ? "cumple" : "NO CUMPLE")
  printf "documento igual al de awk:   %s\n", igual
}'

# memoria ETIQUETA META_MB EXTRACTO: peak resident memory of one conversion.
memoria() {
  /usr/bin/time -f %M -o "$tmp/rss" "$convertidor" "$3" "$tmp/m.xml" > /dev/null 2>&1
  awk -v kb="$(tail -1 "$tmp/rss")" -v e="$1" -v meta="$2" 'BEGIN {
    printf "%-28s memoria residente maxima %.1f MB (meta < %s MB): %s\n", e, kb / 1024, meta, (kb / 1024 < meta ? "cumple" : "NO CUMPLE") }'
  rm -f "$tmp/m.xml"
}
memoria "$empleados empleados:" 16 "$tmp/extracto.txt"
memoria "1000 empleados:" 16 "$tmp/chico.txt"
rm -f "$tmp/documento.xml" "$tmp/awk.xml" "$tmp/doc.xml" "$tmp/copia.xml" "$tmp/original.xml"

if [ "${LINEA_LARGA:-1}" = 1 ]; then
  # One record whose DIRECCION (field 43) holds 1 GiB.
  {
    printf '1|A|%s' "$(printf '|%.0s' $(seq 40))"
    head -c $((1 << 30)) /dev/zero | tr '\0' 'D'
    printf '%s\n' "$(printf '|%.0s' $(seq 81))"
  } > "$tmp/larga.txt"
  t0=$EPOCHREALTIME
  memoria "linea de 1 GiB:" 32 "$tmp/larga.txt"
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%-28s %.1f s\n", "", b - a }'
fi
[ "$igual" = si ]
