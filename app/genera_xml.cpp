#include "genera_xml.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

// SSE2 (every x86-64) scans sixteen bytes at a time; elsewhere, or built
// with NOMINA_SIN_SIMD, a byte loop gives the same results.
#if defined(__SSE2__) && !defined(NOMINA_SIN_SIMD)
#define NOMINA_SIMD 1
#include <emmintrin.h>
#endif

#include "nomina/text/cadenas.h"
#include "nomina/text/utf8.h"

namespace {

// The names of the extract's fields, in field order, held in the record
// format itself: name i is token_c(kNombresCampos, '|', i), exactly as field i
// is taken from a record.
constexpr char kNombresCampos[] =
    "ID_EMPLEADO|MOVIMIENTO|"
    "APELLIDO_PATERNO|APELLIDO_MATERNO|NOMBRE|SEXO|RFC|CURP|SEGURIDAD_SOCIAL|"
    "FECHA_IR|BAJA|FECHA_BAJA|CAUSA_BAJA|TIPO_CONTRATO|VEN_CONTRATO|"
    "AREA|DEPTO|SUBDEPTO|PUESTO|PLAZA|CLASIFICADOR|DHQ_TRABAJA|TURNO|"
    "SUELDO_ACTUAL|SUELDO_ACTUAL_FMOD|SUELDO_ANTERIOR|"
    "SCOMPLE_01|SCOMPLE_01_FMOD|SCOMPLE_02|SCOMPLE_02_FMOD|SCOMPLE_03|"
    "SCOMPLE_03_FMOD|SCOMPLE_04|SCOMPLE_04_FMOD|SCOMPLE_05|SCOMPLE_05_FMOD|"
    "FORMA_PAGO|ID_BANCO|CUENTA_BANCO|ZONA_ECONOMICA|CUENTA_POLIZA|SINDICATO|"
    "DIRECCION|COLONIA|MUNICIPIO|CIUDAD|CPOSTAL|TELEFONOS|CORREOS|"
    "KIOSCO_USUARIO|KIOSCO_PASSWORD|KIOSCO_BANDERAS|KIOSCO_PARAMETROS|"
    "DCA_01|DCA_02|DCA_03|DCA_04|DCA_05|DCA_06|DCA_07|DCA_08|DCA_09|DCA_10|"
    "DCA_11|DCA_12|DCA_13|DCA_14|DCA_15|DCA_16|DCA_17|DCA_18|DCA_19|DCA_20|"
    "DCA_21|DCA_22|DCA_23|DCA_24|DCA_25|DCA_26|DCA_27|DCA_28|DCA_29|DCA_30|"
    "DCN_01|DCN_02|DCN_03|DCN_04|DCN_05|DCN_06|DCN_07|DCN_08|DCN_09|DCN_10|"
    "DCN_11|DCN_12|DCN_13|DCN_14|DCN_15|DCN_16|DCN_17|DCN_18|DCN_19|DCN_20|"
    "DCF_01|DCF_02|DCF_03|DCF_04|DCF_05|DCF_06|DCF_07|DCF_08|DCF_09|DCF_10|"
    "TMB_01|TMB_02|TMB_03|TMB_04|TMB_05|TMB_06|TMB_07|TMB_08|TMB_09|TMB_10|";

constexpr int kCampos = 123;

constexpr int contar_separadores(const char* texto) {
  int n = 0;
  for (; *texto != '\0'; ++texto) n += *texto == '|';
  return n;
}
static_assert(contar_separadores(kNombresCampos) == kCampos,
              "one name per field of the record");

// Fields that carry a code and a description separated by the first space.
constexpr const char* kCamposCodigo[] = {"AREA", "DEPTO", "SUBDEPTO", "PUESTO"};
constexpr size_t kAnchoClave = 8;          // identifier, codes, TMB_ values
constexpr size_t kLargoDescripcion = 150;  // bytes kept after the code

constexpr char kCabecera[] =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<contenido>\n"
    "<usuario> USUARIO </usuario>\n"
    "<password> PASSWORD </password>\n"
    "<empresa numero='000'>\n";
constexpr char kPie[] = "</empresa>\n</contenido>\n";

constexpr char kSinOrigen[] = "ERROR: No existe el archivo de origen.";
constexpr char kSinDestino[] = "ERROR: No fue posible crear archivo de salida ";
constexpr char kFallaLectura[] =
    "ERROR: No fue posible leer completo el archivo de origen; el documento "
    "de salida qued\xC3\xB3 incompleto.";
constexpr char kFallaEscritura[] =
    "ERROR: No fue posible escribir completo el archivo de salida; el "
    "documento qued\xC3\xB3 incompleto.";
constexpr char kAvisoUtf8[] =
    "AVISO: El archivo de origen no parece estar codificado en UTF-8; "
    "convi\xC3\xA9rtalo a UTF-8 y genere de nuevo el documento.";

constexpr size_t kBloqueLectura = size_t{1} << 20;
constexpr size_t kBufferSalida = size_t{1} << 20;
// Bytes after the end of the data in both buffers that short fixed-size
// copies may read or write.
constexpr size_t kHolgura = 64;

constexpr size_t nombre_mas_largo(const char* lista) {
  size_t mayor = 0, actual = 0;
  for (; *lista != '\0'; ++lista) {
    actual = *lista == '|' ? 0 : actual + 1;
    if (actual > mayor) mayor = actual;
  }
  return mayor;
}
// Room for the longest opening tag "<campo id='NAME'> ".
constexpr size_t kApertura = 32;
static_assert(11 + nombre_mas_largo(kNombresCampos) + 3 <= kApertura,
              "every opening tag fits");

void decir(std::FILE* flujo, const char* linea) {
  std::fputs(linea, flujo);
  std::fputc('\n', flujo);
  std::fflush(flujo);
}

#if !defined(NOMINA_SIMD)
// Bytes that the record scan must look at: the separator, NUL (a field read
// as a C string ends there) and the characters that XML escapes.
enum Marca : uint8_t { kNormal = 0, kSeparador, kNul, kEspecial };
constexpr std::array<uint8_t, 256> kMarcas = [] {
  std::array<uint8_t, 256> m{};
  m[static_cast<unsigned char>('|')] = kSeparador;
  m[0] = kNul;
  for (char c : {'&', '<', '>', '\''})
    m[static_cast<unsigned char>(c)] = kEspecial;
  return m;
}();
#endif

// Space, tab, line feed, vertical tab, form feed or carriage return.
bool es_blanco(char c) {
  return (c == ' ') | (static_cast<unsigned char>(c - '\t') <= '\r' - '\t');
}

// Leading whitespace and trailing spaces removed, as token_c trims a field.
std::string_view recortar(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && es_blanco(t[i])) ++i;
  size_t n = t.size();
  while (n > i && t[n - 1] == ' ') --n;
  return t.substr(i, n - i);
}

