// Runs a piece of code in a child process and captures what it writes to
// standard output, so that process-wide state (the message counter, the
// context records) starts fresh and exact output bytes can be checked.
//
//   Hijo h = en_hijo([] { mensajes("hola"); return 0; });
//   EXPECT_EQ(h.salida, "hola\n");  // no web server: no CGI header
#ifndef NOMINA_TESTS_SUPPORT_HIJO_H
#define NOMINA_TESTS_SUPPORT_HIJO_H

#include <functional>
#include <string>
#include <vector>

struct Hijo {
  std::string salida;   // everything written to standard output
  std::string errores;  // everything written to standard error
  int estado = -1;      // exit code, or 128 + signal number
};

// Forks, runs `cuerpo` in the child (its return value is the exit code) and
// waits for it.
Hijo en_hijo(const std::function<int()>& cuerpo);

// Runs a program with its arguments (no shell), with optional extra
// environment entries ("VAR=value") and optional standard input.
Hijo ejecutar(const std::vector<std::string>& argumentos,
              const std::vector<std::string>& entorno = {},
              const std::string& entrada = {});

#endif  // NOMINA_TESTS_SUPPORT_HIJO_H
