// Speed of date arithmetic (dates/fechas.h): one day at a time and in one
// call.
#include <benchmark/benchmark.h>

#include <string>

#include "nomina/dates/fechas.h"

namespace {

// --- Dates ---------------------------------------------------------------

// One call per day of 1,000 years, and one call across them all.
void BM_SumarDias_1000Anios(benchmark::State& estado) {
  const int dias = 365243;
  for (auto _ : estado) {
    std::string f = "01/01/2000";
    for (int i = 0; i < dias; ++i) f = CL004_FECHAS::sumar_dias(f, 1);
    benchmark::DoNotOptimize(f);
  }
  estado.SetItemsProcessed(estado.iterations() * dias);
}
BENCHMARK(BM_SumarDias_1000Anios)->Unit(benchmark::kMillisecond);

void BM_SumarDias_UnSalto(benchmark::State& estado) {
  for (auto _ : estado) {
    benchmark::DoNotOptimize(CL004_FECHAS::sumar_dias("01/01/2000", 365243));
  }
}
BENCHMARK(BM_SumarDias_UnSalto);

}  // namespace
