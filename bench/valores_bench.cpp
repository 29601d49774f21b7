// Speed of the value utilities on inputs of the sizes the suite meets: a
// 123-field extract record, texts of 1 MB, 1,000 years of dates and amounts
// in words. Each operation should be linear in its input.
#include <benchmark/benchmark.h>

#include <string>

#include "nomina/conversion/conversion.h"
#include "nomina/dates/fechas.h"
#include "nomina/numbers/numeros.h"
#include "nomina/text/cadenas.h"

namespace {

using C = CL002_CADENAS;

std::string registro_123() {
  std::string r;
  for (int i = 1; i <= 123; ++i) r += " campo " + std::to_string(i) + " |";
  return r;
}

// Every field of the record, one after the other, as the converter reads it.
void BM_TokenC_123Campos(benchmark::State& estado) {
  std::string r = registro_123();
  for (auto _ : estado) {
    for (int i = 1; i <= 123; ++i)
      benchmark::DoNotOptimize(C::token_c(r, '|', i));
  }
  estado.SetItemsProcessed(estado.iterations() * 123);
}
BENCHMARK(BM_TokenC_123Campos);

std::string texto_de(size_t bytes, const std::string& pieza) {
  std::string t;
  while (t.size() < bytes) t += pieza;
  t.resize(bytes);
  return t;
}

void BM_Reemplazar_1MB(benchmark::State& estado) {
  std::string t = texto_de(1 << 20, "Nomina quincenal | empleado 00123 | ");
  for (auto _ : estado) benchmark::DoNotOptimize(C::reemplazar(t, "|", "::"));
  estado.SetBytesProcessed(estado.iterations() *
                           static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_Reemplazar_1MB)->Unit(benchmark::kMillisecond);

// 8-bit Latin text: converted by correccion_char.
void BM_ConverChar2_Latin_1MB(benchmark::State& estado) {
  std::string t = texto_de(1 << 20, "Mu\xF1oz Ib\xE1\xF1\x65z, Jos\xE9 ");
  for (auto _ : estado) benchmark::DoNotOptimize(C::conver_char(t, 2));
  estado.SetBytesProcessed(estado.iterations() *
                           static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_ConverChar2_Latin_1MB)->Unit(benchmark::kMillisecond);

// UTF-8 text: markers are produced, then the twelve repairs run.
void BM_ConverChar2_Utf8_1MB(benchmark::State& estado) {
  std::string t =
      texto_de(1 << 20, "Mu\xC3\xB1oz Ib\xC3\x83\xC2\xA1\xC3\xB1\x65z ");
  for (auto _ : estado) benchmark::DoNotOptimize(C::conver_char(t, 2));
  estado.SetBytesProcessed(estado.iterations() *
                           static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_ConverChar2_Utf8_1MB)->Unit(benchmark::kMillisecond);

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

void BM_NumtxtImporte(benchmark::State& estado) {
  for (auto _ : estado) {
    benchmark::DoNotOptimize(CL001_NUMEROS::numtxt_importe("1234567.89", 1));
  }
}
BENCHMARK(BM_NumtxtImporte);

void BM_NumtxtImporteDoble(benchmark::State& estado) {
  for (auto _ : estado) {
    benchmark::DoNotOptimize(CL001_NUMEROS::numtxt_importe(1234567.89, 1));
  }
}
BENCHMARK(BM_NumtxtImporteDoble);

// The longest number the words reach: 102 digits.
void BM_NumtxtLetras_102Cifras(benchmark::State& estado) {
  std::string n(102, '7');
  for (auto _ : estado)
    benchmark::DoNotOptimize(CL001_NUMEROS::numtxt_letras(n));
}
BENCHMARK(BM_NumtxtLetras_102Cifras);

}  // namespace
