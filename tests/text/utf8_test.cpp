/*
 * Checks the UTF-8 helpers from both sides: tables of hand-picked byte strings fix what counts as
 * a valid prefix or a cut ending, and loops over whole ranges compare the encoder with the decoder
 * and the ISO-8859-15 mapping with iconv. The tests share no state, so they can run in any order.
 */
#include "nomina/text/utf8.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

using std::string;

TEST(Utf8, PrefijoValido) {
  const string ascii(100, 'a');
  struct {
    const char* caso;
    string texto;
    size_t prefijo;
  } casos[] = {
      {"empty", "", 0},
      {"ASCII", "abc", 3},
      {"two-byte letter", "ni\xC3\xB1o", 5},
      {"ISO-8859-15 letter", "ni\xF1o", 2},
      {"character cut by the end", "ab\xE2\x82", 2},
      {"lead byte alone at the end", "ab\xF0", 2},
      {"continuation byte first",
       "\x80"
       "a",
       0},
      {"overlong form", "a\xC0\xAF", 1},
      {"surrogate", "a\xED\xA0\x80", 1},
      {"above U+10FFFF", "a\xF4\x90\x80\x80", 1},
      {"four-byte character", "\xF0\x9F\x98\x80z", 5},
      {"U+FFFF is well-formed", "\xEF\xBF\xBF", 3},
      {"after a long run of ASCII", ascii + "\xFF" + ascii, 100},
      {"cut after a long run of ASCII", ascii + "\xC3", 100},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    EXPECT_EQ(utf8_prefijo_valido(c.texto), c.prefijo);
    // A text is valid exactly when its valid prefix reaches its end, so the empty text counts as
    // valid (0 == 0).
    EXPECT_EQ(utf8_valido(c.texto), c.prefijo == c.texto.size());
  }
}

// A byte that is not UTF-8 is found wherever it lies in a run of ASCII,
// whatever step of the fast passes it falls in.
TEST(Utf8, PrefijoEnCadaLugar) {
  for (size_t lugar = 0; lugar < 200; ++lugar) {
    SCOPED_TRACE(lugar);
    string texto(240, 'C');
    // 0xD1 opens a two-byte character, but the 'C' after it cannot continue one, so the prefix
    // ends just before it. The last place tried is 199 of 240, so ASCII always follows.
    texto[lugar] = '\xD1';
    EXPECT_EQ(utf8_prefijo_valido(texto), lugar);
  }
}

// The result counts the final bytes that more input could still complete: "a\xE2\x82" gives 2,
// while "a\xE0\x80" gives 0 because no third byte makes it valid.
TEST(Utf8, Cortado) {
  struct {
    const char* caso;
    string texto;
    size_t cortado;
  } casos[] = {
      {"empty", "", 0},
      {"whole characters", "a\xC3\xB1", 0},
      {"two-byte character cut", "a\xC3", 1},
      {"three-byte character cut after one", "a\xE2", 1},
      {"three-byte character cut after two", "a\xE2\x82", 2},
      {"four-byte character cut after three", "\xF0\x9F\x98", 3},
      {"byte that begins none", "a\xFF", 0},
      {"continuation bytes alone", "a\x82\x82", 0},
      {"overlong start", "a\xE0\x80", 0},
      {"surrogate start", "a\xED\xA0", 0},
      {"above U+10FFFF", "a\xF4\x90", 0},
      {"broken before the cut", "\xE2\x41", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    EXPECT_EQ(utf8_cortado(c.texto), c.cortado);
  }
}

// Every code point is written as the decoder reads it back; surrogates and
// values past U+10FFFF are not written.
TEST(Utf8, CodificarYLeerDeVuelta) {
  // The range runs one past U+10FFFF so that the upper refusal is tried too.
  for (char32_t c = 0; c <= 0x110000; ++c) {
    char b[4] = {};
    size_t n = utf8_codificar(c, b);
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      ASSERT_EQ(n, 0u) << c;
      continue;
    }
    ASSERT_EQ(n, c < 0x80 ? 1u : c < 0x800 ? 2u : c < 0x10000 ? 3u : 4u) << c;
    char32_t leido = 0;
    ASSERT_EQ(utf8_caracter(std::string_view(b, n), 0, &leido), n) << c;
    ASSERT_EQ(leido, c);
    // Each proper beginning of a character must be reported as cut at its full length: for E2 82
    // AC, one byte gives 1 and two give 2.
    for (size_t corte = 1; corte < n; ++corte) {
      ASSERT_EQ(utf8_cortado(std::string_view(b, corte)), corte) << c;
    }
    ASSERT_EQ(utf8_cortado(std::string_view(b, n)), 0u) << c;
  }
}

// Each of the 256 bytes gives the character that the system's iconv gives.
TEST(Utf8, Iso8859_15ComoIconv) {
  iconv_t cd = iconv_open("UTF-8", "ISO-8859-15");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    char entrada = static_cast<char>(b);
    char salida[8];
    // iconv moves the pointers it is given, so afterwards s marks the end of the bytes written to
    // salida.
    char* e = &entrada;
    char* s = salida;
    size_t quedan_e = 1, quedan_s = sizeof salida;
    ASSERT_NE(iconv(cd, &e, &quedan_e, &s, &quedan_s), static_cast<size_t>(-1));
    char propio[4];
    size_t n = utf8_codificar(
        caracter_iso8859_15(static_cast<unsigned char>(b)), propio);
    EXPECT_EQ(string(propio, n), string(salida, s));
  }
  iconv_close(cd);
}

}  // namespace
