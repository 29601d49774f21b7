// Speed of the text operations (CL002_CADENAS, text/cadenas.h). Where a
// plain equivalent exists, the library and that equivalent run interleaved
// in the same benchmark (comparar.h) and "razon" is library / plain; run
// with --benchmark_repetitions to get the median of the per-round ratios.
// The plain equivalents are written here, as a programmer would write them
// without the library. The peak-memory benchmarks count every byte
// allocated during the call ("pico_por_texto": the text plus the peak of
// what the call allocated, over the text's size).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "comparar.h"
#include "nomina/text/cadenas.h"

// Every allocation of the process, counted so that a benchmark can tell the
// peak of live bytes during a call.
namespace {
std::atomic<size_t> g_vivos{0};
std::atomic<size_t> g_pico{0};

void* reservar(size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  size_t vivos = g_vivos += malloc_usable_size(p);
  size_t pico = g_pico.load();
  while (vivos > pico && !g_pico.compare_exchange_weak(pico, vivos)) {
  }
  return p;
}

void liberar(void* p) noexcept {
  if (p == nullptr) return;
  g_vivos -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(size_t n) { return reservar(n); }
void* operator new[](size_t n) { return reservar(n); }
void operator delete(void* p) noexcept { liberar(p); }
void operator delete[](void* p) noexcept { liberar(p); }
void operator delete(void* p, size_t) noexcept { liberar(p); }
void operator delete[](void* p, size_t) noexcept { liberar(p); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return reservar(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept {
  return operator new(n, t);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { liberar(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { liberar(p); }

namespace {

using C = CL002_CADENAS;

// A record of fields " valor N |" of about `bytes` bytes.
std::string registro_de(size_t bytes) {
  std::string r;
  for (int i = 1; r.size() < bytes; ++i)
    r += " valor " + std::to_string(i) + " |";
  return r;
}

std::string_view recortar(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
  t.remove_prefix(i);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// Runs f once per iteration and reports the peak memory it needed.
template <typename F>
void medir_memoria(benchmark::State& estado, size_t texto, F f) {
  size_t pico = 0;
  for (auto _ : estado) {
    size_t antes = g_vivos.load();
    g_pico = antes;
    benchmark::DoNotOptimize(f());
    pico = std::max(pico, g_pico.load() - antes);
  }
  estado.counters["pico_por_texto"] =
      static_cast<double>(texto + pico) / static_cast<double>(texto);
  estado.counters["pico_MB"] = static_cast<double>(texto + pico) / 1e6;
}

constexpr size_t kKB = 1000;
constexpr size_t kMB = 1000 * 1000;

// --- Operations that touch a prefix of a 10 MB text ------------------------

void BM_Subcadena_10MB(benchmark::State& estado) {
  std::string t = texto_de(10 * kMB, "Nomina quincenal | empleado 00123 | ");
  comparar(
      estado, [&] { return C::subcadena(t, 1, 10); },
      [&] { return t.substr(0, 10); });
}
BENCHMARK(BM_Subcadena_10MB);

void BM_TokenCPrimero_10MB(benchmark::State& estado) {
  std::string t = texto_de(10 * kMB, " Nomina quincenal | empleado 00123 |");
  comparar(
      estado, [&] { return C::token_c(t, '|', 1); },
      [&] {
        std::string_view v(t);
        return std::string(recortar(v.substr(0, v.find('|'))));
      });
}
BENCHMARK(BM_TokenCPrimero_10MB);

// --- Every field of a record -----------------------------------------------

void BM_CamposC(benchmark::State& estado) {
  std::string r = registro_de(static_cast<size_t>(estado.range(0)));
  comparar(
      estado, [&] { return C::campos_c(r, '|'); },
      [&] {
        std::vector<std::string> campos;
        std::string_view v(r);
        for (size_t desde = 0, p; (p = v.find('|', desde)) != v.npos;
             desde = p + 1) {
          campos.emplace_back(recortar(v.substr(desde, p - desde)));
        }
        return campos;
      });
}
BENCHMARK(BM_CamposC)->Arg(1 * kKB)->Arg(100 * kKB)->Arg(10 * kMB);

// token_c called for every field: each call reads from the start of the
// record, so the walk is quadratic by nature.
void BM_TokenCCampoTrasCampo(benchmark::State& estado) {
  std::string r = registro_de(static_cast<size_t>(estado.range(0)));
  int campos = static_cast<int>(C::campos_c(r, '|').size());
  for (auto _ : estado) {
    for (int i = 1; i <= campos; ++i)
      benchmark::DoNotOptimize(C::token_c(r, '|', i));
  }
  estado.SetItemsProcessed(estado.iterations() * campos);
}
BENCHMARK(BM_TokenCCampoTrasCampo)
    ->Arg(1 * kKB)
    ->Arg(100 * kKB)
    ->Unit(benchmark::kMicrosecond);

// --- reemplazar ------------------------------------------------------------

std::string reemplazar_simple(const std::string& t, std::string_view buscado,
                              std::string_view reemplazo) {
  std::string salida;
  salida.reserve(t.size());
  size_t desde = 0;
  for (size_t p; (p = t.find(buscado, desde)) != std::string::npos;
       desde = p + buscado.size()) {
    salida.append(t, desde, p - desde);
    salida.append(reemplazo);
  }
  salida.append(t, desde, std::string::npos);
  return salida;
}

const char kPieza[] = "Nomina quincenal | empleado 00123 | ";

// A replacement that cannot form new occurrences: one pass.
void BM_ReemplazarSinFormar(benchmark::State& estado) {
  std::string t = texto_de(static_cast<size_t>(estado.range(0)), kPieza);
  comparar(
      estado, [&] { return C::reemplazar(t, "|", "::"); },
      [&] { return reemplazar_simple(t, "|", "::"); });
}
BENCHMARK(BM_ReemplazarSinFormar)
    ->Arg(100 * kKB)
    ->Arg(10 * kMB)
    ->Arg(100 * kMB)
    ->Unit(benchmark::kMillisecond);

// Runs of spaces to one space (quitar_espacios mode 2): every replacement
// forms a new occurrence with the next space, so the text is rescanned.
// The plain equivalent drops every space that follows a space.
std::string texto_con_espacios(size_t bytes) {
  return texto_de(bytes, "Nomina  quincenal |     empleado 00123 | ");
}

void BM_ReemplazarEspacios(benchmark::State& estado) {
  std::string t = texto_con_espacios(static_cast<size_t>(estado.range(0)));
  comparar(
      estado, [&] { return C::reemplazar(t, "  ", " "); },
      [&] {
        std::string salida;
        salida.reserve(t.size());
        for (char c : t) {
          if (c != ' ' || salida.empty() || salida.back() != ' ')
            salida.push_back(c);
        }
        return salida;
      });
}
BENCHMARK(BM_ReemplazarEspacios)
    ->Arg(1 * kMB)
    ->Arg(10 * kMB)
    ->Arg(100 * kMB)
    ->Unit(benchmark::kMillisecond);

// Pairs that re-form their searched text with their neighbours about as
// many times as the square of the text: "ab" -> "ba" on random a's and b's
// (range(1) 0; the rescanning loop makes n^2/8 replacements) and "aab" ->
// "aba" on a's then b's (range(1) 1; about (n/2)^2). Times only: there is
// no plain equivalent.
void BM_ReemplazarCuadratico(benchmark::State& estado) {
  const size_t n = static_cast<size_t>(estado.range(0));
  std::string t;
  unsigned semilla = 1;
  for (size_t i = 0; i < n; ++i) {
    semilla = semilla * 1103515245u + 12345u;
    t += estado.range(1) == 0 ? "ab"[(semilla >> 16) & 1]
         : i < n / 2          ? 'a'
                              : 'b';
  }
  const char* buscado = estado.range(1) == 0 ? "ab" : "aab";
  const char* reemplazo = estado.range(1) == 0 ? "ba" : "aba";
  for (auto _ : estado)
    benchmark::DoNotOptimize(C::reemplazar(t, buscado, reemplazo));
}
BENCHMARK(BM_ReemplazarCuadratico)
    ->Args({30 * kKB, 0})
    ->Args({100 * kKB, 0})
    ->Args({10 * kMB, 0})
    ->Args({30 * kKB, 1})
    ->Args({100 * kKB, 1})
    ->Args({10 * kMB, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ReemplazarMemoria(benchmark::State& estado) {
  size_t n = static_cast<size_t>(estado.range(0));
  std::string t =
      estado.range(1) == 0 ? texto_de(n, kPieza) : texto_con_espacios(n);
  const char* buscado = estado.range(1) == 0 ? "|" : "  ";
  const char* reemplazo = estado.range(1) == 0 ? "::" : " ";
  medir_memoria(estado, t.size(),
                [&] { return C::reemplazar(t, buscado, reemplazo); });
}
BENCHMARK(BM_ReemplazarMemoria)
    ->Args({100 * kMB, 0})
    ->Args({100 * kMB, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
