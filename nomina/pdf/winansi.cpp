// UTF-8 to Windows-1252 for the PDF fonts.
#include "nomina/pdf/internal/winansi.h"

#include "nomina/text/utf8.h"

namespace nomina::detail {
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

// Codes below 0x80 and from 0xA0 to 0xFF are equal in both sets; the rest go through the table, so
// U+20AC gives 0x80 and U+0085, absent there, gives '?'.
char a_byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (const Glifo& g : kZonaC1)
    if (g.caracter == c) return static_cast<char>(g.byte);
  return '?';
}

char32_t de_byte(unsigned char b) {
  if (b < 0x80 || b >= 0xA0) return b;
  for (const Glifo& g : kZonaC1)
    if (g.byte == b) return g.caracter;
  return '?';
}

}  // namespace

std::string a_winansi(const std::string& texto) {
  bool ascii = true;
  for (unsigned char b : texto) ascii = ascii && b < 0x80;
  if (ascii) return texto;

  // Decoded and converted in one walk; the first byte that does not belong
  // to a well-formed character sends the text back untouched.
  std::string salida;
  salida.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    char32_t c;
    const std::size_t largo = utf8_caracter(texto, i, &c);
    // Drops whatever was already converted, so the result is never a mix of both encodings.
    if (largo == 0) return texto;
    salida.push_back(a_byte(c));
    i += largo;
  }
  return salida;
}

std::string a_utf8(const std::string& texto) {
  if (utf8_valido(texto)) return texto;
  std::string salida;
  // Only an estimate: byte 0x80 becomes three bytes, and the string grows if needed.
  salida.reserve(texto.size() * 2);
  char utf8[4];
  for (unsigned char b : texto)
    salida.append(utf8, utf8_codificar(de_byte(b), utf8));
  return salida;
}

std::string texto_informacion(const std::string& texto, bool* utf16) {
  const std::string utf8 = a_utf8(texto);
  std::string latino;
  latino.reserve(utf8.size());
  // Keeps all characters because the need for UTF-16 may show only at the last one, and the output
  // must then restart from the first.
  std::u32string caracteres;
  *utf16 = false;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c;
    const std::size_t largo = utf8_caracter(utf8, i, &c);
    if (largo == 0) break;  // a_utf8 gives valid UTF-8
    i += largo;
    caracteres.push_back(c);
    const bool igual =
        (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF && c != 0xAD);
    *utf16 = *utf16 || !igual;
    // Once one character fails the test, `latino` stops growing and is discarded.
    if (!*utf16) latino.push_back(static_cast<char>(c));
  }
  if (!*utf16) return latino;
  std::string salida = "\xFE\xFF";
  auto poner16 = [&](char32_t u) {
    salida.push_back(static_cast<char>(u >> 8));
    salida.push_back(static_cast<char>(u & 0xFF));
  };
  for (char32_t c : caracteres) {
    if (c < 0x10000) {
      poner16(c);
    } else {
      // U+1F600 leaves 0xF600: its upper bits, 0x3D, give 0xD83D and its low ten, 0x200, give
      // 0xDE00. The high surrogate must be written first.
      c -= 0x10000;
      poner16(0xD800 + (c >> 10));
      poner16(0xDC00 + (c & 0x3FF));
    }
  }
  return salida;
}

}  // namespace nomina::detail
