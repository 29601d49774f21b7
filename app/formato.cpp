#include "formato.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "nomina/text/utf8.h"
#include "simd.h"

namespace conversor {

namespace {

// ---- Fixed-size copies ----------------------------------------------------
//
// The writers copy short things with copies of a fixed size, which may read
// past what they copy (into the readable slack after every line, piece and
// scratch value) and write past it (into the writable slack after the room
// reserved in the output). Each size is named here and checked against the
// slack.

// A justified value is copied as kAnchoClave bytes; a shorter one is copied
// as kAnchoClave bytes from its start over the end of kAnchoClave '0's, so
// it may write kAnchoClave bytes past the justified ones.
constexpr std::size_t kCopiaClave = kAnchoClave;
// " </campo>" is copied as 16 bytes.
constexpr std::size_t kLargoCierre = 9;
constexpr std::size_t kCopiaCierre = 16;
constexpr char kCierreCampo[kCopiaCierre] = " </campo>";
// The start of an employee's element, each part copied as 16 bytes.
constexpr std::size_t kLargoAbre = 14;
constexpr std::size_t kCopiaAbre = 16;
constexpr char kAbreEmpleado[kCopiaAbre] = "<empleado id='";
constexpr char kAbreMovimiento[kCopiaAbre] = "' movimiento='";

static_assert(kCopiaValor <= kHolgura, "a value's copy stays in the slack");
static_assert(kApertura <= kHolgura, "an opening tag's copy stays in it");
static_assert(kCopiaCierre <= kHolgura, "a closing tag's copy stays in it");
static_assert(kCopiaAbre <= kHolgura, "an element's start stays in it");
static_assert(2 * kCopiaClave <= kHolgura, "a justified copy stays in it");

constexpr std::size_t nombre_mas_largo(const char* lista) {
  std::size_t mayor = 0, actual = 0;
  for (; *lista != '\0'; ++lista) {
    actual = *lista == '|' ? 0 : actual + 1;
    if (actual > mayor) mayor = actual;
  }
  return mayor;
}
static_assert(11 + nombre_mas_largo(kNombresCampos) + 3 <= kApertura,
              "every opening tag \"<campo id='NAME'> \" fits");

// Worst case of the bytes written for the start of an element beyond the
// movement's value, and for one field beyond its own value.
constexpr std::size_t kExtraCabeza = 2 * kLargoAbre + kAnchoClave + 2;
constexpr std::size_t kExtraCampo = kApertura + kAnchoClave + 1 + kLargoCierre;

bool es_continuacion(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Leading whitespace and trailing spaces removed, as token_c trims a field.
// Inlined: it runs for most fields of every line.
[[gnu::always_inline]] inline std::string_view recortar(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && es_blanco(t[i])) ++i;
  std::size_t n = t.size();
  while (n > i && t[n - 1] == ' ') --n;
  return t.substr(i, n - i);
}

// The description after a code, cut to kLargoDescripcion bytes. A cut that
// would fall inside a UTF-8 character moves back to that character's first
// byte, so that the document never holds half a character.
std::string_view cortar_descripcion(std::string_view d) {
  if (d.size() <= kLargoDescripcion) return d;
  std::size_t corte = kLargoDescripcion;
  if (es_continuacion(d[corte])) {
    for (std::size_t j = corte; j-- > corte - 3;) {
      if (static_cast<unsigned char>(d[j]) >= 0xC0) {
        corte = j;
        break;
      }
      if (!es_continuacion(d[j])) break;
    }
  }
  return d.substr(0, corte);
}

// Which fields of a line hold a value: bit j of word w stands for field
// 64 * w + j + 1 (0-based, so that the identifier, field 0, has no bit).
using Llenos = std::array<std::uint64_t, 2>;
static_assert(kCampos - 1 <= 128, "a bit per field but the identifier");

// Runs of consecutive fields (from the third on) written by the same rule,
// with their bits of Llenos.
struct Tramo {
  std::size_t desde, hasta;  // 0-based, hasta excluded
  Regla regla;
  Llenos mascara;
};

struct Tablas {
  std::array<Campo, kCampos> campos;
  std::array<Tramo, kCampos> tramos;
  std::size_t n_tramos = 0;
};

constexpr bool igual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The fields and runs, worked out from the list when the program is built.
// Name i is the text between the (i - 1)-th and the i-th '|' of the list,
// as token_c takes field i from a record (the names need no trimming).
constexpr Tablas preparar_tablas() {
  Tablas t{};
  t.campos[0].regla = Regla::kClave;
  constexpr std::string_view kAbre = "<campo id='";
  constexpr std::string_view kCierra = "'> ";
  const std::string_view lista = kNombresCampos;
  std::size_t desde = 0;
  for (std::size_t i = 0; i < kCampos; ++i) {
    const std::size_t hasta = lista.find('|', desde);
    const std::string_view nombre = lista.substr(desde, hasta - desde);
    desde = hasta + 1;
    if (i < 2) continue;  // the identifier and the movement are attributes
    Campo& c = t.campos[i];
    for (char x : kAbre) c.apertura[c.largo++] = x;
    for (char x : nombre) c.apertura[c.largo++] = x;
    for (char x : kCierra) c.apertura[c.largo++] = x;
    for (const char* codigo : kCamposCodigo) {
      if (igual(nombre, codigo)) c.regla = Regla::kCodigo;
    }
    if (igual(nombre.substr(0, 4), "TMB_")) c.regla = Regla::kClave;
  }
  for (std::size_t i = 2; i < kCampos; ++i) {
    if (t.n_tramos == 0 ||
        t.tramos[t.n_tramos - 1].regla != t.campos[i].regla) {
      t.tramos[t.n_tramos++] = {i, i, t.campos[i].regla, {}};
    }
    Tramo& tramo = t.tramos[t.n_tramos - 1];
    tramo.hasta = i + 1;
    tramo.mascara[(i - 1) / 64] |= std::uint64_t{1} << ((i - 1) % 64);
  }
  return t;
}

constexpr Tablas kTablas = preparar_tablas();
static_assert(kTablas.campos[15].regla == Regla::kCodigo &&
                  kTablas.campos[kCampos - 1].regla == Regla::kClave,
              "AREA is a code, TMB_10 justified");

// ---- The fast path's runs of fields ---------------------------------------

// The writer of a rule.
template <Regla R>
char* poner_regla(char* o, std::string_view valor) {
  if constexpr (R == Regla::kTal) {
    return poner_tal(o, valor);
  } else if constexpr (R == Regla::kCodigo) {
    return poner_codigo(o, valor);
  } else {
    return poner_clave(o, valor);
  }
}

// The same for a line where some field may need trimming. Every field's
// bytes are written and then kept only when its trimmed value is not
// empty, which keeps the loop free of hard-to-guess branches; the copies
// may run past what is kept, into the slack of both buffers. The loop walks
// the separators and the fields' tags with pointers of its own, so that
// nothing has to be read again after each store into the buffer.
char* campos_recortados(const Campo* campos, const char* base,
                        const Posicion* fin, const Tramo& t, char* o) {
  const Campo* c = campos + t.desde;
  const Posicion* f = fin + t.desde;
  const Posicion* const ultimo = fin + t.hasta;
  const char* a = base + f[-1] + 1;
  for (; f != ultimo; ++f, ++c) {
    const char* b = base + *f;
    const char* siguiente = b + 1;
    while (a < b && es_blanco(*a)) ++a;
    while (b > a && b[-1] == ' ') --b;
    std::size_t largo = static_cast<std::size_t>(b - a);
    std::memcpy(o, c->apertura.data(), kApertura);
    char* v = poner_tal(o + c->largo, std::string_view(a, largo));
    std::memcpy(v, kCierreCampo, kCopiaCierre);
    v += kLargoCierre;
    o = largo != 0 ? v : o;
    a = siguiente;
  }
  return o;
}

// The fields of a run of codes with descriptions or of justified values.
char* campos_con_regla(const Campo* campos, const char* base,
                       const Posicion* fin, const Tramo& t, char* o) {
  for (std::size_t i = t.desde; i < t.hasta; ++i) {
    std::string_view valor = recortar(
        std::string_view(base + fin[i - 1] + 1, fin[i] - fin[i - 1] - 1));
    if (valor.empty()) continue;
    const Campo& c = campos[i];
    std::memcpy(o, c.apertura.data(), kApertura);
    o += c.largo;
    o = t.regla == Regla::kCodigo ? poner_codigo(o, valor)
                                  : poner_clave(o, valor);
    std::memcpy(o, kCierreCampo, kCopiaCierre);
    o += kLargoCierre;
  }
  return o;
}

// Every run of a line where some field may need trimming.
char* campos_con_recorte(const char* base, const Posicion* fin, char* o) {
  const Campo* const c = kTablas.campos.data();
  for (std::size_t k = 0; k < kTablas.n_tramos; ++k) {
    const Tramo& tramo = kTablas.tramos[k];
    o = tramo.regla == Regla::kTal ? campos_recortados(c, base, fin, tramo, o)
                                   : campos_con_regla(c, base, fin, tramo, o);
  }
  return o;
}

// The fast path, once per instruction set.
namespace comun {
#if defined(NOMINA_SIMD)
#define NOMINA_ANCHO 16
#else
#define NOMINA_ANCHO 0
#endif
#include "directo_simd.h"
#undef NOMINA_ANCHO
}  // namespace comun

#if defined(NOMINA_AVX2)
NOMINA_AVX2_EMPIEZA
namespace avx2 {
#define NOMINA_ANCHO 32
#include "directo_simd.h"
#undef NOMINA_ANCHO
}  // namespace avx2
NOMINA_AVX2_TERMINA
#endif

}  // namespace

const std::array<Campo, kCampos>& campos() { return kTablas.campos; }

std::array<bool, kCampos> campos_con_codigo() {
  std::array<bool, kCampos> r{};
  for (std::size_t i = 0; i < kCampos; ++i) {
    r[i] = campos()[i].regla == Regla::kCodigo;
  }
  return r;
}

std::array<bool, kCampos> espacios_en_codigos(std::string_view linea,
                                              const Posicion* fin) {
  std::array<bool, kCampos> r{};
  for (std::size_t i = 1; i < kCampos; ++i) {
    if (campos()[i].regla != Regla::kCodigo) continue;
    r[i] = recortar(linea.substr(fin[i - 1] + 1, fin[i] - fin[i - 1] - 1))
               .find(' ') != std::string_view::npos;
  }
  return r;
}

// ---- The rules' writers ---------------------------------------------------

// A value of up to kCopiaValor bytes is copied as kCopiaValor bytes: one
// copy of a size known here, instead of a call.
char* poner_tal(char* o, std::string_view valor) {
  if (valor.size() <= kCopiaValor) {
    std::memcpy(o, valor.data(), kCopiaValor);
  } else {
    std::memcpy(o, valor.data(), valor.size());
  }
  return o + valor.size();
}

// Right-justified to kAnchoClave bytes with '0': a shorter value is padded
// on the left, a longer one keeps its last bytes, and the bytes of a
// character whose start that cut leaves out are padded too (at most three,
// in UTF-8).
char* poner_clave(char* o, std::string_view valor) {
  static constexpr char kCeros[] = "00000000";
  static_assert(sizeof kCeros - 1 == kAnchoClave, "one '0' per byte");
  if (valor.size() >= kAnchoClave) {
    std::memcpy(o, valor.data() + valor.size() - kAnchoClave, kCopiaClave);
    for (std::size_t i = 0; i < 3 && es_continuacion(o[i]); ++i) o[i] = '0';
  } else {
    std::memcpy(o, kCeros, kAnchoClave);
    std::memcpy(o + kAnchoClave - valor.size(), valor.data(), kCopiaClave);
  }
  return o + kAnchoClave;
}

namespace {

// The first space of a value, or its size when it has none. Among the
// kCopiaValor readable bytes after a short value's start, its spaces are
// found at once (SSE2 where there is SIMD), without a branch that depends
// on where they are.
std::size_t primer_espacio(std::string_view valor) {
#if defined(NOMINA_SIMD)
  static_assert(kCopiaValor == 32, "two vectors of sixteen bytes");
  if (valor.size() <= kCopiaValor) {
    const auto* p = reinterpret_cast<const __m128i*>(valor.data());
    const __m128i espacio = _mm_set1_epi8(' ');
    const std::uint64_t bits =
        static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p), espacio))) |
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + 1), espacio))))
            << 16;
    // A bit past the value stands for its end.
    return static_cast<std::size_t>(
        __builtin_ctzll(bits | std::uint64_t{1} << valor.size()));
  }
