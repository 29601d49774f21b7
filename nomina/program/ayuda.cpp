/*
 * Matches the first argument against two exact options and sends either answer through one
 * write-and-flush helper, whose result becomes the exit status.
 */
#include "nomina/program/ayuda.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nomina/context/contexto.h"
#include "nomina/version.h"

namespace {

int escribir(const std::string& texto) {
  const bool escrito =
      std::fwrite(texto.data(), 1, texto.size(), stdout) == texto.size();
  // The flush comes first so that it runs even after a short write; it reveals failures that
  // buffering hid, such as a full disk.
  return std::fflush(stdout) == 0 && escrito ? 0 : 1;
}

}  // namespace

int escribir_ayuda(const std::string& ayuda) { return escribir(ayuda); }

int escribir_version() {
  return escribir((idprog.empty() ? std::string("nomina") : idprog) +
                  " (nomina) " + NOMINA_VERSION + "\n");
}

int ayuda_o_version(int argc, char** argv, const std::string& ayuda) {
  if (argc < 2 || std::getenv("GATEWAY_INTERFACE") != nullptr) return -1;
  if (std::strcmp(argv[1], "--help") == 0) return escribir_ayuda(ayuda);
  if (std::strcmp(argv[1], "--version") == 0) return escribir_version();
  return -1;
}
