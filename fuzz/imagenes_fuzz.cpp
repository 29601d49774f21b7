// Prints arbitrary files as images through CL007_IMPRESION: each input is
// drawn as a PNG and as a JPEG, and once more as a PNG after its chunk
// checksums are recomputed, so that mutations reach the decoding of the
// contents instead of stopping at a bad CRC. The seeds (fuzz/imagenes/) are
// a valid RGBA PNG, a valid palette PNG with transparency and a valid JPEG.
// No input may abort the process or draw a sanitizer report, every document
// must be written, and pdfinfo must read every document written.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "nomina/pdf/impresion.h"

extern char** environ;

namespace {

void exigir(bool condicion) {
  if (!condicion) std::abort();
}

const char* const kArchivos[] = {"/salida.pdf"};

// A folder of this process for its three files, removed at exit.
const std::string& carpeta() {
  static const std::string c = [] {
    char plantilla[] = "/tmp/imagenes_fuzz_XXXXXX";
    const char* hecha = mkdtemp(plantilla);
    exigir(hecha != nullptr);
    return std::string(hecha);
  }();
  static const bool limpieza = std::atexit([] {
                                 for (const char* a : kArchivos)
                                   std::remove((c + a).c_str());
                                 rmdir(c.c_str());
                               }) == 0;
  (void)limpieza;
  return c;
}

void escribir(const std::string& ruta, const std::string& bytes) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  exigir(static_cast<bool>(f.flush()));
}

// The same bytes with the CRC of every complete chunk after the PNG
// signature put right.
std::string con_crc_correctos(std::string png) {
  auto leer32 = [&](std::size_t p) {
    return (std::uint32_t{static_cast<unsigned char>(png[p])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(png[p + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(png[p + 2])} << 8) |
           static_cast<unsigned char>(png[p + 3]);
  };
  for (std::size_t p = 8; p + 12 <= png.size();) {
    const std::uint32_t largo = leer32(p);
    if (largo > png.size() - p - 12) break;
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + p + 4), largo + 4);
    for (int i = 0; i < 4; ++i)
      png[p + 8 + largo + i] = static_cast<char>(crc >> (24 - 8 * i));
    p += 12 + largo;
  }
  return png;
}

// pdfinfo's exit status for the file, its output thrown away.
int pdfinfo(const std::string& pdf) {
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
  std::string programa = "pdfinfo";
  std::string archivo = pdf;
  char* argumentos[] = {programa.data(), archivo.data(), nullptr};
  pid_t pid;
  const int r =
      posix_spawnp(&pid, "pdfinfo", &acciones, nullptr, argumentos, environ);
  posix_spawn_file_actions_destroy(&acciones);
  if (r != 0) std::fprintf(stderr, "posix_spawnp: %d\n", r);
  exigir(r == 0);
  // libFuzzer's timer (-timeout) interrupts the wait now and then.
  int estado = 0;
  pid_t w;
  do {
    w = waitpid(pid, &estado, 0);
  } while (w < 0 && errno == EINTR);
  if (w != pid) std::fprintf(stderr, "waitpid: %d\n", errno);
  exigir(w == pid);
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos,
                                      std::size_t largo) {
  const std::string bytes(reinterpret_cast<const char*>(datos), largo);
  // Each input under names of its own: the library prepares an image once
  // per path and identity of the file, and a file rewritten within one tick
  // of the clock at the same size would keep its identity.
  static unsigned long entradas = 0;
  const std::string n = std::to_string(++entradas);
  const std::string tal_cual = carpeta() + "/entrada" + n + ".img";
  const std::string reparada = carpeta() + "/reparada" + n + ".png";
  const std::string pdf = carpeta() + kArchivos[0];
  escribir(tal_cual, bytes);
  escribir(reparada, con_crc_correctos(bytes));

  CL007_IMPRESION impresion;
  exigir(impresion.abrir_documento(0, 0, 1, "Helvetica", 10, pdf) == 0);
  impresion.agregar_pagina();
  impresion.imprimir_imagen(tal_cual, 1, 200, 200, 20, 500);
  impresion.imprimir_imagen(tal_cual, 2, 200, 200, 300, 500);
  impresion.imprimir_imagen(reparada, 1, 200, 200, 20, 200);
  impresion.imprimir_imagen(tal_cual, 1, 50, 50, 300, 200);  // stored once
  exigir(impresion.imprimir_texto("fin", 2, 20, 1, "", 0) == 1);
  impresion.cerrar_documento();
  std::remove(tal_cual.c_str());
  std::remove(reparada.c_str());
  exigir(impresion.guardado);
  const int estado = pdfinfo(pdf);
  if (estado != 0) {
    // The document is kept next to the input that made it.
    std::fprintf(stderr, "pdfinfo: estado %d\n", estado);
    std::rename(pdf.c_str(), "documento-ilegible.pdf");
    std::abort();
  }
  return 0;
}
