// Conversion between the suite's three forms of text: percent-escaped text of
// a CGI request, 8-bit Latin text (ISO-8859-1/-15) and UTF-8 text.
//
//   CL002_CADENAS::conver_char("a%20b%3D", 1)   == "a b="
//   correccion_char("ni\xF1o")                  == "ni\xC3\xB1o"
//
// CL002_CADENAS::conver_char(texto, modo) is declared with the other text
// operations in text/cadenas.h and defined here, in caracteres.cpp; its
// modes are:
//   1  decodes exactly these escapes, case-sensitive: %2B %3C %3E %3D %20 %22
//      %27 and the UTF-8 escapes of the degree sign, a e i o u A E I O U with
//      acute accent, n and N with tilde ("%C3%B1"). Any other escape ("%26",
//      "%2F", lower-case "%c3%b1") stays as it is, and '+' stays a plus sign.
//   2  to UTF-8, always valid UTF-8. A text that is valid UTF-8 already,
//      with some byte above 0x7F before its first NUL, is given back whole
//      with the Spanish letters that were encoded to UTF-8 twice (read as
//      Windows-1252) repaired. Any other text is read as Latin-1
//      (ISO-8859-1) up to its first NUL, and every byte 0x80-0xFF becomes
//      the UTF-8 form of the same code point: the letters as correccion_char
//      writes them, and the signs too ("\xBFQu\xE9?" gives "¿Qué?",
//      "Stra\xDF\x65" "Straße"); plain ASCII comes back as it is.
//   3  folds the UTF-8 letters a e i o u A E I O U with acute accent and
//      n/N with tilde to their ASCII letters; every other byte stays.
//   any other mode: the text unchanged.
// Each table is applied in one pass over the text, with the result of
// applying its entries one after the other, each over the whole text.
#ifndef NOMINA_TEXT_CARACTERES_H
#define NOMINA_TEXT_CARACTERES_H

#include <string>

#include "nomina/text/cadenas.h"

// The 8-bit Latin text as UTF-8, byte by byte, up to the first NUL:
// 0x01-0x7F and 0xD7, 0xDD, 0xDE, 0xDF, 0xF7 are kept; the letters 0xC0-0xFF
// become 0xC3 and the byte minus 0x40; a byte 0x80-0xBF becomes the marker
// "::ERRCOD<signed value>::" (0xB0 gives "::ERRCOD-80::") and the conversion
// goes on. UTF-8 text therefore always produces markers.
std::string correccion_char(const std::string& texto);

#endif  // NOMINA_TEXT_CARACTERES_H
