// UTF-8 to Windows-1252 for the PDF fonts.
#include "pdf/winansi.h"

#include <vector>

namespace detail {
namespace {

// Windows-1252 bytes 0x80-0x9F and the characters they stand for; the five
// positions without a character are absent.
struct Glifo {
  char32_t caracter;
  unsigned char byte;
};
constexpr Glifo kZonaC1[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84},
    {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88},
    {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93},
    {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
    {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

char a_byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (const Glifo& g : kZonaC1)
    if (g.caracter == c) return static_cast<char>(g.byte);
  return '?';
}

// Decodes the whole text as UTF-8 into `salida`; false at the first byte that
// is not part of a well-formed sequence (overlong forms, surrogates and values
// above U+10FFFF included).
bool decodificar(const std::string& texto, std::vector<char32_t>& salida) {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    int resto;
    char32_t c;
    char32_t minimo;
    if (b < 0x80) {
      salida.push_back(b);
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      resto = 1, c = b & 0x1F, minimo = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      resto = 2, c = b & 0x0F, minimo = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      resto = 3, c = b & 0x07, minimo = 0x10000;
    } else {
      return false;
    }
    if (n - i - 1 < static_cast<std::size_t>(resto)) return false;
    for (int k = 1; k <= resto; ++k) {
      const unsigned char s = p[i + k];
      if ((s & 0xC0) != 0x80) return false;
      c = (c << 6) | (s & 0x3F);
    }
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      return false;
    salida.push_back(c);
    i += 1 + resto;
  }
  return true;
}

}  // namespace

std::string a_winansi(const std::string& texto) {
  bool ascii = true;
  for (unsigned char b : texto) ascii = ascii && b < 0x80;
  if (ascii) return texto;

  std::vector<char32_t> caracteres;
  caracteres.reserve(texto.size());
  if (!decodificar(texto, caracteres)) return texto;

  std::string salida;
  salida.reserve(caracteres.size());
  for (char32_t c : caracteres) salida.push_back(a_byte(c));
  return salida;
}

}  // namespace detail