bool es_continuacion(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The description after a code, cut to kLargoDescripcion bytes. A cut that
// would fall inside a UTF-8 character moves back to that character's first
// byte, so that the document never holds half a character.
std::string_view cortar_descripcion(std::string_view d) {
  if (d.size() <= kLargoDescripcion) return d;
  size_t corte = kLargoDescripcion;
  if (es_continuacion(d[corte])) {
    for (size_t j = corte; j-- > corte - 3;) {
      if (static_cast<unsigned char>(d[j]) >= 0xC0) {
        corte = j;
        break;
      }
      if (!es_continuacion(d[j])) break;
    }
  }
  return d.substr(0, corte);
}

#if defined(NOMINA_SIMD)
// Number of set bits, without a loop (the portable popcount).
size_t bits_en(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<size_t>((x * 0x0101010101010101ULL) >> 56);
}
#endif

// Finds the positions of the first kCampos separators of `linea` and
// returns how many it found (kCampos at most); `fin` has room for
// kCampos + 64 entries, the ones past the count being scratch. Also notes the
// position of the first NUL byte when one comes before the last of those
// separators, whether any byte that XML escapes may be among the fields, and
// whether some field may need trimming: a byte up to the space after a
// separator or at the start, or one before a separator (which takes in
// whitespace after a separator or at the start and a space before a
// separator, the bytes trimmed, and a few control bytes that are not, so that
// one comparison does). The bytes are taken 64 at a time as bit masks; the
// last block may read into the kHolgura bytes after the line, which its mask
// leaves out. The byte loop counts every line as one that needs trimming.
size_t buscar_separadores(std::string_view linea, size_t* fin, size_t& nul,
                          bool& especial, bool& recorte) {
  const char* p = linea.data();
  size_t n = 0;
#if defined(NOMINA_SIMD)
  const __m128i separador = _mm_set1_epi8('|');
  const __m128i cero = _mm_setzero_si128();
  // '&' and '\'' differ only in the lowest bit, '<' and '>' only in the
  // second: with that bit set, one comparison finds each pair.
  const __m128i uno = _mm_set1_epi8(1);
  const __m128i dos = _mm_set1_epi8(2);
  const __m128i amp_apostrofo = _mm_set1_epi8('\'');
  const __m128i menor_mayor = _mm_set1_epi8('>');
  auto mascara = [](__m128i x) {
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x)));
  };
  const __m128i espacio = _mm_set1_epi8(' ');
  uint64_t antes_separador = 1;  // the line's start counts as one
  uint64_t antes_blanco = 0;
  for (size_t k = 0; k < linea.size() && n < kCampos; k += 64) {
    // `raros` holds the bytes to escape and the NUL bytes together; both are
    // rare, and only a block that has some looks for the NUL bytes alone.
    uint64_t separadores = 0, raros = 0, blancos = 0;
    for (int j = 0; j < 4; ++j) {
      __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 16 * j));
      __m128i r = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, uno), amp_apostrofo),
                       _mm_cmpeq_epi8(_mm_or_si128(v, dos), menor_mayor)),
          _mm_cmpeq_epi8(v, cero));
      __m128i b = _mm_cmpeq_epi8(_mm_min_epu8(v, espacio), v);  // up to ' '
      separadores |= mascara(_mm_cmpeq_epi8(v, separador)) << (16 * j);
      raros |= mascara(r) << (16 * j);
      blancos |= mascara(b) << (16 * j);
    }
    const uint64_t dentro = linea.size() - k < 64
                                ? (uint64_t{1} << (linea.size() - k)) - 1
                                : ~uint64_t{0};
    separadores &= dentro;
    raros &= dentro;
    blancos &= dentro;
    if (raros != 0) {
      uint64_t ceros = 0;
      for (int j = 0; j < 4; ++j) {
        __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 16 * j));
        ceros |= mascara(_mm_cmpeq_epi8(v, cero)) << (16 * j);
      }
      ceros &= dentro;
      if ((raros & ~ceros) != 0) especial = true;
      if (ceros != 0 && nul == linea.size()) {
        nul = k + static_cast<size_t>(__builtin_ctzll(ceros));
      }
    }
    uint64_t inicios = (separadores << 1) | antes_separador;
    uint64_t finales = (blancos << 1) | antes_blanco;
    if (((inicios & blancos) | (finales & separadores)) != 0) recorte = true;
    antes_separador = separadores >> 63;
    antes_blanco = blancos >> 63;
    // Positions of the set bits, four at a time without tests inside a
    // group: the top bit keeps __builtin_ctzll defined once the mask is
    // spent, and the entries past the count are scratch (at most 3 past it,
    // within the 64 spare entries).
    size_t cuenta = bits_en(separadores);
    size_t* d = fin + n;
    constexpr uint64_t kTope = uint64_t{1} << 63;
    for (size_t j = 0; j < cuenta; j += 4) {
      for (size_t u = 0; u < 4; ++u) {
        d[j + u] =
            k + static_cast<size_t>(__builtin_ctzll(separadores | kTope));
        separadores &= separadores - 1;
      }
    }
    n += cuenta;
  }
