#include "nomina/files/ejecutar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nomina/files/internal/ejecutar.h"
#include "support/hijo.h"
#include "support/temporal.h"

namespace {

TEST(EjecutarPrograma, ExitCodeAndSignal) {
  struct Caso {
    std::vector<std::string> argumentos;
    int esperado;
  } casos[] = {
      {{"true"}, 0},        // found through PATH
      {{"/bin/false"}, 1},  // a path is used as it stands
      {{"/bin/sh", "-c", "exit 37"}, 37},
      {{"/bin/sh", "-c", "kill -9 $$"}, 128 + 9},
      {{"/bin/sh", "-c", "kill -15 $$"}, 128 + 15},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.argumentos.back());
    EXPECT_EQ(ejecutar_programa(c.argumentos), c.esperado);
  }
}

TEST(EjecutarPrograma, CannotStart) {
  DirectorioTemporal dir;
  std::string no_ejecutable = dir.ruta() + "/datos.txt";
  ASSERT_TRUE(escribir_archivo(no_ejecutable, "echo hola\n"));
  const std::vector<std::string> errores[] = {
      {},
      {""},
      {"programa-que-no-existe-en-ninguna-parte"},
      {dir.ruta() + "/no-existe"},
      {no_ejecutable},
      {dir.ruta()},
  };
  for (const auto& argumentos : errores) {
    SCOPED_TRACE(argumentos.empty() ? "(none)" : argumentos[0]);
    EXPECT_EQ(ejecutar_programa(argumentos), -1);
  }
}

// Every argument reaches the program whole; nothing is read by a shell.
TEST(EjecutarPrograma, ArgumentsVerbatimToOutputFile) {
  DirectorioTemporal dir;
  std::string salida = dir.ruta() + "/sal ida;$(x).txt";
  ASSERT_TRUE(
      escribir_archivo(salida, "contenido anterior que es mas largo\n"));
  const std::vector<std::string> argumentos = {
      "printf",     "[%s]\n", "a b", "'c'", "\"d\"", "e;f",
      "$(touch g)", "`h`",    "-n",  "",    "*"};
  EXPECT_EQ(ejecutar_programa(argumentos, salida), 0);
  EXPECT_EQ(
      leer_archivo(salida),
      "[a b]\n['c']\n[\"d\"]\n[e;f]\n[$(touch g)]\n[`h`]\n[-n]\n[]\n[*]\n");
}

TEST(EjecutarPrograma, UnopenableOutputRunsNothing) {
  DirectorioTemporal dir;
  std::string marca = dir.ruta() + "/marca";
  EXPECT_EQ(ejecutar_programa({"touch", marca}, dir.ruta() + "/no/existe.txt"),
            -1);
  EXPECT_EQ(ejecutar_programa({"touch", marca}, dir.ruta()),
            -1);  // a directory
  EXPECT_EQ(leer_archivo(marca), "");
  EXPECT_EQ(ejecutar_programa({"touch", marca}), 0);
}

// Without an output file the child writes to this process's stdout, after
// what this process had buffered.
TEST(EjecutarPrograma, InheritedOutputKeepsOrder) {
  Hijo h = en_hijo([] {
    std::fputs("antes\n", stdout);
    int rc = ejecutar_programa({"echo", "hijo"});
    std::fputs("despues\n", stdout);
    return rc;
  });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "antes\nhijo\ndespues\n");
}

int falso(const std::vector<std::string>& argumentos,
          const std::string& salida) {
  return static_cast<int>(argumentos.size()) * 100 +
         static_cast<int>(salida.size());
}

TEST(EjecutarPrograma, ReplaceableForTests) {
  EXPECT_EQ(nomina::detail::sustituir_ejecutar_programa(falso), nullptr);
  EXPECT_EQ(ejecutar_programa({"true", "x"}, "abc"), 203);
  EXPECT_EQ(nomina::detail::sustituir_ejecutar_programa(nullptr), &falso);
  EXPECT_EQ(ejecutar_programa({"/bin/sh", "-c", "exit 5"}), 5);
}

}  // namespace
