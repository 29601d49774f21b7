// Speed of character conversion (CL002_CADENAS::conver_char,
// text/caracteres.h) against plain equivalents written here, interleaved in
// the same benchmark (comparar.h): "razon" is library / plain; run with
// --benchmark_repetitions to get the median of the per-round ratios.
//   - mode 2 on 8-bit Latin text: a tight byte loop that writes each byte as
//     UTF-8 into a buffer of twice the text's size;
//   - the table modes (1, the repairs of mode 2, 3): one plain pass that, at
//     each byte, tries in order the table's entries that begin with it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "comparar.h"
#include "nomina/text/cadenas.h"
#include "nomina/text/internal/caracteres.h"

namespace {

using C = CL002_CADENAS;
constexpr size_t kMB = 1000 * 1000;

// A UTF-8 text cut at a character boundary.
std::string utf8_de(size_t bytes, const std::string& pieza) {
  std::string t = texto_de(bytes, pieza);
  while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80)
    t.pop_back();
  if (!t.empty() && static_cast<unsigned char>(t.back()) >= 0xC0) t.pop_back();
  return t;
}

// At each byte, the first entry of the table that matches there, else the
// byte itself.
std::string una_pasada(const std::string& t, int modo) {
  static const std::vector<nomina::detail::Sustitucion> tablas[4] = {
      {},
      nomina::detail::tabla_conver_char(1),
      nomina::detail::tabla_conver_char(2),
      nomina::detail::tabla_conver_char(3)};
  const auto& tabla = tablas[modo];
  std::string salida;
  salida.reserve(t.size());
  for (size_t i = 0; i < t.size();) {
    bool hallada = false;
    for (const auto& s : tabla) {
      if (t[i] == s.buscado[0] && s.buscado.size() <= t.size() - i &&
          std::memcmp(t.data() + i, s.buscado.data(), s.buscado.size()) == 0) {
        salida.append(s.reemplazo.data(), s.reemplazo.size());
        i += s.buscado.size();
        hallada = true;
        break;
      }
    }
    if (!hallada) salida.push_back(t[i++]);
  }
  return salida;
}

void BM_ConverChar1_1MB(benchmark::State& estado) {
  std::string t = texto_de(
      kMB, "nombre=Jos%C3%A9%20Mu%C3%B1oz&ciudad=Le%C3%B3n%20%3D%2Bx|&");
  comparar(
      estado, [&] { return C::conver_char(t, 1); },
      [&] { return una_pasada(t, 1); });
}
BENCHMARK(BM_ConverChar1_1MB)->Unit(benchmark::kMicrosecond);

// 8-bit Latin text, one byte in five above 0x7F.
void BM_ConverChar2Latin_1MB(benchmark::State& estado) {
  std::string t = texto_de(kMB, "Mu\xF1oz Ib\xE1\xF1\x65z, Jos\xE9 25\xB0 ");
  comparar(
      estado, [&] { return C::conver_char(t, 2); },
      [&] {
        std::string salida(2 * t.size(), '\0');
        char* o = salida.data();
        for (unsigned char b : t) {
          if (b < 0x80) {
            *o++ = static_cast<char>(b);
          } else {
            *o++ = static_cast<char>(0xC0 | (b >> 6));
            *o++ = static_cast<char>(0x80 | (b & 0x3F));
          }
        }
        salida.resize(static_cast<size_t>(o - salida.data()));
        return salida;
      });
}
BENCHMARK(BM_ConverChar2Latin_1MB)->Unit(benchmark::kMicrosecond);

// UTF-8 text with letters encoded twice: the repairs.
void BM_ConverChar2Utf8_1MB(benchmark::State& estado) {
  std::string t =
      utf8_de(kMB, "Mu\xC3\xB1oz Ib\xC3\x83\xC2\xA1\xC3\xB1\x65z Jos\xC3\xA9 ");
  comparar(
      estado, [&] { return C::conver_char(t, 2); },
      [&] { return una_pasada(t, 2); });
}
BENCHMARK(BM_ConverChar2Utf8_1MB)->Unit(benchmark::kMicrosecond);

void BM_ConverChar3_1MB(benchmark::State& estado) {
  std::string t =
      utf8_de(kMB, "\xC3\x81ngel Mu\xC3\xB1oz Ib\xC3\xA1\xC3\xB1\x65z ");
  comparar(
      estado, [&] { return C::conver_char(t, 3); },
      [&] { return una_pasada(t, 3); });
}
BENCHMARK(BM_ConverChar3_1MB)->Unit(benchmark::kMicrosecond);

}  // namespace