#else
  recorte = true;
  for (size_t k = 0; k < linea.size() && n < kCampos; ++k) {
    uint8_t marca = kMarcas[static_cast<unsigned char>(p[k])];
    if (marca == kNormal) continue;
    if (marca == kSeparador) {
      fin[n++] = k;
    } else if (marca == kNul) {
      if (nul == linea.size()) nul = k;
    } else {
      especial = true;
    }
  }
#endif
  return n < kCampos ? n : kCampos;
}

// A ring of kBloques buffers that one thread fills and hands over, in order,
// to another that uses each one and gives it back; the buffers' contents
// travel with the counts, under the mutex. Each buffer has kHolgura bytes
// of slack after its `tamano` bytes.
class Anillo {
 public:
  static constexpr size_t kBloques = 3;

  explicit Anillo(size_t tamano) {
    for (auto& b : bloques_) b.reset(new char[tamano + kHolgura]());
  }

  // Filling side: the buffer to fill next, once the other side has given it
  // back; nullptr when the other side has given up (cancelar()).
  char* libre() {
    std::unique_lock<std::mutex> cerrojo(mutex_);
    hay_libres_.wait(cerrojo, [this] {
      return entregados_ - devueltos_ < kBloques || cancelado_;
    });
    return cancelado_ ? nullptr : bloques_[entregados_ % kBloques].get();
  }
  // Filling side: hands over the first `n` bytes of the buffer from libre().
  void entregar(size_t n) {
    avisar(hay_entregados_, [&] {
      largos_[entregados_ % kBloques] = n;
      ++entregados_;
    });
  }
  // Filling side: no more buffers will come.
  void terminar() {
    avisar(hay_entregados_, [this] { terminado_ = true; });
  }

