#include "nomina/text/utf8.h"

#include <cstdint>
#include <cstring>

// SSE2 (every x86-64) passes over ASCII sixteen bytes at a time; elsewhere,
// or built with NOMINA_SIN_SIMD, eight bytes at a time in a plain word.
#if defined(__SSE2__) && !defined(NOMINA_SIN_SIMD)
#define NOMINA_UTF8_SIMD 1
#include <emmintrin.h>
#endif

namespace {

// The length of the character that byte `b` begins (1 for ASCII) and the
// range of its second byte, narrower after E0, ED, F0 and F4: that is where
// overlong forms, surrogates and values above U+10FFFF begin. False for a
// byte that begins none.
bool forma(unsigned char b, std::size_t& largo, unsigned char& minimo,
           unsigned char& maximo) {
  minimo = 0x80, maximo = 0xBF;
  if (b < 0x80) {
    largo = 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    largo = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    largo = 3;
    if (b == 0xE0) minimo = 0xA0;
    if (b == 0xED) maximo = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    largo = 4;
    if (b == 0xF0) minimo = 0x90;
    if (b == 0xF4) maximo = 0x8F;
  } else {
    return false;
  }
  return true;
}

bool es_continuacion(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::size_t utf8_caracter(std::string_view texto, std::size_t i,
                          char32_t* caracter) {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  if (i >= n) return 0;
  std::size_t largo;
  unsigned char minimo, maximo;
  if (!forma(p[i], largo, minimo, maximo)) return 0;
  if (largo == 1) {
    if (caracter != nullptr) *caracter = p[i];
    return 1;
  }
  if (n - i < largo || p[i + 1] < minimo || p[i + 1] > maximo) return 0;
  char32_t c = p[i] & (0xFF >> (largo + 1));
  for (std::size_t k = 1; k < largo; ++k) {
    const unsigned char s = p[i + k];
    if (!es_continuacion(s)) return 0;
    c = (c << 6) | (s & 0x3F);
  }
  if (caracter != nullptr) *caracter = c;
  return largo;
}

std::size_t utf8_cortado(std::string_view texto) {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  // Back over up to three continuation bytes to the byte that begins them.
  for (std::size_t atras = 1; atras <= 3 && atras <= n; ++atras) {
    const unsigned char b = p[n - atras];
    if (es_continuacion(b)) continue;
    std::size_t largo;
    unsigned char minimo, maximo;
    if (!forma(b, largo, minimo, maximo) || largo <= atras) return 0;
    if (atras >= 2 && (p[n - atras + 1] < minimo || p[n - atras + 1] > maximo))
      return 0;
    return atras;
  }
  return 0;
}

std::size_t utf8_prefijo_valido(std::string_view texto) {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  std::size_t i = 0;
  while (i < n) {
#if defined(NOMINA_UTF8_SIMD)
    // Runs of ASCII are passed over 64 bytes at a time, then 16.
    if (i + 64 <= n) {
      const auto* q = reinterpret_cast<const __m128i*>(p + i);
      __m128i v = _mm_or_si128(
          _mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
          _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3)));
      if (_mm_movemask_epi8(v) == 0) {
        i += 64;
        continue;
      }
    }
    if (i + 16 <= n) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (_mm_movemask_epi8(v) == 0) {
        i += 16;
        continue;
      }
    }
#endif
    if (i + 8 <= n) {
      std::uint64_t ocho;
      std::memcpy(&ocho, p + i, 8);
      if ((ocho & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t largo = utf8_caracter(texto, i, nullptr);
    if (largo == 0) return i;
    i += largo;
  }
  return n;
}

bool utf8_valido(std::string_view texto) {
  return utf8_prefijo_valido(texto) == texto.size();
}

std::size_t utf8_codificar(char32_t c, char* destino) {
  auto byte = [](char32_t x) { return static_cast<char>(x); };
  if (c < 0x80) {
    destino[0] = byte(c);
    return 1;
  }
  if (c < 0x800) {
    destino[0] = byte(0xC0 | (c >> 6));
    destino[1] = byte(0x80 | (c & 0x3F));
    return 2;
  }
  if (c >= 0xD800 && c <= 0xDFFF) return 0;
  if (c < 0x10000) {
    destino[0] = byte(0xE0 | (c >> 12));
    destino[1] = byte(0x80 | ((c >> 6) & 0x3F));
    destino[2] = byte(0x80 | (c & 0x3F));
    return 3;
  }
  if (c > 0x10FFFF) return 0;
  destino[0] = byte(0xF0 | (c >> 18));
  destino[1] = byte(0x80 | ((c >> 12) & 0x3F));
  destino[2] = byte(0x80 | ((c >> 6) & 0x3F));
  destino[3] = byte(0x80 | (c & 0x3F));
  return 4;
}

char32_t caracter_iso8859_15(unsigned char b) {
  // The eight places where ISO-8859-15 differs from ISO-8859-1.
  static constexpr struct {
    unsigned char byte;
    char32_t caracter;
  } kDiferencias[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161},
                      {0xB4, 0x017D}, {0xB8, 0x017E}, {0xBC, 0x0152},
                      {0xBD, 0x0153}, {0xBE, 0x0178}};
  if (b >= 0xA4 && b <= 0xBE) {
    for (const auto& d : kDiferencias) {
      if (d.byte == b) return d.caracter;
    }
  }
  return b;
}
