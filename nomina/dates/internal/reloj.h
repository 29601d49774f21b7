// The clock seam: the clock that CL004_FECHAS::hoy reads, replaceable by a
// test that needs a fixed moment. Not installed; programs never use it.
//
//   std::tm enero() { ... }
//   auto previo = nomina::detail::sustituir_reloj(enero);
//   ...
//   nomina::detail::sustituir_reloj(previo);
//
// Every seam of the library has this shape: a function pointer type, and one
// sustituir_* that installs a replacement (nullptr puts the real one back)
// and returns the one installed before. The exchange is atomic.
#ifndef NOMINA_DATES_INTERNAL_RELOJ_H
#define NOMINA_DATES_INTERNAL_RELOJ_H

#include <ctime>

namespace nomina::detail {

// The current local time broken down. Only tm_year, tm_mon, tm_mday,
// tm_hour, tm_min and tm_sec are used.
using reloj_local = std::tm (*)();

reloj_local sustituir_reloj(reloj_local sustituto);

// The local time now from the clock in use: the system clock (localtime_r)
// unless a replacement is installed. What hoy, the process identifier, the
// audit log and the PDF dates read.
std::tm leer_reloj();

}  // namespace nomina::detail

#endif  // NOMINA_DATES_INTERNAL_RELOJ_H
