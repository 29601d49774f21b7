// Lookups in the suite's companies file, "../07_aconfig/empresas.txt"
// relative to the working directory: one company per line, fields each
// followed by '|'. A line counts only when it holds at least 10 '|'.
//
//   // line: "ACME|Acme SA de CV|x|qelvar_emp012xyz|...|"
//   referencia_empresa("Acme SA") == "acme"
//   nbd_empresa("Acme SA") == "012"
//
// Threads: no state; the file is opened and read again on every call, so
// calls from any thread are safe and see the file as it stands. Results are
// returned by value.
#ifndef NOMINA_PROGRAM_EMPRESAS_H
#define NOMINA_PROGRAM_EMPRESAS_H

#include <string>

namespace nomina {
// The companies file, relative to the working directory.
inline constexpr char kArchivoEmpresas[] = "../07_aconfig/empresas.txt";
}  // namespace nomina

// Field 1, in lower case, of the first company line that contains `clave`
// anywhere (case-sensitive substring of the whole line, not of one field).
// ":: error ::" when the file cannot be read, no line matches, `clave` is
// empty or the field is empty. No message.
std::string referencia_empresa(std::string clave);

// Characters 11 to 13 (from 1) of field 4 of the first company line that
// contains `clave`; fewer when the field is shorter, ":: error ::" when it
// has 10 characters or fewer and in every case where referencia_empresa
// gives it. No message.
std::string nbd_empresa(std::string clave);

#endif  // NOMINA_PROGRAM_EMPRESAS_H
