#include "escaneo.h"

#include <algorithm>
#include <cstring>

#include "nomina/text/utf8.h"

// SSE2 (every x86-64) scans sixteen bytes at a time; elsewhere, or built
// with NOMINA_SIN_SIMD, a byte loop gives the same results.
#if defined(__SSE2__) && !defined(NOMINA_SIN_SIMD)
#define NOMINA_SIMD 1
#include <emmintrin.h>
#endif

namespace conversor {

namespace {

#if defined(NOMINA_SIMD)
// Number of set bits, without a loop (the portable popcount).
std::size_t bits_en(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<std::size_t>((x * 0x0101010101010101ULL) >> 56);
}
#else
// What the byte loop looks at in each byte.
enum Marca : std::uint8_t {
  kSeparador = 1,
  kEscapar = 2,
  kControl = 4,
  kNul = 8,
  kAlto = 16,
};
constexpr std::array<std::uint8_t, 256> kMarcas = [] {
  std::array<std::uint8_t, 256> m{};
  m[static_cast<unsigned char>('|')] = kSeparador;
  for (char c : {'&', '<', '>', '\''})
    m[static_cast<unsigned char>(c)] = kEscapar;
  for (int b = 0; b < 0x20; ++b) {
    if (b != '\t' && b != '\r') m[b] = kControl;
  }
  m[0] = kControl | kNul;
  for (int b = 0x80; b < 0x100; ++b) m[b] = kAlto;
  return m;
}();
#endif

}  // namespace

std::size_t explorar(std::string_view linea, Posicion* fin, Exploracion& e) {
  const char* p = linea.data();
  std::size_t n = 0;
  e = Exploracion{linea.size(), false, false, false, false};
#if defined(NOMINA_SIMD)
  const __m128i separador = _mm_set1_epi8('|');
  const __m128i cero = _mm_setzero_si128();
  // '&' and '\'' differ only in the lowest bit, '<' and '>' only in the
  // second: with that bit set, one comparison finds each pair.
  const __m128i uno = _mm_set1_epi8(1);
  const __m128i dos = _mm_set1_epi8(2);
  const __m128i amp_apostrofo = _mm_set1_epi8('\'');
  const __m128i menor_mayor = _mm_set1_epi8('>');
  // Of the bytes up to the space, tab, carriage return and space are the
  // ones XML carries: with bit 2 set, the first two become '\r' and the
  // space '$', which no other byte up to the space becomes.
  const __m128i cuatro = _mm_set1_epi8(4);
  const __m128i retorno = _mm_set1_epi8('\r');
  const __m128i pesos = _mm_set1_epi8('$');
  const __m128i espacio = _mm_set1_epi8(' ');
  auto mascara = [](__m128i x) {
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(x)));
  };
  auto escapes_en = [&](__m128i v) {
    return _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, uno), amp_apostrofo),
                        _mm_cmpeq_epi8(_mm_or_si128(v, dos), menor_mayor));
  };
  std::uint64_t antes_separador = 1;  // the line's start counts as one
  std::uint64_t antes_blanco = 0;
  std::uint64_t altos_todos = 0, recortes = 0;
  for (std::size_t k = 0; k < linea.size() && n < kCampos; k += 64) {
    // `raros` holds the bytes to escape and the control bytes together;
    // both are rare, and only a block that has some tells them apart.
    std::uint64_t separadores = 0, raros = 0, blancos = 0, altos = 0;
    for (int j = 0; j < 4; ++j) {
      __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 16 * j));
      __m128i esc = escapes_en(v);
      __m128i b = _mm_cmpeq_epi8(_mm_min_epu8(v, espacio), v);  // up to ' '
      __m128i v4 = _mm_or_si128(v, cuatro);
      __m128i llevables =
          _mm_or_si128(_mm_cmpeq_epi8(v4, retorno), _mm_cmpeq_epi8(v4, pesos));
      __m128i control = _mm_andnot_si128(llevables, b);
      const int d = 16 * j;
      separadores |= mascara(_mm_cmpeq_epi8(v, separador)) << d;
      raros |= mascara(_mm_or_si128(esc, control)) << d;
      blancos |= mascara(b) << d;
      altos |= mascara(v) << d;
    }
    const std::uint64_t dentro =
        linea.size() - k < 64 ? (std::uint64_t{1} << (linea.size() - k)) - 1
                              : ~std::uint64_t{0};
    separadores &= dentro;
    raros &= dentro;
    blancos &= dentro;
    altos_todos |= altos & dentro;
    if (raros != 0) {
      std::uint64_t escapes = 0, ceros = 0;
      for (int j = 0; j < 4; ++j) {
        __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 16 * j));
        escapes |= mascara(escapes_en(v)) << (16 * j);
        ceros |= mascara(_mm_cmpeq_epi8(v, cero)) << (16 * j);
      }
      escapes &= dentro;
      ceros &= dentro;
      if (escapes != 0) e.escapar = true;
      if ((raros & ~escapes) != 0) e.control = true;
      if (ceros != 0 && e.nul == linea.size()) {
        e.nul = k + static_cast<std::size_t>(__builtin_ctzll(ceros));
      }
    }
    std::uint64_t inicios = (separadores << 1) | antes_separador;
    std::uint64_t finales = (blancos << 1) | antes_blanco;
    recortes |= (inicios & blancos) | (finales & separadores);
    antes_separador = separadores >> 63;
    antes_blanco = blancos >> 63;
    // Positions of the set bits, four at a time without tests inside a
    // group: the top bit keeps __builtin_ctzll defined once the mask is
    // spent, and the entries past the count are scratch (at most 3 past it,
    // within the 64 spare entries).
    std::size_t cuenta = bits_en(separadores);
    Posicion* d = fin + n;
    constexpr std::uint64_t kTope = std::uint64_t{1} << 63;
    for (std::size_t j = 0; j < cuenta; j += 4) {
      for (std::size_t u = 0; u < 4; ++u) {
        d[j + u] = static_cast<Posicion>(
            k + static_cast<std::size_t>(__builtin_ctzll(separadores | kTope)));
        separadores &= separadores - 1;
      }
    }
    n += cuenta;
  }
  e.alto = altos_todos != 0;
  e.recorte = recortes != 0;
