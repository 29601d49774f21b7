// Block input and output of the converter: the extract read in blocks and
// handed out as lines (a long one in pieces, which can be read again), and
// the document written, behind when asked, from blocks.
//
//   Salida salida(fd_documento, /*con_hilo=*/true);
//   salida.poner("<contenido>\n");
//   bool bien = salida.cerrar();
//
// Writing behind runs on a thread of its own when asked (not with
// NOMINA_SIN_HILOS); otherwise, or when the thread cannot be started, each
// block is written when it is full. The buffers are allocated once (some on
// first use), so memory does not depend on the extract.
#ifndef NOMINA_APP_BLOQUES_H
#define NOMINA_APP_BLOQUES_H

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace conversor {

// Bytes of every block; a build may set smaller ones (and a longer line
// limit, kLineaMaxima) to cross more of their boundaries.
#if defined(NOMINA_BLOQUE_CONVERSOR)
constexpr std::size_t kBloque = NOMINA_BLOQUE_CONVERSOR;
#else
constexpr std::size_t kBloque = std::size_t{256} << 10;
#endif
// Blocks in the writer's ring; without a second thread to hand them to,
// one.
constexpr std::size_t kBloques = 8;
// Readable bytes after every block, line and piece handed out, and writable
// bytes after the room reserve() gives: short fixed-size copies may run into
// them.
constexpr std::size_t kHolgura = 64;
// A regular extract of up to this many bytes is written by the converting
// thread: starting and feeding a writer would cost more than it saves.
constexpr std::uint64_t kUmbralHilos = std::uint64_t{4} << 20;
// Lines up to this length are handed out whole; longer ones in pieces.
#if defined(NOMINA_LINEA_CONVERSOR)
constexpr std::size_t kLineaMaxima = NOMINA_LINEA_CONVERSOR;
#else
constexpr std::size_t kLineaMaxima = kBloque;
#endif

// A buffer whose first byte begins a page: the system copies a file's
// bytes into memory several times faster when the place they go to is so
// aligned with the file's pages (as they are when every read starts where
// a page of the file does). Throws std::bad_alloc.
struct LiberarPaginas {
  void operator()(char* p) const noexcept { std::free(p); }
};
using Paginas = std::unique_ptr<char[], LiberarPaginas>;
Paginas reservar_paginas(std::size_t n);

// Writes the `n` bytes, with pwrite() at `desde` or with write(), making an
// interrupted call again; false on an error. Only system calls, so that a
// signal handler may use it.
bool escribir_todo(int fd, const char* p, std::size_t n, std::uint64_t desde,
                   bool en_posicion);

// Where temporary files go: TMPDIR, or /tmp when it is unset or empty.
const char* directorio_temporal();

// A ring of `cuantos` buffers (at most kBloques) that one side fills and
// hands over, in order, to another that uses each one and gives it back.
// Each buffer has kHolgura bytes of slack after its `tamano` bytes. Throws
// std::bad_alloc.
class Anillo {
 public:
  Anillo(std::size_t tamano, std::size_t cuantos);

  // Filling side: the buffer to fill next, once the other side has given it
  // back.
  char* libre();
  // Filling side: hands over the first `n` bytes of the buffer from libre().
  void entregar(std::size_t n);
  // Filling side: no more buffers will come.
  void terminar();

  // Using side: the oldest buffer handed over and not given back, waiting
  // for one; false once the filling side has finished and every buffer was
  // given back.
  bool entregado(const char*& p, std::size_t& n);
  // Using side: gives back the buffer from entregado().
  void devolver();

 private:
  template <typename Cambio>
  void avisar(std::condition_variable& espera, Cambio cambio);

  std::array<std::unique_ptr<char[]>, kBloques> bloques_;
  std::size_t cuantos_;
  std::mutex mutex_;
  std::condition_variable hay_entregados_, hay_libres_;
  std::array<std::size_t, kBloques> largos_{};
  std::size_t entregados_ = 0;  // buffers handed over so far
  std::size_t devueltos_ = 0;   // of those, buffers given back
  bool terminado_ = false;
};

// The document, written to a file descriptor through the buffers of a
// ring: while a second thread writes one, the conversion fills the next.
// Every write but the last is of kBloque bytes, so that each starts where a
// block of the file does (the file system then allocates its pages in large
// pieces, and no page is written twice): a buffer holds up to two blocks,
// and once a block is full the bytes past it move to the next buffer. The
// first failed write is remembered and later output dropped. Throws
// std::bad_alloc.
class Salida {
 public:
  Salida(int fd, bool con_hilo);
  Salida(const Salida&) = delete;
  Salida& operator=(const Salida&) = delete;
  ~Salida();

  void poner(const char* p, std::size_t n) {
    if (n <= kBloque) {
      std::memcpy(datos_ + usado_, p, n);
      usado_ += n;
      if (usado_ >= kBloque) vaciar();
    } else {
      poner_largo(p, n);
    }
  }
  void poner(std::string_view t) { poner(t.data(), t.size()); }
  template <std::size_t N>
  void poner(const char (&literal)[N]) {
    poner(literal, N - 1);
  }

  // Room for `n` bytes, followed by kHolgura more that may be scribbled on,
  // written directly and handed back with confirmar(); nullptr when `n` is
  // larger than a block.
  char* reservar(std::size_t n) {
    return n > kBloque ? nullptr : datos_ + usado_;
  }
  void confirmar(const char* fin) {
    usado_ = static_cast<std::size_t>(fin - datos_);
    if (usado_ >= kBloque) vaciar();
  }

  // True once a write has failed; with the second thread, a failure shows
  // here a block or two after the data that met it.
  bool fallo() const { return fallo_.load(std::memory_order_relaxed); }

  // Writes what is buffered and waits for every write; false when any
  // failed. The descriptor stays open.
  bool cerrar();
  // The errno of the failed write, once cerrar() returned false.
  int error() const { return error_; }

 private:
  void escribir(const char* p, std::size_t n);
  void vaciar();
  void escribir_entregados();
  void esperar_escritor();
  void poner_largo(const char* p, std::size_t n);

  int fd_;
  Anillo anillo_;
  char* datos_;  // the buffer being filled, less than a block of it so far
  std::size_t usado_ = 0;
  std::atomic<bool> fallo_{false};
  int error_ = 0;
  std::thread escritor_;
};

// What siguiente() hands out: a whole line without its line feed, or the
// first piece of a line longer than kLineaMaxima, whose next pieces come
// from pieza(). Either has kHolgura readable bytes after it.
struct Linea {
  std::string_view texto;
  bool entera = true;
};

// Lines of the extract, read from a file descriptor a block at a time, on
// the converting thread (a thread reading ahead costs more processor time
// than it saves: the conversion of a block takes longer than its read). A
// line is handed out where it lies in its block; one that runs across
// blocks is first gathered in a buffer of its own, up to kLineaMaxima
// bytes. A byte-order mark at the start of the extract is skipped; one of
// UTF-16 (little- or big-endian) has the whole extract read as UTF-16 and
// handed out as UTF-8 (a surrogate without its pair as U+FFFD). The first
// block is read by the constructor, so that what the extract is can be
// told before anything is written. Throws std::bad_alloc.
class Lector {
 public:
  enum class Codificacion { kOcho, kUtf16le, kUtf16be };
  enum class Falla { kNinguna, kLectura, kGuardado };
  explicit Lector(int fd);
  Lector(const Lector&) = delete;
  Lector& operator=(const Lector&) = delete;
  ~Lector();

  // The extract's first bytes as handed out (UTF-8 when it is UTF-16).
  std::string_view comienzo() const { return comienzo_; }

  // The next line; false at the end of the file or after a failure. The
  // rest of a long line not taken with pieza() is passed over.
  bool siguiente(Linea& linea);

  // The next piece of the current long line; false at its end.
  bool pieza(std::string_view& p);

  // Bytes [desde, desde + n) of the current long line, counted from its
  // first byte, read again (n at most kBloque); false when they cannot be.
  // From anything but a regular file in UTF-8 or ISO-8859-15 (a pipe, a
  // UTF-16 extract) the pieces of a long line are kept as they are handed
  // out, until guardar(false): in memory up to kEnMemoria bytes, and past
  // that in a temporary file of TMPDIR; only those can be read again.
  bool releer(std::uint64_t desde, std::size_t n, std::string_view& bytes);
  void guardar(bool si) { guardar_ = si; }

  // True when a read, or the keeping of a long line, failed; meaningful
  // once siguiente() returned false. falla() says which, motivo() why.
  bool fallo() const { return falla_ != Falla::kNinguna; }
  Falla falla() const { return falla_; }
  const std::string& motivo() const { return motivo_; }

  // Bytes of a long line kept in memory at most.
  static constexpr std::size_t kEnMemoria = std::size_t{16} << 20;

 private:
  bool leer_bloque();
  long llenar(char* p);
  long empezar(char* p);
  long leer_utf16(char* p);
  std::size_t decodificar(std::size_t n, char* o, bool fin);
  bool siguiente_bloque();
  std::string_view partida();
  std::string_view entregar(std::string_view p);
  bool guardar_pieza(std::string_view p);
  void fallar(Falla falla, std::string motivo);

  int fd_;
  bool regular_;
  bool releible_;          // a long line is read again from the file itself
  Paginas datos_;          // the block read, with its slack
  std::size_t leido_ = 0;  // its bytes
  Codificacion codificacion_ = Codificacion::kOcho;
  std::string_view comienzo_;
  bool empezado_ = false;          // the first block has been read
  std::unique_ptr<char[]> crudo_;  // UTF-16 bytes read, not yet decoded
  std::size_t arrastre16_ = 0;     // of them, carried over from the last
  bool fin16_ = false;
  const char* bloque_ = nullptr;     // the block being split into lines
  std::size_t largo_ = 0;            // its bytes
  std::size_t desde_ = 0;            // start of the next line in it
  std::uint64_t posicion_ = 0;       // offset in the file of the block
  std::uint64_t inicio_ = 0;         // offset in the file of the line
  std::unique_ptr<char[]> partida_;  // a line running across blocks
  std::size_t largo_partida_ = 0;
  bool larga_ = false;   // pieces of a long line are being handed out
  bool primera_ = true;  // the next line is the extract's first
  bool guardar_ = false;
  std::unique_ptr<char[]> en_memoria_;  // the kept pieces, first bytes
  int guardadas_ = -1;                  // the temporary file of the rest
  std::uint64_t largo_guardado_ = 0;
  Paginas releido_;                // bytes read again
  Falla falla_ = Falla::kNinguna;  // the first failure
  std::string motivo_;             // its reason
  std::string sin_guardar_;        // why a piece of the long line was not kept
  bool terminado_ = false;         // the end of the file was met
  bool pendiente_ = false;         // the block read is still to be taken
};

}  // namespace conversor

#endif  // NOMINA_APP_BLOQUES_H
