#include "nomina/text/caracteres.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "nomina/text/internal/caracteres.h"
#include "nomina/text/utf8.h"

namespace {

using nomina::detail::Sustitucion;

// Mode 1: percent escapes, decoded in this order.
constexpr Sustitucion kEscapes[] = {
    {"%2B", "+"},           {"%3C", "<"},           {"%3E", ">"},
    {"%3D", "="},           {"%20", " "},           {"%22", "\""},
    {"%27", "'"},           {"%C2%B0", "\xC2\xB0"},  // degree sign
    {"%C3%A1", "\xC3\xA1"},                          // a acute
    {"%C3%A9", "\xC3\xA9"},                          // e acute
    {"%C3%AD", "\xC3\xAD"},                          // i acute
    {"%C3%B3", "\xC3\xB3"},                          // o acute
    {"%C3%BA", "\xC3\xBA"},                          // u acute
    {"%C3%81", "\xC3\x81"},                          // A acute
    {"%C3%89", "\xC3\x89"},                          // E acute
    {"%C3%8D", "\xC3\x8D"},                          // I acute
    {"%C3%93", "\xC3\x93"},                          // O acute
    {"%C3%9A", "\xC3\x9A"},                          // U acute
    {"%C3%B1", "\xC3\xB1"},                          // n tilde
    {"%C3%91", "\xC3\x91"},                          // N tilde
};

// Mode 2: Spanish letters whose UTF-8 bytes were read as Windows-1252 and
// encoded to UTF-8 again, and the letter they stand for.
constexpr Sustitucion kDobleCodificacion[] = {
    {"\xC3\x83\xC2\xA1", "\xC3\xA1"},      // a acute
    {"\xC3\x83\xC2\xA9", "\xC3\xA9"},      // e acute
    {"\xC3\x83\xC2\xAD", "\xC3\xAD"},      // i acute
    {"\xC3\x83\xC2\xB3", "\xC3\xB3"},      // o acute
    {"\xC3\x83\xC2\xBA", "\xC3\xBA"},      // u acute
    {"\xC3\x83\xC2\x81", "\xC3\x81"},      // A acute
    {"\xC3\x83\xE2\x80\xB0", "\xC3\x89"},  // E acute
    {"\xC3\x83\xC2\x8D", "\xC3\x8D"},      // I acute
    {"\xC3\x83\xE2\x80\x9C", "\xC3\x93"},  // O acute
    {"\xC3\x83\xC5\xA1", "\xC3\x9A"},      // U acute
    {"\xC3\x83\xC2\xB1", "\xC3\xB1"},      // n tilde
    {"\xC3\x83\xE2\x80\x98", "\xC3\x91"},  // N tilde
};

// Mode 3: UTF-8 letters folded to ASCII.
constexpr Sustitucion kSinAcentos[] = {
    {"\xC3\xA1", "a"}, {"\xC3\xA9", "e"}, {"\xC3\xAD", "i"}, {"\xC3\xB3", "o"},
    {"\xC3\xBA", "u"}, {"\xC3\x81", "A"}, {"\xC3\x89", "E"}, {"\xC3\x8D", "I"},
    {"\xC3\x93", "O"}, {"\xC3\x9A", "U"}, {"\xC3\xB1", "n"}, {"\xC3\x91", "N"},
};

constexpr const char kMarca[] = "::ERRCOD";

// The marker of each byte 0x80-0xBF, written once.
const std::string& marca_de(unsigned char c) {
  static const std::vector<std::string> marcas = [] {
    std::vector<std::string> m;
    for (int b = 0x80; b < 0xC0; ++b) {
      m.push_back(kMarca + std::to_string(b - 256) + "::");
    }
    return m;
  }();
  return marcas[c - 0x80];
}

// Whether two texts agree wherever they overlap for some placing of one
// against the other (one inside the other included).
bool se_solapan(std::string_view a, std::string_view b) {
  for (size_t d = 1; d < a.size() + b.size(); ++d) {
    // a starts d - a.size() bytes after b (before it when negative).
    size_t desde_a = d < a.size() ? a.size() - d : 0;
    size_t desde_b = d < a.size() ? 0 : d - a.size();
    size_t n = std::min(a.size() - desde_a, b.size() - desde_b);
    if (a.substr(desde_a, n) == b.substr(desde_b, n)) return true;
  }
  return false;
}

// A table applied in one pass gives what its entries give applied one after
// the other, each over the whole text, when no searched text can take in a
// byte of any replacement (so no entry ever sees a text that an entry made)
// and no two searched texts overlap (so no entry takes away what another
// would have found, and at most one entry matches at any position).
bool basta_una_pasada(const Sustitucion* tabla, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (tabla[i].reemplazo.empty() || tabla[i].buscado.empty()) return false;
    for (size_t j = 0; j < n; ++j) {
      if (se_solapan(tabla[j].buscado, tabla[i].reemplazo)) return false;
      if (i != j && se_solapan(tabla[i].buscado, tabla[j].buscado))
        return false;
    }
  }
  return true;
}

// One table ready for the pass: which bytes can begin an entry.
class Tabla {
 public:
  template <size_t N>
  explicit Tabla(const Sustitucion (&tabla)[N])
      : entradas_(tabla), n_(N), una_pasada_(basta_una_pasada(tabla, N)) {
    for (const Sustitucion& s : tabla) {
      unsigned char c = static_cast<unsigned char>(s.buscado[0]);
      if (!inicia_[c]) ++iniciales_;
      inicia_[c] = true;
      primera_ = s.buscado[0];
    }
  }

