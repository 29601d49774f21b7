#include "nomina/conversion/conversion.h"

#include <cstring>
#include <vector>

#include "nomina/numbers/numeros.h"

namespace {

struct Sustitucion {
  const char* buscado;
  const char* reemplazo;
};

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
      m.push_back(kMarca + CL001_NUMEROS::conver_str(b - 256) + "::");
    }
    return m;
  }();
  return marcas[c - 0x80];
}

template <size_t N>
std::string aplicar(std::string texto, const Sustitucion (&tabla)[N]) {
  for (const Sustitucion& s : tabla) {
    texto = CL002_CADENAS::reemplazar(texto, s.buscado, s.reemplazo);
  }
  return texto;
}

}  // namespace

std::string correccion_char(const std::string& texto) {
  std::string resultado;
  size_t largo = std::strlen(texto.c_str());
  resultado.reserve(largo + largo / 2);
  for (size_t i = 0; i < largo; ++i) {
    unsigned char c = static_cast<unsigned char>(texto[i]);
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
      return aplicar(texto, kEscapes);
    case 2: {
      std::string corregido = correccion_char(texto);
      if (buscar_secuencia(kMarca, corregido, 9999) > 0) {
        return aplicar(texto, kDobleCodificacion);
      }
      return corregido;
    }
    case 3:
      return aplicar(texto, kSinAcentos);
    default:
      return texto;
  }
}
