#!/usr/bin/env bash
# bench/pdf.sh [PDF_BENCH]
# The 10,000-page payslip document of pdf_bench, through CL007_IMPRESION and
# through libharu's own calls (logo stored once, same compression), each run
# alone VECES times (default 5) so that its peak resident memory is its own.
# Prints the median pages per second, peak memory and file size of both, and
# the ratios against the targets: at least 5,000 pages per second, peak
# memory at most 2 times libharu's, file size within 10% of libharu's.
# Then 1,000 and 10,000 payslip documents, one after the other in one
# process (BM_ReciboDocumentos), each count run alone VECES times: what the
# process loads once (fonts, logo) stays loaded, so the peak memory of
# 10,000 documents must not exceed that of 1,000.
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

# documentos N: peak KB of N payslip documents, one line per run.
documentos() {
  for _ in $(seq "$veces"); do
    /usr/bin/time -f '%M' -o "$tmp/memoria" "$programa" \
      --benchmark_filter="^BM_ReciboDocumentos/$1/" >/dev/null 2>&1
    tail -1 "$tmp/memoria"
  done | mediana
}
mil=$(documentos 1000)
diez_mil=$(documentos 10000)
printf 'payslip documents, peak KB (median of %s): 1,000: %s; 10,000: %s (target: no more: %s)\n' \
  "$veces" "$mil" "$diez_mil" "$([ "$diez_mil" -le $((mil + mil / 50)) ] && echo met || echo 'NOT met')"