#endif
  return std::min(valor.find(' '), valor.size());
}

}  // namespace

// A value with a space: the code before the first one justified, a space,
// and the description after it cut; a value without one, as it is.
char* poner_codigo(char* o, std::string_view valor) {
  const std::size_t espacio = primer_espacio(valor);
  if (espacio == valor.size()) return poner_tal(o, valor);
  o = poner_clave(o, valor.substr(0, espacio));
  *o++ = ' ';
  return poner_tal(o, cortar_descripcion(valor.substr(espacio + 1)));
}

void poner_xml(Salida& salida, std::string_view valor, bool en_atributo) {
  std::size_t desde = 0;
  for (std::size_t i = 0; i < valor.size(); ++i) {
    std::string_view entidad;
    switch (valor[i]) {
      case '&':
        entidad = "&amp;";
        break;
      case '<':
        entidad = "&lt;";
        break;
      case '>':
        entidad = "&gt;";
        break;
      case '\'':
        if (en_atributo) entidad = "&apos;";
        break;
      default:
        break;
    }
    if (entidad.empty()) continue;
    salida.poner(valor.substr(desde, i - desde));
    salida.poner(entidad);
    desde = i + 1;
  }
  salida.poner(valor.substr(desde));
}

// ---- The fast path --------------------------------------------------------

