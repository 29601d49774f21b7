// Text for libharu's WinAnsiEncoding fonts (Windows-1252), used inside the
// PDF printing code only.
//
//   nomina::detail::a_winansi("N\xC3\xB3mina") == "N\xF3mina"   // UTF-8 in,
//   1252 out nomina::detail::a_winansi("N\xF3mina")     == "N\xF3mina"   //
//   Latin bytes kept
#ifndef NOMINA_PDF_WINANSI_H
#define NOMINA_PDF_WINANSI_H

#include <string>

namespace nomina::detail {

// A text that is valid UTF-8 and holds at least one non-ASCII character is
// converted character by character to Windows-1252; a character with no glyph
// there (C1 controls, Greek, CJK, emoji...) becomes '?'. Any other text (plain
// ASCII, or bytes that are not valid UTF-8, such as ISO-8859-1) is returned
// unchanged, byte for byte.
std::string a_winansi(const std::string& texto);

}  // namespace nomina::detail

#endif  // NOMINA_PDF_WINANSI_H
