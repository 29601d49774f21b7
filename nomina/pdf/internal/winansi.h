// Text for libharu, used inside the PDF printing code only: the standard
// fonts take Windows-1252 (WinAnsi) bytes, the TrueType fonts and the
// document information UTF-8.
//
//   nomina::detail::a_winansi("N\xC3\xB3mina") == "N\xF3mina"      // UTF-8 in
//   nomina::detail::a_winansi("N\xF3mina")     == "N\xF3mina"      // kept
//   nomina::detail::a_utf8("N\xF3mina")        == "N\xC3\xB3mina"  // Latin in
#ifndef NOMINA_PDF_INTERNAL_WINANSI_H
#define NOMINA_PDF_INTERNAL_WINANSI_H

#include <string>

namespace nomina::detail {

// A text that is valid UTF-8 and holds at least one non-ASCII character is
// converted character by character to Windows-1252; a character with no glyph
// there (C1 controls, Greek, CJK, emoji...) becomes '?'. Any other text (plain
// ASCII, or bytes that are not valid UTF-8, such as ISO-8859-1) is returned
// unchanged, byte for byte.
std::string a_winansi(const std::string& texto);

// The other way, for libharu's UTF-8 fonts and strings: a text that is valid
// UTF-8 is returned unchanged; any other is read as Windows-1252 bytes and
// written in UTF-8, the five bytes without a character there (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) becoming '?'.
//   nomina::detail::a_utf8("A\xF1o") == "A\xC3\xB1o"
std::string a_utf8(const std::string& texto);

// A text (UTF-8 or Windows-1252, read as a_utf8 reads it) as a string of the
// document information: its PDFDocEncoding bytes when every character has
// the same code there as in Latin-1 (U+0020-U+007E, U+00A1-U+00FF but
// U+00AD), and *utf16 false; otherwise UTF-16BE with its byte order mark,
// characters beyond U+FFFF as surrogate pairs, and *utf16 true.
//   texto_informacion("Ib\xC3\xA1\xC3\xB1""ez", &u) == "Ib\xE1\xF1""ez"
std::string texto_informacion(const std::string& texto, bool* utf16);

}  // namespace nomina::detail

#endif  // NOMINA_PDF_INTERNAL_WINANSI_H
