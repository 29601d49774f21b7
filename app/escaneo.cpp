#include "escaneo.h"

#include <algorithm>
#include <cstring>

#include "nomina/text/utf8.h"
#include "simd.h"

namespace conversor {

namespace {

// What the byte loop looks at in each byte; with SIMD, what the bytes of a
// line that holds a byte to escape or a control byte are looked at again
// with, to tell which and to find its first NUL byte.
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

#if defined(NOMINA_SIMD)
// For each byte of a 64-bit mask (g, from the lowest) and each value of
// it: the positions in the mask of its set bits, in order, one per byte
// (the rest 0); and for each value, how many they are.
struct Bits {
  std::array<std::array<std::array<std::uint8_t, 8>, 256>, 8> posiciones;
  std::array<std::uint8_t, 256> cuantos;
};
constexpr Bits kBits = [] {
  Bits t{};
  for (int g = 0; g < 8; ++g) {
    for (int b = 0; b < 256; ++b) {
      int n = 0;
      for (int i = 0; i < 8; ++i) {
        if (b & (1 << i)) {
          t.posiciones[g][b][n++] = static_cast<std::uint8_t>(8 * g + i);
        }
      }
      t.cuantos[b] = static_cast<std::uint8_t>(n);
    }
  }
  return t;
}();
// A block begun with kCampos - 1 separators found stores its last eight
// entries after at most 56 more.
static_assert(kEscaneo >= kCampos - 1 + 56 + 8, "the scratch holds a block");

// The first `n` bytes of a line in which the SIMD scan saw a byte to escape
// or a control byte, looked at again one at a time to tell which, and to
// find its first NUL byte.
void reexaminar(const char* p, std::size_t n, Exploracion& e) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t marca = kMarcas[static_cast<unsigned char>(p[i])];
    if (marca & kEscapar) e.escapar = true;
    if (marca & kControl) e.control = true;
    if ((marca & kNul) && i < e.nul) e.nul = i;
  }
}

namespace sse2 {
#define NOMINA_ANCHO 16
#include "escaneo_simd.h"
#undef NOMINA_ANCHO
}  // namespace sse2

#if defined(NOMINA_AVX2)
NOMINA_AVX2_EMPIEZA
namespace avx2 {
#define NOMINA_ANCHO 32
#include "escaneo_simd.h"
#undef NOMINA_ANCHO
}  // namespace avx2
NOMINA_AVX2_TERMINA
#endif
#endif

}  // namespace

std::size_t explorar(std::string_view linea, Posicion* fin, Exploracion& e) {
#if defined(NOMINA_AVX2)
  if (con_avx2()) return avx2::explorar(linea, fin, e);
#endif
#if defined(NOMINA_SIMD)
  return sse2::explorar(linea, fin, e);
#else
  const char* p = linea.data();
  const std::size_t tam = linea.size();
  std::size_t n = 0;
  e = Exploracion{tam, false, false, false, false};
  // The byte loop counts every line as one that may need trimming.
  e.recorte = true;
  for (std::size_t k = 0; k < tam && n < kCampos; ++k) {
    const std::uint8_t marca = kMarcas[static_cast<unsigned char>(p[k])];
    if (marca == 0) continue;
    if (marca & kSeparador) fin[n++] = static_cast<Posicion>(k);
    if (marca & kEscapar) e.escapar = true;
    if (marca & kControl) e.control = true;
    if (marca & kAlto) e.alto = true;
    if ((marca & kNul) && e.nul == tam) e.nul = k;
  }
  return std::min(n, kCampos);
#endif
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
  x.leidos = x.e.nul == linea.size()
                 ? kCampos
                 : static_cast<std::size_t>(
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
