// The part of entrar that needs no database server, for the parameter
// reading's fuzz target. Not installed.
#ifndef NOMINA_PROGRAM_INTERNAL_ENTRADA_H
#define NOMINA_PROGRAM_INTERNAL_ENTRADA_H

namespace nomina::detail {
// The part of entrar that needs no database server: reads the parameters,
// fills parametros, entorno (CGI form), sgbd, bd and proceso, checks the
// server against the installation's list, and writes the refusals 100 to
// 121. 1 when refused; 0 when the program may go on, with *validar true
// when the user must still be checked against the database (the process
// number is not 1 to 99). entrar is this, then those checks; the fuzz
// target drives it alone.
int leer_entrada(int argc, char** argv, bool* validar);
}  // namespace nomina::detail

#endif  // NOMINA_PROGRAM_INTERNAL_ENTRADA_H
