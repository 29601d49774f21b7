// What a program of the suite answers to --help and --version, so that each
// can be asked from a shell what it takes and which library it runs on.
//
//   const char kAyuda[] =
//       "Uso: mi_programa CADENA_CONEXION CADENA_PROCESO\n"
//       "...\n"
//       "Ejemplo: ...\n"
//       "Estado de salida: 0 ..., 1 ...\n";
//
//   int main(int argc, char** argv) {
//     const int estado = ayuda_o_version(argc, argv, kAyuda);
//     if (estado >= 0) return estado;  // it asked for the usage or version
//     if (entrar(argc, argv) != 0) return 1;
//     ...
//
// The answers go straight to standard output, never through mensajes: no
// CGI header, no message counted.
#ifndef NOMINA_PROGRAM_AYUDA_H
#define NOMINA_PROGRAM_AYUDA_H

#include <string>

// When the first argument is exactly "--help" or "--version" and no web
// server started the program, writes `ayuda` (escribir_ayuda) or the
// version line (escribir_version) and gives the program's exit status: 0,
// or 1 when standard output could not be written. -1 otherwise, with
// nothing written and the arguments untouched: the program goes on.
//
// Under a web server (GATEWAY_INTERFACE set) it always gives -1: a server
// may hand a query string over as the one argument, so a visitor's
// "?--help" stays a parameter for entrar.
int ayuda_o_version(int argc, char** argv, const std::string& ayuda);

// Writes `ayuda` to standard output as it stands and flushes: 0, or 1 when
// it could not be written. For a program that reads its options itself
// (getopt_long).
int escribir_ayuda(const std::string& ayuda);

// Writes the program's identifier and the library's version,
//   "lista_empleados (nomina) 0.3.0"
// and a line end to standard output and flushes: 0, or 1 when it could not
// be written. The version is NOMINA_VERSION of the library the program
// runs on (with the shared library, the installed one); the identifier is
// idprog, "nomina" in a program that names nothing.
int escribir_version();

#endif  // NOMINA_PROGRAM_AYUDA_H