bool escribir_directo(Salida& salida, std::string_view linea,
                      const Posicion* fin, bool recorte) {
#if defined(NOMINA_AVX2)
  if (con_avx2()) return avx2::escribir_directo(salida, linea, fin, recorte);
#endif
  return comun::escribir_directo(salida, linea, fin, recorte);
}

// ---- Normalizador ---------------------------------------------------------

void Normalizador::empezar(bool latin) {
  latin_ = latin;
  al_inicio_ = true;
  arrastre_.soltar();
  sustituidos_ = 0;
}

// A well-formed character of `n` bytes, but U+FFFE and U+FFFF, which are
// not characters.
char* Normalizador::caracter(const unsigned char* p, std::size_t n, char* o) {
  if (n == 3 && p[0] == 0xEF && p[1] == 0xBF && (p[2] & 0xFE) == 0xBE) {
    return sustituir(o);
  }
  std::memcpy(o, p, n);
  return o + n;
}

// Writes U+FFFD at `o`, counting it.
char* Normalizador::sustituir(char* o) {
  ++sustituidos_;
  std::memcpy(o, kSustituto, 3);
  return o + 3;
}

// Completes the character the last piece's end cut with the first bytes of
// `texto`; `i` is how many it took. False while it is still cut (the whole
// piece was taken).
bool Normalizador::completar(std::string_view texto, std::size_t& i, char*& o) {
  switch (arrastre_.completar(texto, i)) {
    case Arrastre::kEntero:
      o = caracter(arrastre_.bytes(), arrastre_.largo(), o);
      break;
    case Arrastre::kCortado:
      return false;
    case Arrastre::kRoto:
      for (std::size_t k = 0; k < arrastre_.largo(); ++k) o = sustituir(o);
      break;
  }
  al_inicio_ = false;
  arrastre_.soltar();
  return true;
}