  std::string aplicar(std::string_view texto) const {
    if (!una_pasada_) return entrada_por_entrada(texto);
    std::string salida;
    salida.reserve(texto.size());
    size_t i = 0;
    while (i < texto.size()) {
      size_t p = siguiente_inicial(texto, i);
      salida.append(texto.data() + i, p - i);
      if (p == texto.size()) break;
      const Sustitucion* s = entrada_en(texto.substr(p));
      if (s != nullptr) {
        salida.append(s->reemplazo.data(), s->reemplazo.size());
        i = p + s->buscado.size();
      } else {
        salida.push_back(texto[p]);
        i = p + 1;
      }
    }
    return salida;
  }

  std::vector<Sustitucion> entradas() const {
    return std::vector<Sustitucion>(entradas_, entradas_ + n_);
  }

 private:
  // The first position from i on whose byte can begin an entry, or the end.
  size_t siguiente_inicial(std::string_view t, size_t i) const {
    if (iniciales_ == 1) {
      const void* p = std::memchr(t.data() + i, primera_, t.size() - i);
      return p == nullptr ? t.size() : static_cast<const char*>(p) - t.data();
    }
    while (i < t.size() && !inicia_[static_cast<unsigned char>(t[i])]) ++i;
    return i;
  }

  // The first entry that matches at the start of t. The searched texts are
  // a few bytes long: compared byte by byte, without calling memcmp.
  const Sustitucion* entrada_en(std::string_view t) const {
    for (size_t k = 0; k < n_; ++k) {
      std::string_view b = entradas_[k].buscado;
      if (b.size() > t.size()) continue;
      size_t i = 0;
      while (i < b.size() && t[i] == b[i]) ++i;
      if (i == b.size()) return &entradas_[k];
    }
    return nullptr;
  }

  std::string entrada_por_entrada(std::string_view texto) const {
    std::string t(texto);
    for (size_t k = 0; k < n_; ++k) {
      t = CL002_CADENAS::reemplazar(t, std::string(entradas_[k].buscado),
                                    std::string(entradas_[k].reemplazo));
    }
    return t;
  }

  const Sustitucion* entradas_;
  size_t n_;
  bool una_pasada_;
  std::array<bool, 256> inicia_{};
  int iniciales_ = 0;
  char primera_ = 0;
};

const Tabla& tabla_de(int modo) {
  static const Tabla escapes(kEscapes);
  static const Tabla doble(kDobleCodificacion);
  static const Tabla acentos(kSinAcentos);
  return modo == 1 ? escapes : modo == 2 ? doble : acentos;
}

// How many bytes of the text are above 0x7F, eight at a time: the top bit
// of each byte moved to its bottom, and the eight bytes summed by one
// multiplication into the top byte.
size_t altos_de(std::string_view t) {
  constexpr std::uint64_t kUnos = 0x0101010101010101ull;
  size_t altos = 0, i = 0;
  for (; i + 8 <= t.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, t.data() + i, 8);
    altos += static_cast<size_t>((((w >> 7) & kUnos) * kUnos) >> 56);
  }
  for (; i < t.size(); ++i) altos += static_cast<unsigned char>(t[i]) >> 7;
  return altos;
}

// Latin-1 text without NUL bytes as UTF-8: each byte is its code point. The
// result is sized first and written in one pass.
std::string latino_a_utf8(std::string_view texto) {
  std::string salida(texto.size() + altos_de(texto), '\0');
  char* o = salida.data();
  for (char c : texto) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      *o++ = c;
    } else {
      o[0] = static_cast<char>(0xC0 | (b >> 6));
      o[1] = static_cast<char>(0x80 | (b & 0x3F));
      o += 2;
    }
  }
  return salida;
}

std::string_view hasta_nul(std::string_view t) {
  const void* nul = std::memchr(t.data(), '\0', t.size());
  return nul == nullptr ? t
                        : t.substr(0, static_cast<const char*>(nul) - t.data());
}

bool tiene_no_ascii(std::string_view t) {
  for (char c : t) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

std::vector<Sustitucion> nomina::detail::tabla_conver_char(int modo) {
  if (modo < 1 || modo > 3) return {};
  return tabla_de(modo).entradas();
}

std::string correccion_char(const std::string& texto) {
  std::string_view t = hasta_nul(texto);
  std::string resultado;
  resultado.reserve(t.size() + t.size() / 2);
  for (char b : t) {
    unsigned char c = static_cast<unsigned char>(b);
    if (c < 0x80 || c == 0xD7 || c == 0xDD || c == 0xDE || c == 0xDF ||
        c == 0xF7) {
      resultado.push_back(static_cast<char>(c));
    } else if (c < 0xC0) {
      resultado += marca_de(c);
    } else {
      resultado.push_back('\xC3');
      resultado.push_back(static_cast<char>(c - 0x40));
    }
  }
  return resultado;
}

std::string CL002_CADENAS::conver_char(const std::string& texto, int modo) {
  switch (modo) {
    case 1:
    case 3:
      return tabla_de(modo).aplicar(texto);
    case 2: {
      // Text that is UTF-8 already is repaired; any other is Latin-1. A
      // text with no byte above 0x7F before its first NUL is both.
      std::string_view hasta = hasta_nul(texto);
      if (!tiene_no_ascii(hasta)) return std::string(hasta);
      if (utf8_valido(texto)) return tabla_de(2).aplicar(texto);
      return latino_a_utf8(hasta);
    }
    default:
      return texto;
  }
}
