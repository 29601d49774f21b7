#include "nomina/program/ayuda.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "nomina/version.h"
#include "support/hijo.h"

namespace {

const char kAyuda[] =
    "Uso: prog CADENA_CONEXION CADENA_PROCESO\n"
    "Ejemplo: prog 'a|b|' '|50|'\n";

struct Respuesta {
  int estado;          // what ayuda_o_version gave, as the exit code + 1
  std::string salida;  // what it wrote to standard output
  std::string errores;
};

// Runs ayuda_o_version(argv) in a child, started by a shell or by a web
// server, with its standard output open or closed.
Respuesta preguntar(std::vector<std::string> argumentos,
                    bool servidor_web = false, bool salida_cerrada = false) {
  const Hijo h = en_hijo([&] {
    if (servidor_web)
      setenv("GATEWAY_INTERFACE", "CGI/1.1", 1);
    else
      unsetenv("GATEWAY_INTERFACE");
    if (salida_cerrada) close(STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    return ayuda_o_version(static_cast<int>(argumentos.size()), argv.data(),
                           kAyuda) +
           1;
  });
  return {h.estado - 1, h.salida, h.errores};
}

// --help and --version as the first argument are answered on standard
// output with status 0; anything else is left to the program, untouched and
// with nothing written.
TEST(AyudaOVersion, ContestaSoloLaPrimeraOpcion) {
  const std::string version =
      std::string("tarelk_07 (nomina) ") + NOMINA_VERSION + "\n";
  struct Caso {
    const char* nombre;
    std::vector<std::string> argumentos;
    int estado;
    std::string salida;
  } casos[] = {
      {"help", {"prog", "--help"}, 0, kAyuda},
      {"version", {"prog", "--version"}, 0, version},
      {"help, then more", {"prog", "--help", "x"}, 0, kAyuda},
      {"no argument", {"prog"}, -1, ""},
      {"a parameter", {"prog", "a|b|"}, -1, ""},
      {"help not first", {"prog", "a|b|", "--help"}, -1, ""},
      {"something like it", {"prog", "--helpx"}, -1, ""},
      {"short form", {"prog", "-h"}, -1, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Respuesta r = preguntar(c.argumentos);
    EXPECT_EQ(r.estado, c.estado);
    EXPECT_EQ(r.salida, c.salida);
    EXPECT_EQ(r.errores, "");
  }
}

// A web server may hand the query string over as the one argument: a
// visitor's "?--help" is a parameter there, never an option.
TEST(AyudaOVersion, BajoUnServidorWebNoHayOpciones) {
  for (const char* opcion : {"--help", "--version"}) {
    SCOPED_TRACE(opcion);
    const Respuesta r = preguntar({"prog", opcion}, true);
    EXPECT_EQ(r.estado, -1);
    EXPECT_EQ(r.salida, "");
  }
}

// An answer that could not be written is not a success.
TEST(AyudaOVersion, SalidaCerradaEsFalla) {
  for (const char* opcion : {"--help", "--version"}) {
    SCOPED_TRACE(opcion);
    EXPECT_EQ(preguntar({"prog", opcion}, false, true).estado, 1);
  }
}

}  // namespace
