// The PDF text encoding: UTF-8 to Windows-1252 for the standard fonts, and
// Windows-1252 to UTF-8 for the TrueType fonts and the document information.
#include "nomina/pdf/internal/winansi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::string;

TEST(AWinansi, Casos) {
  struct {
    const char* nombre;
    string entrada, esperado;
  } casos[] = {
      {"ascii", "Recibo de pago 2024 |~", "Recibo de pago 2024 |~"},
      {"vacio", "", ""},
      {"utf8",
       "A\xC3\xB1o \xC3\x91"
       "and\xC3\xBA",
       "A\xF1o \xD1"
       "and\xFA"},
      {"latin1 tal cual",
       "A\xF1o \xD1"
       "and\xFA",
       "A\xF1o \xD1"
       "and\xFA"},
      {"zona 0x80-0x9F", "\xE2\x82\xAC\xE2\x80\x94\xC5\xA0\xC5\xB8",
       "\x80\x97\x8A\x9F"},
      {"sin glifo", "\xE6\x97\xA5 \xF0\x9F\x98\x80 \xCE\xA9", "? ? ?"},
      {"control C1", "a\xC2\x85z", "a?z"},
      {"limites latin1", "\xC2\xA0\xC3\xBF", "\xA0\xFF"},
      {"sobrelarga",
       "\xC0\xAF"
       "a",
       "\xC0\xAF"
       "a"},
      {"sustituto", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"truncada", "x\xE2\x82", "x\xE2\x82"},
      {"mas alla de U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
      {"mezcla invalida", "\xC3\xB1\xF1", "\xC3\xB1\xF1"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(nomina::detail::a_winansi(c.entrada), c.esperado);
  }
}

// a_utf8 is the way back: Windows-1252 bytes become UTF-8, valid UTF-8 stays.
TEST(AUtf8, Casos) {
  struct {
    const char* nombre;
    string entrada, esperado;
  } casos[] = {
      {"ascii", "Recibo 2024 |~", "Recibo 2024 |~"},
      {"vacio", "", ""},
      {"utf8 tal cual", "A\xC3\xB1o \xE2\x82\xAC \xF0\x9F\x98\x80",
       "A\xC3\xB1o \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"latin1", "A\xF1o \xD1", "A\xC3\xB1o \xC3\x91"},
      {"zona 0x80-0x9F", "\x80\x97\x8A\x9F",
       "\xE2\x82\xAC\xE2\x80\x94\xC5\xA0\xC5\xB8"},
      {"sin caracter en 1252", "a\x81\x8D\x8F\x90\x9Dz", "a?????z"},
      {"limites", "\xA0\xFF", "\xC2\xA0\xC3\xBF"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(nomina::detail::a_utf8(c.entrada), c.esperado);
  }
  // Every byte with a character in Windows-1252 comes back.
  for (int b = 1; b < 256; ++b) {
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    const string uno(1, static_cast<char>(b));
    EXPECT_EQ(nomina::detail::a_winansi(nomina::detail::a_utf8(uno)), uno) << b;
  }
}

}  // namespace
