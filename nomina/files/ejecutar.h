// The one way the library starts a child process: a program and its
// arguments, with no shell in between, waited for until it ends; either
// plainly (ejecutar_programa, its standard output optionally sent to a file)
// or supervised (ejecutar_supervisado: in a process group of its own, with a
// time limit, extra environment entries and its output captured).
//
//   int rc = ejecutar_programa({"iconv", "-f", "ISO-8859-15", "-t", "UTF-8",
//                               "--", origen}, destino);
//
//   est_ejecucion orden;
//   orden.argumentos = {"/bin/sh", "-c", linea};
//   orden.entorno = {"LC_ALL=C.UTF-8"};
//   orden.segundos = 120;
//   est_ejecucion_resultado r = ejecutar_supervisado(orden);
//   // r.estado 0, r.salida "...", r.errores ""; or r.vencido after 120 s
//
// Nothing in an argument is interpreted: spaces, quotes, ';' or "$(...)"
// reach the program as they stand.
#ifndef NOMINA_FILES_EJECUTAR_H
#define NOMINA_FILES_EJECUTAR_H

#include <cstddef>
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

// What ejecutar_supervisado runs and how.
struct est_ejecucion {
  // The program (searched in PATH when it holds no '/') and its argument
  // vector, as for ejecutar_programa.
  std::vector<std::string> argumentos;
  // "NOMBRE=valor" entries for the child only: each replaces the entry of
  // that name in this process's environment, or is added; this process's
  // own environment is left as it is. An entry without '=' is ignored.
  std::vector<std::string> entorno;
  // The time limit in seconds, 0 for none. At the limit the child's whole
  // process group gets SIGTERM, and SIGKILL 2 s later if any of it is left.
  unsigned int segundos = 0;
  // Bytes kept of the standard output, and as many of the standard error;
  // what comes beyond is read and dropped, so the child never blocks.
  std::size_t tope = 8192;
};

// How a supervised run ended.
struct est_ejecucion_resultado {
  // The exit code; 128 + the signal number when a signal ended the program
  // (the time limit's included); -1 when it could not be started (then
  // nothing ran).
  int estado = -1;
  bool iniciado = false;   // whether the program started
  int senal = 0;           // the signal that ended it, 0 when it exited
  bool vencido = false;    // ended by the time limit
  std::string salida;      // its standard output, at most `tope` bytes
  std::string errores;     // its standard error, at most `tope` bytes
  bool recortado = false;  // bytes beyond `tope` were dropped
  double segundos = 0;     // from start to end, wall clock
};

// Starts the program as the leader of a new process group, with standard
// input from /dev/null and standard output and error into pipes of this
// process (never this process's own), and waits for it. Whatever it starts
// stays in its group unless it leaves it, so the time limit ends all of it.
// Once the program has ended, what is left of its group may keep the pipes
// open for at most 1 s more (within the limit); then it is killed with
// SIGKILL and its status is still the program's. Writes no message. Safe to
// call from several threads at once; the descriptors it opens are never
// inherited by children other threads start.
est_ejecucion_resultado ejecutar_supervisado(const est_ejecucion& orden);

#endif  // NOMINA_FILES_EJECUTAR_H