// A byte that is not one of the usual ones: a separator, a blank, a
// control character, or the start of a character that is not ASCII (read
// as ISO-8859-15, or as UTF-8 from `texto` at `i` - 1). Returns false when a
// UTF-8 character runs past the piece's end, held for the next one.
bool Normalizador::inusual(std::string_view texto, std::size_t& i, char*& o) {
  const auto b = static_cast<unsigned char>(texto[i - 1]);
  if (b == '|') {
    *o++ = '|';
    al_inicio_ = true;
  } else if (b == ' ' || b == '\t' || b == '\n' || b == '\r') {
    *o++ = static_cast<char>(b);
  } else if (b == '\v' || b == '\f') {
    // Left at a field's start for the trimming, which removes it.
    if (al_inicio_) {
      *o++ = static_cast<char>(b);
    } else {
      o = sustituir(o);
    }
  } else if (b < 0x80) {
    o = sustituir(o);  // another control character
    al_inicio_ = false;
  } else if (latin_) {
    o += utf8_codificar(caracter_iso8859_15(b), o);
    al_inicio_ = false;
  } else {
    al_inicio_ = false;
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const std::size_t largo = utf8_caracter(texto, i - 1, nullptr);
    if (largo > 0) {
      o = caracter(p + i - 1, largo, o);
      i += largo - 1;
    } else if (utf8_cortado(texto.substr(i - 1)) == texto.size() - i + 1) {
      arrastre_.guardar(texto.data() + texto.size(), texto.size() - i + 1);
      return false;
    } else {
      o = sustituir(o);  // a byte that is not UTF-8
    }
  }
  return true;
}

