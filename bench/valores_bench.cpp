// Speed of the value utilities: the text operations, character conversion,
// amounts in words and dates. Where a plain equivalent exists, the library
// and that equivalent run interleaved in the same benchmark (comparar.h) and
// "razon" is library / plain; run with --benchmark_repetitions to get the
// median of the per-round ratios. The peak-memory benchmarks count every
// byte allocated during the call ("pico_por_texto": the text plus the peak
// of what the call allocated, over the text's size).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "comparar.h"
#include "nomina/dates/fechas.h"
#include "nomina/numbers/numeros.h"
#include "nomina/text/cadenas.h"
#include "nomina/text/caracteres.h"
#include "nomina/text/internal/caracteres.h"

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

std::string texto_de(size_t bytes, const std::string& pieza) {
  std::string t;
  t.reserve(bytes);
  while (t.size() < bytes) t += pieza;
  t.resize(bytes);
  return t;
}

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

// --- conver_char against one plain pass of its table -------------------------

// At each byte that begins some entry, the first entry of the table that
// matches; every other byte as it is.
std::string una_pasada_simple(const std::string& t, int modo) {
  struct Tabla {
    std::vector<nomina::detail::Sustitucion> entradas;
    std::vector<bool> inicia = std::vector<bool>(256, false);
  };
  static const std::vector<Tabla> tablas = [] {
    std::vector<Tabla> v(4);
    for (int m = 1; m <= 3; ++m) {
      v[m].entradas = nomina::detail::tabla_conver_char(m);
      for (const auto& s : v[m].entradas)
        v[m].inicia[static_cast<unsigned char>(s.buscado[0])] = true;
    }
    return v;
  }();
  const std::vector<nomina::detail::Sustitucion>& tabla = tablas[modo].entradas;
  const std::vector<bool>& inicia = tablas[modo].inicia;
  std::string salida;
  salida.reserve(t.size());
  std::string_view v(t);
  for (size_t i = 0; i < v.size();) {
    const nomina::detail::Sustitucion* hallada = nullptr;
    if (inicia[static_cast<unsigned char>(v[i])]) {
      for (const auto& s : tabla) {
        if (v.compare(i, s.buscado.size(), s.buscado) == 0) {
          hallada = &s;
          break;
        }
      }
    }
    if (hallada != nullptr) {
      salida.append(hallada->reemplazo);
      i += hallada->buscado.size();
    } else {
      salida.push_back(v[i++]);
    }
  }
  return salida;
}

void BM_ConverChar1_1MB(benchmark::State& estado) {
  std::string t = texto_de(
      kMB, "nombre=Jos%C3%A9%20Mu%C3%B1oz&ciudad=Le%C3%B3n%20%3D%2Bx|&");
  comparar(
      estado, [&] { return C::conver_char(t, 1); },
      [&] { return una_pasada_simple(t, 1); });
}
BENCHMARK(BM_ConverChar1_1MB)->Unit(benchmark::kMicrosecond);

// 8-bit Latin text; the plain equivalent writes every byte as UTF-8.
void BM_ConverChar2Latin_1MB(benchmark::State& estado) {
  std::string t = texto_de(kMB, "Mu\xF1oz Ib\xE1\xF1\x65z, Jos\xE9 25\xB0 ");
  comparar(
      estado, [&] { return C::conver_char(t, 2); },
      [&] {
        std::string salida;
        salida.reserve(2 * t.size());
        for (char c : t) {
          unsigned char b = static_cast<unsigned char>(c);
          if (b < 0x80) {
            salida.push_back(c);
          } else {
            salida.push_back(static_cast<char>(0xC0 | (b >> 6)));
            salida.push_back(static_cast<char>(0x80 | (b & 0x3F)));
          }
        }
        return salida;
      });
}
BENCHMARK(BM_ConverChar2Latin_1MB)->Unit(benchmark::kMicrosecond);

// UTF-8 text with letters encoded twice: the repairs in one pass.
void BM_ConverChar2Utf8_1MB(benchmark::State& estado) {
  std::string t = texto_de(
      kMB, "Mu\xC3\xB1oz Ib\xC3\x83\xC2\xA1\xC3\xB1\x65z Jos\xC3\xA9 ");
  while (static_cast<unsigned char>(t.back()) >= 0x80) t.pop_back();
  comparar(
      estado, [&] { return C::conver_char(t, 2); },
      [&] { return una_pasada_simple(t, 2); });
}
BENCHMARK(BM_ConverChar2Utf8_1MB)->Unit(benchmark::kMicrosecond);

void BM_ConverChar3_1MB(benchmark::State& estado) {
  std::string t =
      texto_de(kMB, "\xC3\x81ngel Mu\xC3\xB1oz Ib\xC3\xA1\xC3\xB1\x65z ");
  while (static_cast<unsigned char>(t.back()) >= 0x80) t.pop_back();
  comparar(
      estado, [&] { return C::conver_char(t, 3); },
      [&] { return una_pasada_simple(t, 3); });
}
BENCHMARK(BM_ConverChar3_1MB)->Unit(benchmark::kMicrosecond);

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