  // Using side: the oldest buffer handed over and not given back, waiting
  // for one; false once the filling side has finished and every buffer was
  // given back.
  bool entregado(const char*& p, size_t& n) {
    std::unique_lock<std::mutex> cerrojo(mutex_);
    hay_entregados_.wait(
        cerrojo, [this] { return devueltos_ < entregados_ || terminado_; });
    if (devueltos_ == entregados_) return false;
    p = bloques_[devueltos_ % kBloques].get();
    n = largos_[devueltos_ % kBloques];
    return true;
  }
  // Using side: gives back the buffer from entregado().
  void devolver() {
    avisar(hay_libres_, [this] { ++devueltos_; });
  }
  // Using side: wants no more buffers.
  void cancelar() {
    avisar(hay_libres_, [this] { cancelado_ = true; });
  }

 private:
  // Changes the shared state under the mutex, then wakes the other side,
  // waiting on `espera`.
  template <typename Cambio>
  void avisar(std::condition_variable& espera, Cambio cambio) {
    {
      std::lock_guard<std::mutex> cerrojo(mutex_);
      cambio();
    }
    espera.notify_one();
  }

  std::array<std::unique_ptr<char[]>, kBloques> bloques_;
  std::mutex mutex_;
  std::condition_variable hay_entregados_, hay_libres_;
  std::array<size_t, kBloques> largos_{};
  size_t entregados_ = 0;  // buffers handed over so far
  size_t devueltos_ = 0;   // of those, buffers given back
  bool terminado_ = false;
  bool cancelado_ = false;
};

// The document, written through the buffers of a ring: while a second
// thread writes one to the file, the conversion fills the next, so that
// building the document and copying it into the file overlap. The first
// failed write is remembered; later output is dropped. Should the thread not
// start, each buffer is written on the spot instead.
class Salida {
 public:
  explicit Salida(std::FILE* archivo)
      : archivo_(archivo), anillo_(kBufferSalida), datos_(anillo_.libre()) {
    try {
      escritor_ = std::thread([this] { escribir_entregados(); });
    } catch (const std::system_error&) {
      // No second thread: vaciar() writes each buffer itself.
    }
  }
  Salida(const Salida&) = delete;
  Salida& operator=(const Salida&) = delete;
  ~Salida() { esperar_escritor(); }

  void poner(const char* p, size_t n) {
    if (n <= kBufferSalida - usado_) {
      std::memcpy(datos_ + usado_, p, n);
      usado_ += n;
    } else {
      poner_largo(p, n);
    }
  }
  void poner(std::string_view t) { poner(t.data(), t.size()); }
  template <size_t N>
  void poner(const char (&literal)[N]) {
    poner(literal, N - 1);
  }

  // Room for `n` bytes, followed by kHolgura more that may be scribbled on,
  // written directly and handed back with confirmar(); nullptr when `n` is
  // larger than the buffer.
  char* reservar(size_t n) {
    if (n > kBufferSalida) return nullptr;
    if (n > kBufferSalida - usado_) vaciar();
    return datos_ + usado_;
  }
  void confirmar(const char* fin) {
    usado_ = static_cast<size_t>(fin - datos_);
  }

  // True once a write has failed; with the second thread, a failure shows
  // here a buffer or two after the data that met it.
  bool fallo() const { return fallo_.load(std::memory_order_relaxed); }

  // Writes what is buffered, waits for every write and closes the file;
  // false when any write or the close failed.
  bool cerrar() {
    vaciar();
    esperar_escritor();
    if (std::fclose(archivo_) != 0) fallo_ = true;
    archivo_ = nullptr;
    return !fallo();
  }

 private:
  void escribir(const char* p, size_t n) {
    if (!fallo() && n > 0 && std::fwrite(p, 1, n, archivo_) != n) fallo_ = true;
  }

  // Hands the buffer being filled over to the writer and goes on with the
  // next one, once it has been written.
  void vaciar() {
    if (!escritor_.joinable()) {
      escribir(datos_, usado_);
    } else if (usado_ > 0 && !fallo()) {
      anillo_.entregar(usado_);
      datos_ = anillo_.libre();
    }
    usado_ = 0;
  }

  // The writer thread: writes the buffers in the order handed over.
  void escribir_entregados() {
    const char* p;
    size_t n;
    while (anillo_.entregado(p, n)) {
      escribir(p, n);
      anillo_.devolver();
    }
  }

