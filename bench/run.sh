#!/usr/bin/env bash
# The benchmarks: builds the release preset, times the converter
# (bench/convertidor.sh), runs every Google Benchmark program built under
# build/release/bench/ (names ending in _bench), then measures the PDF
# printing's 10,000-page document alone (bench/pdf.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release
bench/convertidor.sh build/release/app/tarelk_07
shopt -s nullglob
for programa in build/release/bench/*_bench; do
  if [ -x "$programa" ] && [ -f "$programa" ]; then
    echo "== $programa"
    "$programa"
  fi
done
bench/pdf.sh build/release/bench/pdf_bench
