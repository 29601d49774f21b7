// Comparing a library operation with a plain equivalent in one process: both
// run in every iteration, one after the other (the order swapped on every
// other iteration), timed on the wall clock, so that both meet the same
// machine. Each repetition of a benchmark is one round; run with
// --benchmark_repetitions=N and the median of the counter "razon" is the
// median of the per-round ratios.
//
//   void BM_Algo(benchmark::State& estado) {
//     comparar(estado, [&] { return CL002_CADENAS::token_c(t, '|', 1); },
//                      [&] { return t.substr(0, t.find('|')); });
//   }
//
// Counters: "biblioteca_us" and "simple_us" (microseconds a call, wall
// time) and "razon" (library / plain). texto_de() makes their inputs.
#ifndef NOMINA_BENCH_COMPARAR_H
#define NOMINA_BENCH_COMPARAR_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>

// A text of exactly `bytes` bytes: `pieza` repeated, the last copy cut.
inline std::string texto_de(std::size_t bytes, const std::string& pieza) {
  std::string t;
  t.reserve(bytes);
  while (t.size() < bytes) t += pieza;
  t.resize(bytes);
  return t;
}

template <typename Biblioteca, typename Simple>
void comparar(benchmark::State& estado, Biblioteca biblioteca, Simple simple) {
  using Reloj = std::chrono::steady_clock;
  std::chrono::duration<double> t_biblioteca{0}, t_simple{0};
  bool primero_biblioteca = true;
  for (auto _ : estado) {
    for (int lado = 0; lado < 2; ++lado) {
      const bool es_biblioteca = (lado == 0) == primero_biblioteca;
      auto inicio = Reloj::now();
      if (es_biblioteca) {
        benchmark::DoNotOptimize(biblioteca());
      } else {
        benchmark::DoNotOptimize(simple());
      }
      benchmark::ClobberMemory();
      (es_biblioteca ? t_biblioteca : t_simple) += Reloj::now() - inicio;
    }
    primero_biblioteca = !primero_biblioteca;
  }
  const double n = static_cast<double>(estado.iterations());
  estado.counters["biblioteca_us"] = t_biblioteca.count() * 1e6 / n;
  estado.counters["simple_us"] = t_simple.count() * 1e6 / n;
  estado.counters["razon"] = t_biblioteca.count() / t_simple.count();
}

#endif  // NOMINA_BENCH_COMPARAR_H