  // Lets the writer finish what was handed over and waits for it.
  void esperar_escritor() {
    if (!escritor_.joinable()) return;
    anillo_.terminar();
    escritor_.join();
  }

  // Copies a piece too long for the room left, a buffer at a time.
  void poner_largo(const char* p, size_t n) {
    while (n > 0) {
      if (usado_ == kBufferSalida) vaciar();
      size_t cabe = std::min(n, kBufferSalida - usado_);
      std::memcpy(datos_ + usado_, p, cabe);
      usado_ += cabe;
      p += cabe;
      n -= cabe;
    }
  }

  std::FILE* archivo_;
  Anillo anillo_;
  char* datos_;  // the buffer being filled
  size_t usado_ = 0;
  std::atomic<bool> fallo_{false};
  std::thread escritor_;
};

// The document's one XML escaping routine. Writes the value with '&', '<'
// and '>' as entities and, inside a single-quoted attribute, the apostrophe
// too; every other byte is copied as it is.
void poner_xml(Salida& salida, std::string_view valor, bool en_atributo) {
  size_t desde = 0;
  for (size_t i = 0; i < valor.size(); ++i) {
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

// Lines of the extract, each whole whatever its length, without its line
// feed. A second thread reads the file ahead, a block at a time, into the
// buffers of a ring; a line is handed out where it lies in its block, and
// only one that runs across blocks is first gathered in a buffer of its own,
// which grows to fit it. Every line has kHolgura readable bytes after it.
// Should the thread not start, each block is read when it is needed.
class Lector {
 public:
  explicit Lector(std::FILE* archivo)
      : archivo_(archivo), anillo_(kBloqueLectura) {
    try {
      lector_ = std::thread([this] {
        while (leer_bloque()) {
        }
      });
    } catch (const std::system_error&) {
      // No second thread: siguiente() reads each block itself.
    }
  }
  Lector(const Lector&) = delete;
  Lector& operator=(const Lector&) = delete;
  ~Lector() { cerrar(); }

  // Next line in `linea`; false at the end of the file or after a read error.
  bool siguiente(std::string_view& linea) {
    partida_.clear();
    for (;;) {
      if (desde_ == largo_ && !siguiente_bloque()) {
        // The end: a last line without its line feed is a line too, unless
        // the read failed.
        if (partida_.empty() || fallo_) return false;
        linea = partida();
        return true;
      }
      const char* inicio = bloque_ + desde_;
      const char* fin_linea =
          static_cast<const char*>(std::memchr(inicio, '\n', largo_ - desde_));
      if (fin_linea == nullptr) {
        partida_.insert(partida_.end(), inicio, bloque_ + largo_);
        desde_ = largo_;
        continue;
      }
      desde_ = static_cast<size_t>(fin_linea - bloque_) + 1;
      if (partida_.empty()) {
        linea =
            std::string_view(inicio, static_cast<size_t>(fin_linea - inicio));
      } else {
        partida_.insert(partida_.end(), inicio, fin_linea);
        linea = partida();
      }
      return true;
    }
  }

  // Stops reading ahead; after it, no line is read.
  void cerrar() {
    terminado_ = true;
    if (!lector_.joinable()) return;
    anillo_.cancelar();
    lector_.join();
  }

  // True when a read failed; meaningful once siguiente() returned false.
  bool fallo() const { return fallo_.load(std::memory_order_relaxed); }

 private:
  // Reads the next block into the ring; false at the end of the file, after
  // a read error or once the lines are no longer wanted.
  bool leer_bloque() {
    char* p = anillo_.libre();
    size_t leido =
        p == nullptr ? 0 : std::fread(p, 1, kBloqueLectura, archivo_);
    if (leido == 0) {
      if (p != nullptr && std::ferror(archivo_) != 0) fallo_ = true;
      anillo_.terminar();
      return false;
    }
    anillo_.entregar(leido);
    return true;
  }

  // Gives the spent block back and takes the next; false when there is none.
  bool siguiente_bloque() {
    if (bloque_ != nullptr) anillo_.devolver();
    bloque_ = nullptr;
    desde_ = largo_ = 0;
    if (!lector_.joinable() && !terminado_) terminado_ = !leer_bloque();
    return anillo_.entregado(bloque_, largo_);
  }

  // The gathered line, with its slack.
  std::string_view partida() {
    size_t largo = partida_.size();
    partida_.resize(largo + kHolgura);
    return std::string_view(partida_.data(), largo);
  }

  std::FILE* archivo_;
  Anillo anillo_;
  const char* bloque_ = nullptr;  // the block being split into lines
  size_t largo_ = 0;              // its bytes
  size_t desde_ = 0;              // start of the next line in it
  std::vector<char> partida_;     // a line running across blocks
  std::atomic<bool> fallo_{false};
  bool terminado_ = false;  // no block is to be read on this thread
  std::thread lector_;
};

// How a field's value is written.
enum class Forma : uint8_t {
  kTal,     // as it is
  kCodigo,  // code and description
  kClave,   // right-justified like the identifier
};

// What the document needs of each field, computed once from the list.
struct Campo {
  std::array<char, kApertura> apertura{};  // "<campo id='NAME'> ", padded
  size_t largo = 0;                        // bytes of the opening tag
  Forma forma = Forma::kTal;
};

std::vector<Campo> preparar_campos() {
  std::vector<Campo> campos(kCampos);
  for (int i = 3; i <= kCampos; ++i) {
    std::string nombre = CL002_CADENAS::quitar_espacios(
        CL002_CADENAS::token_c(kNombresCampos, '|', i), 0);
    std::string apertura = "<campo id='" + nombre + "'> ";
    Campo& c = campos[static_cast<size_t>(i - 1)];
    std::memcpy(c.apertura.data(), apertura.data(), apertura.size());
    c.largo = apertura.size();
    for (const char* n : kCamposCodigo) {
      if (nombre == n) c.forma = Forma::kCodigo;
    }
    if (CL002_CADENAS::subcadena(nombre, 1, 4) == "TMB_")
      c.forma = Forma::kClave;
  }
  return campos;
}

// Runs of consecutive fields (from field 3 on) written the same way.
struct Tramo {
  size_t desde, hasta;  // 0-based, hasta excluded
  Forma forma;
};

std::vector<Tramo> preparar_tramos(const std::vector<Campo>& campos) {
  std::vector<Tramo> tramos;
  for (size_t i = 2; i < campos.size(); ++i) {
    if (tramos.empty() || tramos.back().forma != campos[i].forma) {
      tramos.push_back({i, i, campos[i].forma});
    }
    tramos.back().hasta = i + 1;
  }
  return tramos;
}

// Writes `valor` right-justified to kAnchoClave bytes with '0': shorter
// values are padded on the left, longer ones keep their last bytes.
void poner_justificado(Salida& salida, std::string_view valor,
                       bool en_atributo) {
  if (valor.size() >= kAnchoClave) {
    poner_xml(salida, valor.substr(valor.size() - kAnchoClave), en_atributo);
    return;
  }
  static constexpr char kCeros[] = "00000000";
  salida.poner(kCeros, kAnchoClave - valor.size());
  poner_xml(salida, valor, en_atributo);
}

// The same straight into reserved room, for a value with nothing to escape,
// with fixed-size copies: a shorter value is copied, 8 bytes from its start,
// over the end of eight '0's. The copies may read up to 8 bytes past the
// value (the line's slack) and write up to 8 past the 8 justified bytes.
char* justificado(char* o, std::string_view valor) {
  if (valor.size() >= kAnchoClave) {
    std::memcpy(o, valor.data() + valor.size() - kAnchoClave, kAnchoClave);
  } else {
    static constexpr char kCeros[] = "00000000";
    std::memcpy(o, kCeros, kAnchoClave);
    std::memcpy(o + kAnchoClave - valor.size(), valor.data(), kAnchoClave);
  }
  return o + kAnchoClave;
}

// Copies a value of `largo` bytes to `v`: one of up to 32 bytes as a
// fixed-size copy of 32, which may read into the line's slack and write
// past the value.
char* poner_valor(char* v, const char* a, size_t largo) {
  if (largo <= 32) {
    std::memcpy(v, a, 32);
  } else {
    std::memcpy(v, a, largo);
  }
  return v + largo;
}

// The start of an employee's element, padded for fixed-size copies.
constexpr size_t kLargoAbre = 14;
constexpr char kAbreEmpleado[16] = "<empleado id='";
constexpr char kAbreMovimiento[16] = "' movimiento='";
// Worst case of the bytes written for the start beyond the movement's value.
constexpr size_t kExtraCabeza = 2 * kLargoAbre + kAnchoClave + 2;

constexpr size_t kLargoCierre = 9;
// " </campo>", padded for a fixed-size copy.
constexpr char kCierreCampo[16] = " </campo>";
// Worst case of the bytes written for one field beyond its own value.
constexpr size_t kExtraCampo = kApertura + kAnchoClave + 1 + kLargoCierre;

class Conversion {
 public:
  explicit Conversion(Salida& salida)
      : salida_(salida),
        campos_(preparar_campos()),
        tramos_(preparar_tramos(campos_)) {}

  void linea(std::string_view linea) {
    if (!aviso_utf8_ && !utf8_valido(linea)) {
      aviso_utf8_ = true;
      decir(stderr, kAvisoUtf8);
    }

    // One pass finds the first kCampos separators; a line with fewer is not
    // a record. A field whose separator comes after a NUL byte is empty.
    std::array<size_t, kCampos + 64> fin;
    size_t nul = linea.size();
    bool especial = false;
    bool recorte = false;
    if (buscar_separadores(linea, fin.data(), nul, especial, recorte) <
        kCampos) {
      return;
    }

    auto campo = [&](size_t i) -> std::string_view {
      if (fin[i] > nul) return {};
      size_t desde = i == 0 ? 0 : fin[i - 1] + 1;
      return recortar(linea.substr(desde, fin[i] - desde));
    };

    // A line with nothing to escape and no NUL byte is written straight
    // into room reserved for it, unless it is too long for the buffer.
    char* o = nullptr;
    if (!especial && nul == linea.size()) {
      o = salida_.reservar(linea.size() + kExtraCabeza + kCampos * kExtraCampo);
    }
    if (o != nullptr) {
      std::memcpy(o, kAbreEmpleado, sizeof kAbreEmpleado);
      o = justificado(o + kLargoAbre, campo(0));
      std::memcpy(o, kAbreMovimiento, sizeof kAbreMovimiento);
      std::string_view movimiento = campo(1);
      o = poner_valor(o + kLargoAbre, movimiento.data(), movimiento.size());
      *o++ = '\'';
      *o++ = '>';
      for (const Tramo& t : tramos_) {
        if (t.forma != Forma::kTal) {
          o = campos_formados(linea.data(), fin.data(), t, o);
        } else if (recorte) {
          o = campos_recortados(linea.data(), fin.data(), t, o);
        } else {
          o = campos_tal(linea.data(), fin.data(), t, o);
        }
      }
      salida_.confirmar(o);
    } else {
      salida_.poner("<empleado id='");
      poner_justificado(salida_, campo(0), true);
      salida_.poner("' movimiento='");
      poner_xml(salida_, campo(1), true);
      salida_.poner("'>");
      for (size_t i = 2; i < kCampos; ++i) campo_escapado(campo(i), campos_[i]);
    }
    salida_.poner("</empleado>\n");
  }

 private:
  // The fields of a run written as they are, from a line with nothing to
  // escape or trim, into room reserved for them. With nothing to trim, a
  // field is empty exactly when its separator follows the previous one, so
  // a first pass lists the fields that are not, without branches, and the
  // second writes only those.
  char* campos_tal(const char* base, const size_t* fin, const Tramo& t,
                   char* o) const {
    static_assert(kCampos <= 256, "a field's index fits in a byte");
    std::array<uint8_t, kCampos> llenos;
    size_t cuantos = 0;
    for (size_t i = t.desde; i < t.hasta; ++i) {
      llenos[cuantos] = static_cast<uint8_t>(i);
      cuantos += fin[i] - fin[i - 1] > 1;
    }
    // The stores into the buffer could, for all the compiler knows, change
    // the vector: its data are read once, before them.
    const Campo* const campos = campos_.data();
    for (size_t j = 0; j < cuantos; ++j) {
      size_t i = llenos[j];
      const Campo& c = campos[i];
      std::memcpy(o, c.apertura.data(), kApertura);
      o = poner_valor(o + c.largo, base + fin[i - 1] + 1,
                      fin[i] - fin[i - 1] - 1);
      std::memcpy(o, kCierreCampo, 16);
      o += kLargoCierre;
    }
    return o;
  }

  // The same for a line where some field may need trimming. Every field's
  // bytes are written and then kept only when its trimmed value is not
  // empty, which keeps the loop free of hard-to-guess branches; the
  // fixed-size copies may run past what is kept, into the slack of both
  // buffers. The loop walks the separators and the fields' tags with
  // pointers of its own, so that nothing has to be read again after each
  // store into the buffer.
  char* campos_recortados(const char* base, const size_t* fin, const Tramo& t,
                          char* o) const {
    const Campo* c = campos_.data() + t.desde;
    const size_t* f = fin + t.desde;
    const size_t* const ultimo = fin + t.hasta;
    const char* a = base + f[-1] + 1;
    for (; f != ultimo; ++f, ++c) {
      const char* b = base + *f;
      const char* siguiente = b + 1;
      while (a < b && es_blanco(*a)) ++a;
      while (b > a && b[-1] == ' ') --b;
      size_t largo = static_cast<size_t>(b - a);
      std::memcpy(o, c->apertura.data(), kApertura);
      char* v = poner_valor(o + c->largo, a, largo);
      std::memcpy(v, kCierreCampo, 16);
      v += kLargoCierre;
      o = largo != 0 ? v : o;
      a = siguiente;
    }
    return o;
  }

  // The fields of a run of codes with descriptions or of justified values,
  // likewise.
  char* campos_formados(const char* base, const size_t* fin, const Tramo& t,
                        char* o) const {
    for (size_t i = t.desde; i < t.hasta; ++i) {
      std::string_view valor = recortar(
          std::string_view(base + fin[i - 1] + 1, fin[i] - fin[i - 1] - 1));
      if (valor.empty()) continue;
      const Campo& c = campos_[i];
      std::memcpy(o, c.apertura.data(), kApertura);
      o += c.largo;
      size_t espacio =
          t.forma == Forma::kCodigo ? valor.find(' ') : std::string_view::npos;
      if (espacio != std::string_view::npos) {
        o = justificado(o, valor.substr(0, espacio));
        *o++ = ' ';
        std::string_view d = cortar_descripcion(valor.substr(espacio + 1));
        o = poner_valor(o, d.data(), d.size());
      } else if (t.forma == Forma::kClave) {
        o = justificado(o, valor);
      } else {
        o = poner_valor(o, valor.data(), valor.size());
      }
      std::memcpy(o, kCierreCampo, 16);
      o += kLargoCierre;
    }
    return o;
  }

  // One field of a line that needs escaping or holds a NUL, or that is too
  // long for the buffer.
  void campo_escapado(std::string_view v, const Campo& c) {
    if (v.empty()) return;
    salida_.poner(c.apertura.data(), c.largo);
    size_t espacio =
        c.forma == Forma::kCodigo ? v.find(' ') : std::string_view::npos;
    if (espacio != std::string_view::npos) {
      poner_justificado(salida_, v.substr(0, espacio), false);
      salida_.poner(" ");
      poner_xml(salida_, cortar_descripcion(v.substr(espacio + 1)), false);
    } else if (c.forma == Forma::kClave) {
      poner_justificado(salida_, v, false);
    } else {
      poner_xml(salida_, v, false);
    }
    salida_.poner(kCierreCampo, kLargoCierre);
  }

  Salida& salida_;
  std::vector<Campo> campos_;
  std::vector<Tramo> tramos_;
  bool aviso_utf8_ = false;
};

bool es_directorio(std::FILE* archivo) {
  struct stat st;
  return fstat(fileno(archivo), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when `ruta` names the file already open as `archivo`: truncating it
// would destroy the extract before it is read.
bool es_el_mismo(std::FILE* archivo, const std::string& ruta) {
  struct stat abierto, otro;
  return fstat(fileno(archivo), &abierto) == 0 &&
         stat(ruta.c_str(), &otro) == 0 && abierto.st_dev == otro.st_dev &&
         abierto.st_ino == otro.st_ino;
}

}  // namespace

int genera_xml(const std::string& origen, const std::string& destino) {
  std::FILE* fuente = std::fopen(origen.c_str(), "r");
  if (fuente != nullptr && es_directorio(fuente)) {
    std::fclose(fuente);
    fuente = nullptr;
  }
  if (fuente == nullptr) {
    decir(stdout, kSinOrigen);
    return 1;
  }
  std::FILE* documento =
      es_el_mismo(fuente, destino) ? nullptr : std::fopen(destino.c_str(), "w");
  if (documento == nullptr) {
    decir(stdout, kSinDestino);
    std::fclose(fuente);
    return 1;
  }
  // Both sides go through the buffers above, never through stdio's.
  std::setvbuf(fuente, nullptr, _IONBF, 0);
  std::setvbuf(documento, nullptr, _IONBF, 0);

  Salida salida(documento);
  salida.poner(kCabecera);
  Lector lector(fuente);
  Conversion conversion(salida);
  std::string_view linea;
  while (!salida.fallo() && lector.siguiente(linea)) conversion.linea(linea);
  lector.cerrar();
  bool leido = !lector.fallo();
  std::fclose(fuente);
  if (leido) salida.poner(kPie);
  bool escrito = salida.cerrar();

  if (!escrito) {
    decir(stdout, kFallaEscritura);
    return 2;
  }
  if (!leido) {
    decir(stdout, kFallaLectura);
    return 2;
  }
  return 0;
}
