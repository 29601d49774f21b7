// The process seams: what ejecutar_programa and ejecutar_supervisado do,
// replaceable by a test that must drive a caller's error paths. Not
// installed; programs never use them.
//
//   auto previo = nomina::detail::sustituir_ejecutar_programa(
//       [](const std::vector<std::string>&, const std::string&) { return -1; });
//   ...
//   nomina::detail::sustituir_ejecutar_programa(previo);
//
// The shape of every seam (see dates/internal/reloj.h): nullptr puts the
// real implementation back; the one installed before is returned; the
// exchange is atomic.
#ifndef NOMINA_FILES_INTERNAL_EJECUTAR_H
#define NOMINA_FILES_INTERNAL_EJECUTAR_H

#include <string>
#include <vector>

#include "nomina/files/ejecutar.h"

namespace nomina::detail {

// Called with ejecutar_programa's own arguments; its result is returned
// instead of starting anything.
using ejecutor_programa = int (*)(const std::vector<std::string>& argumentos,
                                  const std::string& salida);

ejecutor_programa sustituir_ejecutar_programa(ejecutor_programa sustituto);

// Called with ejecutar_supervisado's own argument; its result is returned
// instead of starting anything.
using ejecutor_supervisado =
    est_ejecucion_resultado (*)(const est_ejecucion& orden);

ejecutor_supervisado sustituir_ejecutar_supervisado(
    ejecutor_supervisado sustituto);

}  // namespace nomina::detail

#endif  // NOMINA_FILES_INTERNAL_EJECUTAR_H
