// Speed of number text and amounts in words (numbers/numeros.h). Where a
// plain equivalent exists it runs interleaved with the library in the same
// benchmark (comparar.h): "razon" is library / plain; run with
// --benchmark_repetitions to get the median of the per-round ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "comparar.h"
#include "nomina/numbers/numeros.h"

namespace {

// --- Numbers -------------------------------------------------------------

// An amount given as a double against the same amount given as its text.
void BM_NumtxtImporteDoble(benchmark::State& estado) {
  comparar(
      estado, [] { return CL001_NUMEROS::numtxt_importe(1234567.89, 1); },
      [] { return CL001_NUMEROS::numtxt_importe("1234567.89", 1); });
}
BENCHMARK(BM_NumtxtImporteDoble);

void BM_ConverStr(benchmark::State& estado) {
  double v = 1234567.890125;
  comparar(
      estado, [&] { return CL001_NUMEROS::conver_str(v); },
      [&] {
        char b[64];
        std::snprintf(b, sizeof b, "%.9f", v);
        return std::string(b);
      });
}
BENCHMARK(BM_ConverStr);

void BM_NumtxtImporte(benchmark::State& estado) {
  for (auto _ : estado) {
    benchmark::DoNotOptimize(CL001_NUMEROS::numtxt_importe("1234567.89", 1));
  }
}
BENCHMARK(BM_NumtxtImporte);

// The longest number the words reach: 102 digits.
void BM_NumtxtLetras_102Cifras(benchmark::State& estado) {
  std::string n(102, '7');
  for (auto _ : estado)
    benchmark::DoNotOptimize(CL001_NUMEROS::numtxt_letras(n));
}
BENCHMARK(BM_NumtxtLetras_102Cifras);

}  // namespace
