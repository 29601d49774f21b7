// Feeds arbitrary bytes to the character conversion, every mode, and checks
// what must always hold: mode 2 gives valid UTF-8, and gives back text that
// was not UTF-8 as its Latin-1 bytes; modes 1 and 3, and mode 2 on UTF-8
// text, equal their tables applied entry by entry with reemplazar; other
// modes leave the text alone. Any crash, sanitizer report or broken property
// stops it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "nomina/text/caracteres.h"
#include "nomina/text/internal/caracteres.h"
#include "nomina/text/utf8.h"

namespace {

using C = CL002_CADENAS;

void exigir(bool condicion) {
  if (!condicion) std::abort();
}

std::string entrada_por_entrada(std::string texto, int modo) {
  for (const auto& s : nomina::detail::tabla_conver_char(modo)) {
    texto =
        C::reemplazar(texto, std::string(s.buscado), std::string(s.reemplazo));
  }
  return texto;
}

// The code points of UTF-8 text as bytes, or false when one is above U+00FF.
bool a_latino(const std::string& utf8, std::string* latino) {
  char32_t c;
  size_t i = 0;
  for (size_t n; (n = utf8_caracter(utf8, i, &c)) > 0; i += n) {
    if (c > 0xFF) return false;
    latino->push_back(static_cast<char>(c));
  }
  return i == utf8.size();
}

bool solo_ascii(const std::string& t) {
  for (char c : t) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  const std::string texto(reinterpret_cast<const char*>(datos), largo);
  const bool era_utf8 = utf8_valido(texto);

  for (int modo : {1, 3}) {
    std::string r = C::conver_char(texto, modo);
    exigir(r.size() <= texto.size());
    exigir(r == entrada_por_entrada(texto, modo));
  }

  std::string r = C::conver_char(texto, 2);
  exigir(utf8_valido(r));
  const std::string hasta_nul = texto.substr(0, texto.find('\0'));
  if (solo_ascii(hasta_nul)) {
    exigir(r == hasta_nul);  // nothing above 0x7F: nothing to convert
  } else if (era_utf8) {
    exigir(r == entrada_por_entrada(texto, 2));
  } else {
    std::string latino;
    exigir(a_latino(r, &latino) && latino == hasta_nul);
  }

  for (int modo : {0, 4, -1}) exigir(C::conver_char(texto, modo) == texto);

  std::string corregido = correccion_char(texto);
  exigir(corregido.size() >= hasta_nul.size());
  return 0;
}