std::size_t Normalizador::pieza(std::string_view texto, char* destino) {
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  const std::size_t n = texto.size();
  char* o = destino;
  std::size_t i = 0;
  if (arrastre_.largo() > 0 && !completar(texto, i, o)) return 0;
  while (i < n) {
    if (p[i] > ' ' && p[i] < 0x80 && p[i] != '|') {
      // The usual bytes, a run at a time.
      std::size_t j = i + 1;
      while (j < n && p[j] > ' ' && p[j] < 0x80 && p[j] != '|') ++j;
      std::memcpy(o, p + i, j - i);
      o += j - i;
      i = j;
      al_inicio_ = false;
    } else if (!inusual(texto, ++i, o)) {
      break;
    }
  }
  return static_cast<std::size_t>(o - destino);
}

std::size_t Normalizador::terminar(char* destino) {
  char* o = destino;
  for (std::size_t k = 0; k < arrastre_.largo(); ++k) o = sustituir(o);
  arrastre_.soltar();
  return static_cast<std::size_t>(o - destino);
}

// ---- EscritorPiezas -------------------------------------------------------

void EscritorPiezas::empezar(const std::array<bool, kCampos>& con_espacio) {
  campos_ = campos().data();
  con_espacio_ = con_espacio;
  campo_ = 0;
  empezado_ = abierto_ = hay_valor_ = en_descripcion_ = false;
  espacios_ = 0;
  largo_cola_ = largo_cabeza_ = 0;
  salida_.poner(kAbreEmpleado, kLargoAbre);
}

void EscritorPiezas::pieza(std::string_view p) {
  while (!p.empty() && campo_ < kCampos) {
    const char* separador =
        static_cast<const char*>(std::memchr(p.data(), '|', p.size()));
    const std::size_t n = separador == nullptr
                              ? p.size()
                              : static_cast<std::size_t>(separador - p.data());
    valor(p.data(), n);
    if (separador == nullptr) return;
    cerrar_campo();
    p.remove_prefix(n + 1);
  }
}

void EscritorPiezas::terminar() {
  // A text cut short still closes what it opened.
  while (campo_ < kCampos) cerrar_campo();
  salida_.poner("</empleado>\n");
}

// Bytes of the current field, trimmed as they come: the leading blanks are
// dropped, and spaces are held back until a byte that is not one shows
// that they are not trailing.
void EscritorPiezas::valor(const char* p, std::size_t n) {
  if (!empezado_) {
    while (n > 0 && es_blanco(*p)) ++p, --n;
    if (n == 0) return;
    empezado_ = true;
  }
  std::size_t m = n;
  while (m > 0 && p[m - 1] == ' ') --m;
  if (m == 0) {
    espacios_ += n;
    return;
  }
  soltar_espacios();
  entregar(p, m);
  espacios_ = n - m;
}

