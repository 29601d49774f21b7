// The replacement tables of CL002_CADENAS::conver_char, for the tests and
// the fuzz target that apply them entry by entry. Not installed.
#ifndef NOMINA_TEXT_INTERNAL_CARACTERES_H
#define NOMINA_TEXT_INTERNAL_CARACTERES_H

#include <string_view>
#include <vector>

namespace nomina::detail {

// One replacement of a conver_char table.
struct Sustitucion {
  std::string_view buscado;
  std::string_view reemplazo;
};

// The table of conver_char mode 1, 2 (the repairs of UTF-8 text) or 3, in
// its order; empty for any other mode. For tests that apply it entry by
// entry with CL002_CADENAS::reemplazar.
std::vector<Sustitucion> tabla_conver_char(int modo);

}  // namespace nomina::detail

#endif  // NOMINA_TEXT_INTERNAL_CARACTERES_H
