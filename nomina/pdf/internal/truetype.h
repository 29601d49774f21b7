// The check a TrueType file passes before libharu reads it, used inside the
// PDF printing code only.
//
//   nomina::detail::truetype_valida(leer("DejaVuSans.ttf"))  == true
//   nomina::detail::truetype_valida("esto no es una fuente")  == false
#ifndef NOMINA_PDF_INTERNAL_TRUETYPE_H
#define NOMINA_PDF_INTERNAL_TRUETYPE_H

#include <string_view>

namespace nomina::detail {

// True when `fuente` is a TrueType font (outlines in a glyf table) that
// libharu can read and embed: the tables it reads (head, hhea, maxp, hmtx,
// loca, glyf, cmap with a Unicode subtable of format 4, name, post, OS/2)
// are present and lie inside the file, their counts agree with one another,
// every glyph lies inside glyf and parses (its contours and points, or its
// components, which name existing glyphs and never themselves, however
// deeply). Linear in the size of the file; reads nothing outside it.
bool truetype_valida(std::string_view fuente);

}  // namespace nomina::detail

#endif  // NOMINA_PDF_INTERNAL_TRUETYPE_H
