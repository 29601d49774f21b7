#include "bloques.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>

#include "destino.h"
#include "nomina/text/utf8.h"

namespace conversor {

namespace {

#if defined(NOMINA_SIN_HILOS)
constexpr bool kHilos = false;
#else
constexpr bool kHilos = true;
#endif

static_assert(kLineaMaxima >= kBloque,
              "a line that lies within one block is handed out whole");

constexpr char kMarcaDeOrden[] = "\xEF\xBB\xBF";  // U+FEFF in UTF-8

bool es_regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Reads into `p`: with pread() at `desde`, up to `n` bytes or the end of
// the file; otherwise one read() of what there is. The bytes read, or -1 on
// an error. Interrupted calls are made again.
long leer(int fd, char* p, std::size_t n, std::uint64_t desde,
          bool en_posicion) {
  std::size_t hecho = 0;
  while (hecho < n) {
    ssize_t r = en_posicion ? ::pread(fd, p + hecho, n - hecho,
                                      static_cast<off_t>(desde + hecho))
                            : ::read(fd, p + hecho, n - hecho);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    hecho += static_cast<std::size_t>(r);
    if (!en_posicion) break;  // a pipe hands out what it has
  }
  return static_cast<long>(hecho);
}

}  // namespace

bool escribir_todo(int fd, const char* p, std::size_t n, std::uint64_t desde,
                   bool en_posicion) {
  while (n > 0) {
    ssize_t w = en_posicion ? ::pwrite(fd, p, n, static_cast<off_t>(desde))
                            : ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
    desde += static_cast<std::uint64_t>(w);
  }
  return true;
}

const char* directorio_temporal() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

Paginas reservar_paginas(std::size_t n) {
  constexpr std::size_t kPagina = 4096;
  void* p = std::aligned_alloc(kPagina, (n + kPagina - 1) / kPagina * kPagina);
  if (p == nullptr) throw std::bad_alloc();
  return Paginas(static_cast<char*>(p));
}

// ---- Anillo ---------------------------------------------------------------

Anillo::Anillo(std::size_t tamano, std::size_t cuantos)
    : cuantos_(std::min(cuantos, kBloques)) {
  // Left uninitialised: a page costs nothing until it is first written.
  for (std::size_t i = 0; i < cuantos_; ++i) {
    bloques_[i].reset(new char[tamano + kHolgura]);
  }
}

char* Anillo::libre() {
  std::unique_lock<std::mutex> cerrojo(mutex_);
  hay_libres_.wait(cerrojo,
                   [this] { return entregados_ - devueltos_ < cuantos_; });
  return bloques_[entregados_ % cuantos_].get();
}

void Anillo::entregar(std::size_t n) {
  avisar(hay_entregados_, [&] {
    largos_[entregados_ % cuantos_] = n;
    ++entregados_;
  });
}

void Anillo::terminar() {
  avisar(hay_entregados_, [this] { terminado_ = true; });
}

bool Anillo::entregado(const char*& p, std::size_t& n) {
  std::unique_lock<std::mutex> cerrojo(mutex_);
  hay_entregados_.wait(
      cerrojo, [this] { return devueltos_ < entregados_ || terminado_; });
  if (devueltos_ == entregados_) return false;
  p = bloques_[devueltos_ % cuantos_].get();
  n = largos_[devueltos_ % cuantos_];
  return true;
}

void Anillo::devolver() {
  avisar(hay_libres_, [this] { ++devueltos_; });
}

// Changes the shared state under the mutex, then wakes the other side,
// waiting on `espera`.
template <typename Cambio>
void Anillo::avisar(std::condition_variable& espera, Cambio cambio) {
  {
    std::lock_guard<std::mutex> cerrojo(mutex_);
    cambio();
  }
  espera.notify_one();
}

// ---- Salida ---------------------------------------------------------------

Salida::Salida(int fd, bool con_hilo)
    : fd_(fd),
      anillo_(2 * kBloque, kHilos && con_hilo ? kBloques : 1),
      datos_(anillo_.libre()) {
  if (!kHilos || !con_hilo) return;
  try {
    BloqueoSenales bloqueo;  // the signals are the main thread's
    escritor_ = std::thread([this] { escribir_entregados(); });
  } catch (const std::system_error&) {
    // No second thread: vaciar() writes each block itself.
  }
}

Salida::~Salida() { esperar_escritor(); }

bool Salida::cerrar() {
  if (usado_ > 0) {
    if (!escritor_.joinable()) {
      escribir(datos_, usado_);
    } else if (!fallo()) {
      anillo_.entregar(usado_);
    }
    usado_ = 0;
  }
  esperar_escritor();
  return !fallo();
}

void Salida::escribir(const char* p, std::size_t n) {
  if (!fallo() && !escribir_todo(fd_, p, n, 0, false)) {
    error_ = errno != 0 ? errno : ENOSPC;  // read after cerrar()
    fallo_ = true;
  }
}

// Writes the block that is full, or hands it over to the writer and goes
// on with the next buffer once it has been written; the bytes past the
// block go first in the buffer that follows.
void Salida::vaciar() {
  const std::size_t resto = usado_ - kBloque;
  if (!escritor_.joinable()) {
    escribir(datos_, kBloque);
    std::memmove(datos_, datos_ + kBloque, resto);
  } else if (!fallo()) {
    // The writer reads only the block; the rest is read here meanwhile.
    const char* lleno = datos_;
    anillo_.entregar(kBloque);
    datos_ = anillo_.libre();
    std::memcpy(datos_, lleno + kBloque, resto);
  }
  usado_ = resto;
}

// The writer thread: writes the blocks in the order handed over.
void Salida::escribir_entregados() {
  const char* p;
  std::size_t n;
  while (anillo_.entregado(p, n)) {
    escribir(p, n);
    anillo_.devolver();
  }
}

// Lets the writer finish what was handed over and waits for it.
void Salida::esperar_escritor() {
  if (!escritor_.joinable()) return;
  anillo_.terminar();
  escritor_.join();
}

// Copies a piece longer than a block, a block at a time.
void Salida::poner_largo(const char* p, std::size_t n) {
  while (n > 0) {
    const std::size_t cabe = std::min(n, kBloque);
    poner(p, cabe);
    p += cabe;
    n -= cabe;
  }
}

// ---- Lector ---------------------------------------------------------------

Lector::Lector(int fd)
    : fd_(fd),
      regular_(es_regular(fd)),
      releible_(regular_),
      datos_(reservar_paginas(kBloque + kHolgura)),
      partida_(new char[kLineaMaxima + kHolgura]) {
  pendiente_ = leer_bloque();
}

Lector::~Lector() {
  if (guardadas_ >= 0) ::close(guardadas_);
}

bool Lector::siguiente(Linea& linea) {
  std::string_view resto;
  while (larga_ && pieza(resto)) {
  }
  largo_partida_ = 0;
  inicio_ = posicion_ + desde_;
  for (;;) {
    if (desde_ == largo_ && !siguiente_bloque()) {
      // The end: a last line without its line feed is a line too, unless
      // the read failed.
      if (largo_partida_ == 0 || fallo()) return false;
      linea = {entregar(partida()), true};
      return true;
    }
    const char* inicio = bloque_ + desde_;
    const std::size_t disponible = largo_ - desde_;
    const char* fin =
        static_cast<const char*>(std::memchr(inicio, '\n', disponible));
    const std::size_t hasta =
        fin == nullptr ? disponible : static_cast<std::size_t>(fin - inicio);
    if (largo_partida_ + hasta > kLineaMaxima) {
      // Too long to gather: the first kLineaMaxima bytes are the first
      // piece, and the rest of the block comes as the next one. The pieces
      // of a line that is not in a regular file are kept to be read again.
      const std::size_t cabe = kLineaMaxima - largo_partida_;
      std::memcpy(partida_.get() + largo_partida_, inicio, cabe);
      largo_partida_ += cabe;
      desde_ += cabe;
      larga_ = true;
      guardar_ = true;
      largo_guardado_ = 0;
      sin_guardar_.clear();
      linea = {entregar(partida()), false};
      return true;
    }
    if (fin == nullptr) {
      std::memcpy(partida_.get() + largo_partida_, inicio, hasta);
      largo_partida_ += hasta;
      desde_ = largo_;
      continue;
    }
    desde_ += hasta + 1;
    if (largo_partida_ == 0) {
      linea = {entregar(std::string_view(inicio, hasta)), true};
    } else {
      std::memcpy(partida_.get() + largo_partida_, inicio, hasta);
      largo_partida_ += hasta;
      linea = {entregar(partida()), true};
    }
    return true;
  }
}

bool Lector::pieza(std::string_view& p) {
  if (!larga_) return false;
  if (desde_ == largo_ && !siguiente_bloque()) {
    larga_ = false;
    return false;
  }
  const char* inicio = bloque_ + desde_;
  const std::size_t disponible = largo_ - desde_;
  const char* fin =
      static_cast<const char*>(std::memchr(inicio, '\n', disponible));
  if (fin == nullptr) {
    desde_ = largo_;
    p = entregar(std::string_view(inicio, disponible));
    return true;
  }
  const std::size_t hasta = static_cast<std::size_t>(fin - inicio);
  desde_ += hasta + 1;
  if (hasta > 0) p = entregar(std::string_view(inicio, hasta));
  larga_ = false;  // the line ends here
  return hasta > 0;
}

// Every line and piece goes out through here: the extract's first bytes
// lose their byte-order mark, and the pieces of a long line that may have
// to be read again are kept.
std::string_view Lector::entregar(std::string_view p) {
  if (primera_) {
    primera_ = false;
    if (p.substr(0, 3) == kMarcaDeOrden) {
      p.remove_prefix(3);
      inicio_ += 3;
    }
  }
  if (larga_ && guardar_ && !releible_ && !guardar_pieza(p)) {
    guardar_ = false;  // what is kept stops short; releer() says so
  }
  return p;
}

// Keeps a piece of a long line: in memory while it fits, then in the
// temporary file, which holds one line at a time.
bool Lector::guardar_pieza(std::string_view p) {
  if (largo_guardado_ < kEnMemoria) {
    if (!en_memoria_) en_memoria_.reset(new char[kEnMemoria]);
    const std::size_t cabe = static_cast<std::size_t>(
        std::min<std::uint64_t>(p.size(), kEnMemoria - largo_guardado_));
    std::memcpy(en_memoria_.get() + largo_guardado_, p.data(), cabe);
    largo_guardado_ += cabe;
    p.remove_prefix(cabe);
    if (p.empty()) return true;
  }
  const char* carpeta = directorio_temporal();
  if (guardadas_ < 0) {
    std::string plantilla = std::string(carpeta) + "/tarelk_07.XXXXXX";
    guardadas_ = mkostemp(plantilla.data(), O_CLOEXEC);
    if (guardadas_ >= 0) ::unlink(plantilla.c_str());
  }
  if (guardadas_ < 0 ||
      (largo_guardado_ == kEnMemoria && ::ftruncate(guardadas_, 0) != 0) ||
      !escribir_todo(guardadas_, p.data(), p.size(),
                     largo_guardado_ - kEnMemoria, true)) {
    // Only a line that turns out to be a record needs what was lost.
    sin_guardar_ = "no fue posible guardar una l\xC3\xADnea de m\xC3\xA1s de " +
                   std::to_string(kEnMemoria >> 20) + " MiB del extracto en " +
                   carpeta + ": " + std::strerror(errno);
    return false;
  }
  largo_guardado_ += p.size();
  return true;
}

bool Lector::releer(std::uint64_t desde, std::size_t n,
                    std::string_view& bytes) {
  if (n > kBloque) return false;
  if (!releido_) releido_ = reservar_paginas(kBloque + kHolgura);
  const long largo = static_cast<long>(n);
  if (releible_) {
    if (leer(fd_, releido_.get(), n, inicio_ + desde, true) != largo) {
      fallar(Falla::kLectura, std::strerror(errno));
      return false;
    }
  } else {
    if (desde + n > largo_guardado_) {
      fallar(Falla::kGuardado, sin_guardar_);
      return false;
    }
    const std::size_t memoria =
        static_cast<std::size_t>(std::min<std::uint64_t>(
            n, kEnMemoria - std::min(desde, std::uint64_t{kEnMemoria})));
    if (memoria > 0)
      std::memcpy(releido_.get(), en_memoria_.get() + desde, memoria);
    if (memoria < n && leer(guardadas_, releido_.get() + memoria, n - memoria,
                            desde + memoria - kEnMemoria,
                            true) != static_cast<long>(n - memoria)) {
      fallar(Falla::kGuardado,
             "no fue posible releer una l\xC3\xADnea larga "
             "guardada en el directorio temporal: " +
                 std::string(std::strerror(errno)));
      return false;
    }
  }
  bytes = std::string_view(releido_.get(), n);
  return true;
}

void Lector::fallar(Falla falla, std::string motivo) {
  if (fallo()) return;
  falla_ = falla;
  motivo_ = std::move(motivo);
}

// Reads the next block; false at the end of the file or after a read
// error.
bool Lector::leer_bloque() {
  const bool primero = !empezado_;
  const long leido = llenar(datos_.get());
  if (leido <= 0) {
    if (leido < 0) fallar(Falla::kLectura, std::strerror(errno));
    terminado_ = true;
    return false;
  }
  leido_ = static_cast<std::size_t>(leido);
  if (primero) comienzo_ = std::string_view(datos_.get(), leido_);
  return true;
}

// UTF-16 bytes read at a time: decoded, with what a read leaves over, they
// fit in a block. A whole number of pages, so that when the extract is not
// UTF-16 every later read starts where a page of the file does.
constexpr std::size_t kCrudo = (kBloque - 16) / 3 * 2 / 4096 * 4096;

// Reads the next bytes of the extract into `p`, which has room for a
// block; -1 on an error.
long Lector::llenar(char* p) {
  if (!empezado_) return empezar(p);
  if (codificacion_ == Codificacion::kOcho) {
    return leer(fd_, p, kBloque, 0, false);
  }
  return leer_utf16(p);
}

// The first read: as many bytes as a block of UTF-16 may take, or all
// there is (a pipe may give them a few at a time), so that the byte-order
// mark, and what the extract is, can be told.
long Lector::empezar(char* p) {
  empezado_ = true;
  std::size_t n = 0;
  while (n < kCrudo) {
    const long r = leer(fd_, p + n, kCrudo - n, 0, false);
    if (r < 0) return -1;
    if (r == 0) break;
    n += static_cast<std::size_t>(r);
    if (regular_) break;
  }
  const auto b0 = n >= 2 ? static_cast<unsigned char>(p[0]) : 0;
  const auto b1 = n >= 2 ? static_cast<unsigned char>(p[1]) : 0;
  if (b0 == 0xFF && b1 == 0xFE) {
    codificacion_ = Codificacion::kUtf16le;
  } else if (b0 == 0xFE && b1 == 0xFF) {
    codificacion_ = Codificacion::kUtf16be;
  } else {
    return static_cast<long>(n);
  }
  // Its offsets are no longer the file's: long lines are kept to be read
  // again, as from a pipe.
  releible_ = false;
  crudo_.reset(new char[kCrudo + 4]);
  std::memcpy(crudo_.get(), p, n);
  return static_cast<long>(decodificar(n, p, n < kCrudo && regular_));
}

long Lector::leer_utf16(char* p) {
  if (fin16_) return 0;
  const long r =
      leer(fd_, crudo_.get() + arrastre16_, kCrudo - arrastre16_, 0, false);
  if (r < 0) return -1;
  fin16_ = r == 0;
  const std::size_t hecho =
      decodificar(arrastre16_ + static_cast<std::size_t>(r), p, fin16_);
  // Nothing decoded yet, and more to come: read again rather than hand out
  // an empty block, which would end the extract.
  return hecho == 0 && !fin16_ ? leer_utf16(p) : static_cast<long>(hecho);
}

// Decodes the first `n` UTF-16 bytes of crudo_ into UTF-8 at `o`; a code
// unit cut by the read's end, or a high surrogate whose pair may follow,
// is carried over to the next read, unless this is the last (`fin`).
std::size_t Lector::decodificar(std::size_t n, char* o, bool fin) {
  const auto* c = reinterpret_cast<const unsigned char*>(crudo_.get());
  const bool le = codificacion_ == Codificacion::kUtf16le;
  auto unidad = [&](std::size_t k) -> char32_t {
    return le ? char32_t(c[k] | c[k + 1] << 8) : char32_t(c[k] << 8 | c[k + 1]);
  };
  char* const inicio = o;
  std::size_t i = 0;
  while (i + 2 <= n) {
    char32_t u = unidad(i);
    if (u < 0x80) {
      *o++ = static_cast<char>(u);
      i += 2;
      continue;
    }
    std::size_t paso = 2;
    if (u >= 0xD800 && u < 0xDC00) {
      if (i + 4 > n && !fin) break;
      const char32_t v = i + 4 <= n ? unidad(i + 2) : 0;
      if (v >= 0xDC00 && v < 0xE000) {
        u = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
        paso = 4;
      } else {
        u = 0xFFFD;
      }
    } else if (u >= 0xDC00 && u < 0xE000) {
      u = 0xFFFD;
    }
    o += utf8_codificar(u, o);
    i += paso;
  }
  if (fin && i < n) {
    o += utf8_codificar(0xFFFD, o);
    i = n;
  }
  arrastre16_ = n - i;
  std::memmove(crudo_.get(), crudo_.get() + i, arrastre16_);
  return static_cast<std::size_t>(o - inicio);
}

// Takes the next block, the one the constructor read first; false when
// there is none.
bool Lector::siguiente_bloque() {
  if (bloque_ != nullptr) posicion_ += largo_;
  bloque_ = nullptr;
  desde_ = largo_ = 0;
  if (!pendiente_ && (terminado_ || !leer_bloque())) return false;
  pendiente_ = false;
  bloque_ = datos_.get();
  largo_ = leido_;
  return true;
}

// The gathered line, with its slack.
std::string_view Lector::partida() {
  return std::string_view(partida_.get(), largo_partida_);
}

}  // namespace conversor