void EscritorPiezas::soltar_espacios() {
  static constexpr char kEspacios[] = "                ";
  constexpr std::size_t kTanda = sizeof kEspacios - 1;
  while (espacios_ > 0) {
    const std::size_t k =
        static_cast<std::size_t>(std::min<std::uint64_t>(espacios_, kTanda));
    entregar(kEspacios, k);
    espacios_ -= k;
  }
}

// Keeps the last `tope` bytes of what was kept and `p`.
void EscritorPiezas::al_final(char* guardado, std::size_t& largo,
                              std::size_t tope, const char* p, std::size_t n) {
  if (n >= tope) {
    std::memcpy(guardado, p + n - tope, tope);
    largo = tope;
    return;
  }
  const std::size_t quedan = std::min(largo, tope - n);
  std::memmove(guardado, guardado + largo - quedan, quedan);
  std::memcpy(guardado + quedan, p, n);
  largo = quedan + n;
}

// Bytes of the current field's trimmed value, in order.
void EscritorPiezas::entregar(const char* p, std::size_t n) {
  hay_valor_ = true;
  if (campo_ == 1) {
    poner_xml(salida_, std::string_view(p, n), true);
    return;
  }
  const Regla regla = campo_ == 0 ? Regla::kClave : campos_[campo_].regla;
  if (regla == Regla::kTal ||
      (regla == Regla::kCodigo && !con_espacio_[campo_])) {
    if (!abierto_) {
      salida_.poner(campos_[campo_].apertura.data(), campos_[campo_].largo);
      abierto_ = true;
    }
    poner_xml(salida_, std::string_view(p, n), false);
    return;
  }
  if (regla == Regla::kCodigo && !en_descripcion_) {
    const char* espacio = static_cast<const char*>(std::memchr(p, ' ', n));
    if (espacio == nullptr) {
      al_final(cola_, largo_cola_, kAnchoClave, p, n);
      return;
    }
    const std::size_t antes = static_cast<std::size_t>(espacio - p);
    al_final(cola_, largo_cola_, kAnchoClave, p, antes);
    en_descripcion_ = true;
    p += antes + 1;
    n -= antes + 1;
  }
  if (en_descripcion_) {
    const std::size_t k = std::min(n, kLargoDescripcion + 1 - largo_cabeza_);
    std::memcpy(cabeza_ + largo_cabeza_, p, k);
    largo_cabeza_ += k;
  } else {
    al_final(cola_, largo_cola_, kAnchoClave, p, n);
  }
}

// Ends the current field: a kept value goes through its rule's writer into
// scratch and from there, escaped, into the document.
void EscritorPiezas::cerrar_campo() {
  espacios_ = 0;  // trailing
  const std::string_view cola(cola_, largo_cola_);
  if (campo_ == 0) {
    char* fin = poner_clave(escrito_, cola);
    poner_xml(
        salida_,
        std::string_view(escrito_, static_cast<std::size_t>(fin - escrito_)),
        true);
    salida_.poner(kAbreMovimiento, kLargoAbre);
  } else if (campo_ == 1) {
    salida_.poner("'>");
  } else if (abierto_) {
    salida_.poner(kCierreCampo, kLargoCierre);
  } else if (hay_valor_) {
    char* fin;
    if (en_descripcion_) {
      // The code's last bytes, a space and the description's first: what
      // the rule keeps of the whole value, so its writer gives the same.
      std::memcpy(valor_, cola_, largo_cola_);
      valor_[largo_cola_] = ' ';
      std::memcpy(valor_ + largo_cola_ + 1, cabeza_, largo_cabeza_);
      fin = poner_codigo(
          escrito_, std::string_view(valor_, largo_cola_ + 1 + largo_cabeza_));
    } else {
      fin = poner_clave(escrito_, cola);
    }
    salida_.poner(campos_[campo_].apertura.data(), campos_[campo_].largo);
    poner_xml(
        salida_,
        std::string_view(escrito_, static_cast<std::size_t>(fin - escrito_)),
        false);
    salida_.poner(kCierreCampo, kLargoCierre);
  }
  ++campo_;
  empezado_ = abierto_ = hay_valor_ = en_descripcion_ = false;
  largo_cola_ = largo_cabeza_ = 0;
}

}  // namespace conversor