#else
  // The byte loop counts every line as one that may need trimming.
  e.recorte = true;
  for (std::size_t k = 0; k < linea.size() && n < kCampos; ++k) {
    const std::uint8_t marca = kMarcas[static_cast<unsigned char>(p[k])];
    if (marca == 0) continue;
    if (marca & kSeparador) fin[n++] = static_cast<Posicion>(k);
    if (marca & kEscapar) e.escapar = true;
    if (marca & kControl) e.control = true;
    if (marca & kAlto) e.alto = true;
    if ((marca & kNul) && e.nul == linea.size()) e.nul = k;
  }
#endif
  return std::min(n, kCampos);
}

namespace {

// True when the UTF-8 text holds U+FFFE or U+FFFF, which are no characters.
bool hay_no_caracteres(std::string_view t) {
  const char* fin = t.data() + t.size();
  for (const char* q = t.data();
       (q = static_cast<const char*>(std::memchr(
            q, '\xEF', static_cast<std::size_t>(fin - q)))) != nullptr;
       ++q) {
    if (fin - q >= 3 && q[1] == '\xBF' && (q[2] == '\xBE' || q[2] == '\xBF')) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool examinar(std::string_view linea, Posicion* fin, Examen& x) {
  if (explorar(linea, fin, x.e) < kCampos) return false;
  // Fields whose separator comes after a NUL byte are not read.
  x.leidos = static_cast<std::size_t>(
      std::lower_bound(fin, fin + kCampos, x.e.nul) - fin);
  const std::string_view texto =
      linea.substr(0, x.leidos == 0 ? 0 : fin[x.leidos - 1] + 1);
  x.latin = x.e.alto && !utf8_valido(texto);
  x.tal_cual = !x.latin && x.leidos == kCampos && !x.e.control &&
               !(x.e.alto && hay_no_caracteres(texto));
  return true;
}

// ---- Rastreo --------------------------------------------------------------

void Rastreo::pieza(std::string_view p) {
  while (!p.empty() && separadores_ < kCampos) {
    const char* separador =
        static_cast<const char*>(std::memchr(p.data(), '|', p.size()));
    const std::size_t n = separador == nullptr
                              ? p.size()
                              : static_cast<std::size_t>(separador - p.data());
    if (!nul_) {
      const char* cero = static_cast<const char*>(std::memchr(p.data(), 0, n));
      if (cero != nullptr) {
        // A field read as a C string ends at a NUL byte, and so does the
        // record: this field and those after it are not read.
        nul_ = true;
        leidos_ = separadores_;
        fin_leidos_ = fin_ultimo_;
      } else {
        validar(p.data(), n);
        if (vigilar_[separadores_]) espacios(p.data(), n);
      }
    }
    posicion_ += n;
    if (separador == nullptr) return;
    if (!nul_) {
      // A character cut before a separator is not UTF-8.
      if (arrastre_.largo() > 0) {
        invalido_ = std::min(invalido_, inicio_arrastre_);
      }
      arrastre_.soltar();
      con_espacio_[separadores_] = estado_ == 3;
    }
    estado_ = 0;
    ++separadores_;
    ++posicion_;
    fin_ultimo_ = posicion_;
    p.remove_prefix(n + 1);
  }
}

// Checks the bytes as UTF-8 from where the last piece left off, carrying
// over the bytes of a character that a piece's end cuts.
void Rastreo::validar(const char* p, std::size_t n) {
  if (invalido_ != UINT64_MAX || n == 0) return;
  const std::uint64_t base = posicion_;
  std::size_t i = 0;
  if (arrastre_.largo() > 0) {
    switch (arrastre_.completar(std::string_view(p, n), i)) {
      case Arrastre::kEntero:
        arrastre_.soltar();
        break;
      case Arrastre::kCortado:
        return;
      case Arrastre::kRoto:
        invalido_ = inicio_arrastre_;
        return;
    }
  }
  const std::string_view resto(p + i, n - i);
  const std::size_t valido = utf8_prefijo_valido(resto);
  if (valido == resto.size()) return;
  const std::size_t cortado = resto.size() - valido;
  if (utf8_cortado(resto) == cortado) {
    arrastre_.guardar(resto.data() + resto.size(), cortado);
    inicio_arrastre_ = base + i + valido;
    return;
  }
  invalido_ = base + i + valido;
}

// Follows a code field's value for a space inside it: past the leading
// blanks (0), in the value (1), after a space (2), and found once a byte
// that is not a space follows that space (3); trailing spaces are not
// inside.
void Rastreo::espacios(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n && estado_ != 3; ++i) {
    const char c = p[i];
    if (estado_ == 0) {
      if (!es_blanco(c)) estado_ = 1;
    } else if (estado_ == 1) {
      if (c == ' ') estado_ = 2;
    } else if (c != ' ') {
      estado_ = 3;
    }
  }
}

}  // namespace conversor
