// The process seam: what ejecutar_programa does, replaceable by a test that
// must drive a caller's error paths. Not installed; programs never use it.
//
//   auto previo = nomina::detail::sustituir_ejecutar_programa(
//       [](const std::vector<std::string>&, const std::string&) { return -1;
//       });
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

namespace nomina::detail {

// Called with ejecutar_programa's own arguments; its result is returned
// instead of starting anything.
using ejecutor_programa = int (*)(const std::vector<std::string>& argumentos,
                                  const std::string& salida);

ejecutor_programa sustituir_ejecutar_programa(ejecutor_programa sustituto);

}  // namespace nomina::detail

#endif  // NOMINA_FILES_INTERNAL_EJECUTAR_H
