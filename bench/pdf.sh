#!/usr/bin/env bash
# bench/pdf.sh [PDF_BENCH]
# The 10,000-page payslip document of pdf_bench, through CL007_IMPRESION and
# through libharu's own calls (logo stored once, same compression), each run
# alone VECES times (default 5) so that its peak resident memory is its own.
# Prints the median pages per second, peak memory and file size of both, and
# the ratios against the targets: at least 5,000 pages per second, peak
# memory at most 2 times libharu's, file size within 10% of libharu's.
# Then payslip documents one after the other in one process
# (BM_ReciboDocumentos): 1,000 and 10,000 in Helvetica, 100 and 1,000 in
# the TrueType fonts, each count run alone VECES times. What the process
# loads once (fonts, logo) stays loaded once, so ten times as many
# documents must not take more memory.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
programa=${1:-$raiz/build/release/bench/pdf_bench}
veces=${VECES:-5}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mediana() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# medir CASO: runs the case, one line per run: pages/s, peak KB, bytes.
medir() {
  for _ in $(seq "$veces"); do
    /usr/bin/time -f '%M' -o "$tmp/memoria" "$programa" \
      --benchmark_filter="^BM_Recibos_$1/10000\$" --benchmark_format=csv \
      > "$tmp/csv" 2>/dev/null
    awk -F, -v kb="$(tail -1 "$tmp/memoria")" 'NR == 2 {print $7, kb, $11}' "$tmp/csv"
  done > "$tmp/$1"
  for columna in 1 2 3; do
    cut -d' ' -f$columna "$tmp/$1" | mediana
  done | tr '\n' ' '
}

read -r clase_ps clase_kb clase_b <<< "$(medir Clase)"
read -r haru_ps haru_kb haru_b <<< "$(medir Libharu)"

printf '%-28s %12s %12s %14s\n' "10,000 pages, median of $veces" "pages/s" "peak KB" "file bytes"
printf '%-28s %12.0f %12.0f %14.0f\n' "CL007_IMPRESION" "$clase_ps" "$clase_kb" "$clase_b"
printf '%-28s %12.0f %12.0f %14.0f\n' "libharu's own calls" "$haru_ps" "$haru_kb" "$haru_b"
awk -v ps="$clase_ps" -v hps="$haru_ps" -v kb="$clase_kb" -v hkb="$haru_kb" \
    -v b="$clase_b" -v hb="$haru_b" 'BEGIN {
  printf "pages/s: %.0f (target at least 5000: %s); libharu / class = %.2f\n",
         ps, ps >= 5000 ? "met" : "NOT met", hps / ps
  printf "peak memory: class / libharu = %.2f (target at most 2: %s)\n",
         kb / hkb, kb <= 2 * hkb ? "met" : "NOT met"
  printf "file size: class / libharu = %.3f (target within 10%%: %s)\n",
         b / hb, (b <= 1.1 * hb && b >= 0.9 * hb) ? "met" : "NOT met"
}'

# documentos N F: peak KB of N payslip documents in Helvetica (F 0) or in
# the TrueType fonts (F 1), the median of VECES runs.
documentos() {
  for _ in $(seq "$veces"); do
    /usr/bin/time -f '%M' -o "$tmp/memoria" "$programa" \
      --benchmark_filter="^BM_ReciboDocumentos/$1/$2/" >/dev/null 2>&1
    tail -1 "$tmp/memoria"
  done | mediana
}
# comparar_memoria POCOS MUCHOS F: no more memory for ten times as many
# documents (within 2% for the noise of the allocator).
comparar_memoria() {
  local pocos muchos
  pocos=$(documentos "$1" "$3")
  muchos=$(documentos "$2" "$3")
  printf 'payslip documents (%s), peak KB, median of %s: %s: %s; %s: %s (target no more: %s)\n' \
    "$([ "$3" = 1 ] && echo 'TrueType fonts' || echo Helvetica)" "$veces" \
    "$1" "$pocos" "$2" "$muchos" \
    "$([ "$muchos" -le $((pocos + pocos / 50)) ] && echo met || echo 'NOT met')"
}
comparar_memoria 1000 10000 0
comparar_memoria 100 1000 1
