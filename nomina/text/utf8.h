// UTF-8 as the library reads it: well-formed sequences only, that is no
// overlong forms, no surrogates (U+D800-U+DFFF) and nothing above U+10FFFF.
// The converter checks its records with it and writes ISO-8859-15 text as
// UTF-8 through it; the PDF printing decodes its texts with it.
//
//   utf8_valido("ni\xC3\xB1o")                 == true
//   utf8_valido("ni\xF1o")                     == false   // ISO-8859-15
//   utf8_prefijo_valido("ni\xF1o")             == 2
//   char32_t c;
//   utf8_caracter("\xC3\xB1", 0, &c)           == 2, c == U+00F1
//   char b[4];
//   utf8_codificar(caracter_iso8859_15(0xA4), b) == 3   // "\xE2\x82\xAC"
#ifndef NOMINA_TEXT_UTF8_H
#define NOMINA_TEXT_UTF8_H

#include <cstddef>
#include <string_view>

// True when every byte of the text belongs to a well-formed UTF-8 sequence
// (the empty text and plain ASCII included). Runs of ASCII are passed over
// many bytes at a time.
bool utf8_valido(std::string_view texto);

// The length in bytes of the longest start of the text made of whole
// well-formed characters: texto.size() exactly when utf8_valido(texto). A
// character cut by the end of the text is not part of it, so a text read in
// pieces is checked by carrying the unchecked bytes over to the next piece.
std::size_t utf8_prefijo_valido(std::string_view texto);

// The number of bytes (1 to 3) at the end of the text that begin a
// well-formed character cut by the end, which the next piece of a text read
// in pieces may complete; 0 when the text ends with a whole character or
// with bytes that begin none.
//
//   utf8_cortado("ab\xE2\x82") == 2      utf8_cortado("ab\xE2\x41") == 0
std::size_t utf8_cortado(std::string_view texto);

// The length in bytes (1 to 4) of the well-formed character that starts at
// byte `i` of the text, with its code point in *caracter (when not null);
// 0 when none starts there: a byte that cannot begin one, a sequence cut by
// the end of the text or broken before its end, or `i` past the end.
std::size_t utf8_caracter(std::string_view texto, std::size_t i,
                          char32_t* caracter);

// Writes the UTF-8 form of the code point at `destino` (room for 4 bytes)
// and returns its length, 1 to 4; 0, writing nothing, for a surrogate or a
// value above U+10FFFF.
std::size_t utf8_codificar(char32_t caracter, char* destino);

// The character that byte `b` stands for in ISO-8859-15, the suite's 8-bit
// Latin encoding: ISO-8859-1 but for the euro sign at 0xA4 and the letters
// Š š Ž ž Œ œ Ÿ at 0xA6, 0xA8, 0xB4, 0xB8, 0xBC, 0xBD and 0xBE. Every byte
// stands for one (0x80-0x9F for the control characters U+0080-U+009F).
char32_t caracter_iso8859_15(unsigned char b);

#endif  // NOMINA_TEXT_UTF8_H
