// The one way the library starts a child process: a program and its
// arguments, with no shell in between, optionally with its standard output
// sent to a file, waited for until it ends.
//
//   int rc = ejecutar_programa({"iconv", "-f", "ISO-8859-15", "-t", "UTF-8",
//                               "--", origen}, destino);
//
// Nothing in an argument is interpreted: spaces, quotes, ';' or "$(...)"
// reach the program as they stand.
#ifndef NOMINA_FILES_EJECUTAR_H
#define NOMINA_FILES_EJECUTAR_H

#include <string>
#include <vector>

// Starts argumentos[0] (searched in PATH when it holds no '/') with
// `argumentos` as its argument vector and this process's environment, and
// waits for it. Standard output goes to `salida`, created or truncated, when
// that is not empty; otherwise it is inherited (this process's stdout is
// flushed first). Standard input and error are inherited.
// Returns the program's exit code, 128 + the signal number when a signal
// ended it, or -1 when it could not be started: empty `argumentos`, program
// not found or not executable, or `salida` not openable (then nothing runs).
// Writes no message. Safe to call from several threads at once.
int ejecutar_programa(const std::vector<std::string>& argumentos,
                      const std::string& salida = std::string());

#endif  // NOMINA_FILES_EJECUTAR_H
