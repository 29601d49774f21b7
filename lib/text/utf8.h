// UTF-8 as the library reads it: well-formed sequences only, that is no
// overlong forms, no surrogates (U+D800-U+DFFF) and nothing above U+10FFFF.
// The converter checks its lines with it and the PDF printing decodes its
// texts with it.
//
//   utf8_valido("ni\xC3\xB1o")          == true
//   utf8_valido("ni\xF1o")              == false   // ISO-8859-15
//   char32_t c;
//   utf8_caracter("\xC3\xB1", 0, &c)    == 2, c == U+00F1
#ifndef NOMINA_TEXT_UTF8_H
#define NOMINA_TEXT_UTF8_H

#include <cstddef>
#include <string_view>

// True when every byte of the text belongs to a well-formed UTF-8 sequence
// (the empty text and plain ASCII included). Runs of ASCII are passed over
// many bytes at a time.
bool utf8_valido(std::string_view texto);

// The length in bytes (1 to 4) of the well-formed character that starts at
// byte `i` of the text, with its code point in *caracter (when not null);
// 0 when none starts there: a byte that cannot begin one, a sequence cut by
// the end of the text or broken before its end, or `i` past the end.
std::size_t utf8_caracter(std::string_view texto, std::size_t i,
                          char32_t* caracter);

#endif  // NOMINA_TEXT_UTF8_H
