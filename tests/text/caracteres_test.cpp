#include "nomina/text/caracteres.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "nomina/text/internal/caracteres.h"
#include "nomina/text/utf8.h"

namespace {

using C = CL002_CADENAS;
using std::string;

struct Caso {
  string entrada;
  int modo;
  string esperado;
};

TEST(ConverChar, Modos) {
  const Caso casos[] = {
      // Mode 1: only the listed escapes, exact case; '+' is not a space.
      {"a%20b%3D%C3%B1", 1, "a b=\xC3\xB1"},
      {"a+b", 1, "a+b"},
      {"%c3%b1", 1, "%c3%b1"},
      {"%26%25%2F", 1, "%26%25%2F"},
      {"%2B%3C%3E%22%27%C2%B0", 1, "+<>\"'\xC2\xB0"},
      {"%C3%A1%C3%A9%C3%AD%C3%B3%C3%BA%C3%81%C3%89%C3%8D%C3%93%C3%9A%C3%91", 1,
       "\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\x81\xC3\x89\xC3\x8D\xC3"
       "\x93"
       "\xC3\x9A\xC3\x91"},
      // An escaped percent sign is not decoded, nor what follows it.
      {"%252B", 1, "%252B"},
      {"%3%3D", 1, "%3="},
      // Mode 2: 8-bit Latin to UTF-8.
      {"ni\xF1o", 2, "ni\xC3\xB1o"},
      {"\xC0\xFF\xD7", 2, "\xC3\x80\xC3\xBF\xC3\x97"},
      // UTF-8 already: returned as given.
      {"ni\xC3\xB1o", 2, "ni\xC3\xB1o"},
      // Every Latin-1 byte gets its UTF-8 form, signs 0x80-0xBF included.
      {"25\xB0 C", 2, "25\xC2\xB0 C"},
      {"\xBFQu\xE9 a\xF1o?", 2, "\xC2\xBFQu\xC3\xA9 a\xC3\xB1o?"},
      {"Stra\xDF\x65", 2, "Stra\xC3\x9F\x65"},
      {"\xA1\xBA\xAA\xD7\xF7\xDD\xDE\x80", 2,
       "\xC2\xA1\xC2\xBA\xC2\xAA\xC3\x97\xC3\xB7\xC3\x9D\xC3\x9E\xC2\x80"},
      // Letters encoded twice are repaired.
      {"\xC3\x83\xC2\xB1", 2, "\xC3\xB1"},
      {"\xC3\x83\xE2\x80\xB0L \xC3\x83\xE2\x80\x9C \xC3\x83\xC5\xA1 "
       "\xC3\x83\xE2\x80\x98",
       2, "\xC3\x89L \xC3\x93 \xC3\x9A \xC3\x91"},
      // Mode 3: Spanish letters to ASCII, others untouched.
      {"\xC3\x81ngel Mu\xC3\xB1oz", 3, "Angel Munoz"},
      {"\xC3\xBC"
       "ber",
       3,
       "\xC3\xBC"
       "ber"},
      {"\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\x89\xC3\x8D\xC3\x93\xC3"
       "\x9A"
       "\xC3\x91",
       3, "aeiouEIOUN"},
      // Other modes leave the text alone.
      {"%20\xF1", 0, "%20\xF1"},
      {"%20\xF1", 4, "%20\xF1"},
      {"%20\xF1", -1, "%20\xF1"},
      {"", 1, ""},
      {"", 2, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.entrada + " / modo " + std::to_string(c.modo));
    EXPECT_EQ(C::conver_char(c.entrada, c.modo), c.esperado);
  }
}

TEST(CorreccionChar, BytePorByte) {
  const std::pair<string, string> casos[] = {
      {"A\xB0"
       "B",
       "A::ERRCOD-80::B"},
      {"\x80\xBF", "::ERRCOD-128::::ERRCOD-65::"},
      {"\xDF", "\xDF"},
      {"\xDD\xDE\xF7", "\xDD\xDE\xF7"},
      {"\xE1", "\xC3\xA1"},
      {"", ""},
      {string("a\0\xF1", 3), "a"},  // stops at the first NUL
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(correccion_char(c.first), c.second);
  }
}

// Every byte 0xC0-0xFF is either a letter taken to UTF-8 or one of the five
// signs kept as they are; folding the letters back recovers the byte.
TEST(CorreccionChar, LetrasLatinasIdaYVuelta) {
  for (int b = 0xC0; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    string r = correccion_char(string(1, static_cast<char>(b)));
    if (b == 0xD7 || b == 0xDD || b == 0xDE || b == 0xDF || b == 0xF7) {
      EXPECT_EQ(r, string(1, static_cast<char>(b)));
    } else {
      ASSERT_EQ(r.size(), 2u);
      EXPECT_EQ(static_cast<unsigned char>(r[0]), 0xC3);
      EXPECT_EQ(static_cast<unsigned char>(r[1]) + 0x40, b);
    }
  }
}

// The table applied entry by entry, each entry over the whole text.
string entrada_por_entrada(string texto, int modo) {
  for (const auto& s : nomina::detail::tabla_conver_char(modo)) {
    texto = C::reemplazar(texto, string(s.buscado), string(s.reemplazo));
  }
  return texto;
}

// Random texts made of the tables' own pieces (searched texts, their
// beginnings and ends, replacements) and other bytes.
string texto_de_piezas(std::mt19937& azar, int modo) {
  std::vector<string> piezas = {"a",    "%",        "%2",   "%C3",
                                "\xC3", "\xC3\x83", "\xC2", "\xE2\x80",
                                " ",    "\xC3\xBC"};
  for (const auto& s : nomina::detail::tabla_conver_char(modo)) {
    piezas.emplace_back(s.buscado);
    piezas.emplace_back(s.reemplazo);
    piezas.emplace_back(s.buscado.substr(1));
    piezas.emplace_back(s.buscado.substr(0, s.buscado.size() - 1));
  }
  string t;
  for (int i = azar() % 12; i > 0; --i) t += piezas[azar() % piezas.size()];
  return t;
}

// Each table in one pass gives what its entries give one after the other.
TEST(ConverChar, UnaPasadaIgualQueEntradaPorEntrada) {
  std::mt19937 azar(22);
  for (int modo : {1, 2, 3}) {
    ASSERT_FALSE(nomina::detail::tabla_conver_char(modo).empty());
    for (int caso = 0; caso < 4000; ++caso) {
      string t = texto_de_piezas(azar, modo);
      // Mode 2 repairs only text that is UTF-8 already.
      if (modo == 2 && !utf8_valido(t)) continue;
      SCOPED_TRACE(testing::PrintToString(t) + " / modo " +
                   std::to_string(modo));
      EXPECT_EQ(C::conver_char(t, modo), entrada_por_entrada(t, modo));
    }
  }
  EXPECT_TRUE(nomina::detail::tabla_conver_char(4).empty());
}

// Mode 2 always gives UTF-8, and text that was not UTF-8 comes back, read as
// code points, as the Latin-1 bytes it was (up to its first NUL).
TEST(ConverChar, Modo2DaUtf8) {
  std::mt19937 azar(2);
  for (int caso = 0; caso < 3000; ++caso) {
    string t;
    for (int i = azar() % 24; i > 0; --i) {
      t += static_cast<char>(caso % 2 ? azar() % 256 : 0x80 + azar() % 128);
      if (azar() % 3 == 0) t += "n";
    }
    SCOPED_TRACE(testing::PrintToString(t));
    string r = C::conver_char(t, 2);
    ASSERT_TRUE(utf8_valido(r));
    if (utf8_valido(t)) continue;
    string latino;
    char32_t c;
    for (size_t i = 0, n; (n = utf8_caracter(r, i, &c)) > 0; i += n) {
      ASSERT_LE(c, 0xFFu);
      latino.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(latino, t.substr(0, t.find('\0')));
  }
}

// A text that held the marker itself still goes back with the repairs.
TEST(ConverChar, MarcaEnElTexto) {
  EXPECT_EQ(C::conver_char("::ERRCOD \xC3\x83\xC2\xA1", 2),
            "::ERRCOD \xC3\xA1");
}

TEST(ConverChar, TextoGrande) {
  string latino(1 << 20, '\xF1');
  string utf8 = C::conver_char(latino, 2);
  ASSERT_EQ(utf8.size(), latino.size() * 2);
  EXPECT_EQ(utf8.substr(0, 4), "\xC3\xB1\xC3\xB1");
  EXPECT_EQ(C::conver_char(utf8, 2), utf8);
  EXPECT_EQ(C::conver_char(utf8, 3), string(1 << 20, 'n'));
}

}  // namespace
