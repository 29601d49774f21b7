#include "nomina/text/cadenas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using C = CL002_CADENAS;
using std::string;

TEST(StringChar, CopiaConNulFinal) {
  std::unique_ptr<char[]> a(C::string_char(string("ab\0c", 4)));
  EXPECT_EQ(a[0], 'a');
  EXPECT_EQ(a[2], '\0');
  EXPECT_EQ(a[3], 'c');
  EXPECT_EQ(a[4], '\0');
}

TEST(ConverNum, Casos) {
  struct {
    const char* texto;
    double valor;
  } casos[] = {
      {"  -12.50xyz", -12.5},
      {"abc", 0},
      {".5", 0.5},
      {"1e3", 1},
      {"--5", 0},
      {"-0", 0},
      {"12abc", 12},
      {"1,250.50", 1},
      {"+7", 7},
      {"\t\n 3", 3},
      {"", 0},
      {"-", 0},
      {"5.", 5},
      {"0.0001", 0.0001},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_DOUBLE_EQ(C::conver_num(c.texto), c.valor);
  }
  EXPECT_FALSE(std::signbit(C::conver_num("-0")));
  EXPECT_EQ(C::conver_num(string("4\0"
                                 "5",
                                 3)),
            4);  // ends at the NUL
}

TEST(Subcadena, Casos) {
  struct {
    const char* texto;
    int inicio, largo;
    const char* esperado;
  } casos[] = {
      {"abc", 0, 2, ""},
      {"abc", 4, 1, ""},
      {"", 1, 1, ""},
      {"abc", 2, 0, ""},
      {"abc", 3, 5, "c"},
      {"abc", 1, 9999, "abc"},
      {"abc", 2, 1, "b"},
      {"abc", -5, 2, ""},
      {"abc", 1, -1, ""},
      {"abc", 2147483647, 1, ""},
      {"abc", 1, 2147483647, "abc"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(string(c.texto) + "," + std::to_string(c.inicio));
    EXPECT_EQ(C::subcadena(c.texto, c.inicio, c.largo), c.esperado);
  }
}

TEST(QuitarEspacios, Casos) {
  struct {
    string texto;
    int modo;
    string esperado;
  } casos[] = {
      // A trailing line feed stops the removal of trailing spaces.
      {"\t a b  \n", 0, "a b  \n"},
      {"  a   b  ", 2, "a b"},
      {" x ", 5, " x "},
      {" x ", -1, "x "},
      {" x ", 1, " x"},
      {" x ", 0, "x"},
      {"a \t b", 2, "a \t b"},
      {"     ", 0, ""},
      {"", 2, ""},
      {"x \t", 1, "x \t"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto + "|" + std::to_string(c.modo));
    EXPECT_EQ(C::quitar_espacios(c.texto, c.modo), c.esperado);
  }
}

TEST(Alfanum, SoloLetrasYDigitos) {
  EXPECT_EQ(C::alfanum("A-b_1 \xC3\xB1z9"), "Ab1z9");
  EXPECT_EQ(C::alfanum(""), "");
}

TEST(Justificar, Casos) {
  struct {
    const char* texto;
    int ancho;
    char relleno;
    const char* esperado;
  } casos[] = {
      {"123", 8, '0', "00000123"}, {"ABCDEFGHIJ", 8, '0', "CDEFGHIJ"},
      {"", 3, '*', "***"},         {"abc", 0, '0', "abc"},
      {"abc", 1000, '0', "abc"},   {"abc", 999, ' ', nullptr},
      {"abc", 3, '0', "abc"},      {"abc", -1, '0', "abc"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(string(c.texto) + "," + std::to_string(c.ancho));
    string r = C::justificar(c.texto, c.ancho, c.relleno);
    if (c.esperado) {
      EXPECT_EQ(r, c.esperado);
    } else {
      EXPECT_EQ(r, string(996, ' ') + "abc");
    }
  }
}

TEST(BuscarSecuencia, Casos) {
  struct {
    const char* sec;
    const char* texto;
    int n;
    int esperado;
  } casos[] = {
      {"|", "a|b|c|", 2, 4}, {"|", "a|b|c|", 9999, 3}, {"|", "a|b|c|", 4, 0},
      {"", "abc", 1, 0},     {"abcd", "abc", 1, 0},    {"aa", "aaaa", 9999, 3},
      {"aa", "aaaa", 3, 3},  {"a", "abc", 0, 0},       {"a", "abc", -1, 0},
      {"c", "abc", 1, 3},    {"x", "", 1, 0},          {"b", "abc", 9999, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(string(c.sec) + " in " + c.texto);
    EXPECT_EQ(C::buscar_secuencia(c.sec, c.texto, c.n), c.esperado);
  }
}

TEST(TokenC, Casos) {
  struct {
    const char* texto;
    int n;
    const char* esperado;
  } casos[] = {
      {"01| A |B|", 2, "A"}, {"a|b", 2, ""},      {"a||c|", 2, ""},
      {"abc", 1, ""},        {"a|", 0, ""},       {"a|", 1, "a"},
      {"a|b|", 2, "b"},      {"a|b|", 3, ""},     {"|", 1, ""},
      {"a|b|", -3, ""},      {"\t x  |", 1, "x"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(string(c.texto) + "#" + std::to_string(c.n));
    EXPECT_EQ(C::token_c(c.texto, '|', c.n), c.esperado);
  }
}

// A record of `n` fields "f1::f2::...::fn::".
string registro_de(int n) {
  string r;
  for (int i = 1; i <= n; ++i) r += "f" + std::to_string(i) + "::";
  return r;
}

// Every field read in one pass is the field token_c gives, and beyond the
// last one token_c gives the empty text: random records of separators,
// blanks, letters and NUL bytes.
TEST(CamposC, IgualQueTokenC) {
  std::mt19937 azar(16);
  const char piezas[] = {'|', '|', ' ', '\t', 'a', 'b', '\0', '\n'};
  for (int caso = 0; caso < 3000; ++caso) {
    string r;
    for (int i = azar() % 40; i > 0; --i) r += piezas[azar() % sizeof piezas];
    SCOPED_TRACE(testing::PrintToString(r));
    std::vector<string> campos = C::campos_c(r, '|');
    for (int n = -1; n <= static_cast<int>(campos.size()) + 2; ++n) {
      bool existe = n >= 1 && n <= static_cast<int>(campos.size());
      EXPECT_EQ(C::token_c(r, '|', n), existe ? campos[n - 1] : "") << n;
    }
  }
  EXPECT_EQ(C::campos_c(" a |b||c", '|'), (std::vector<string>{"a", "b", ""}));
  EXPECT_TRUE(C::campos_c("a|b|", '\0').empty());
}

TEST(Token, Casos) {
  const string largo = registro_de(10005);
  struct {
    string texto;
    int n;
    string esperado;
  } casos[] = {
      {"a::b::", 1, "a"},
      {"a::b::", 2, "b"},
      {"a::b::", 3, ""},
      {"a::b", 2, ""},
      {"a:::b::", 2, ""},  // overlapping occurrences
      {"a::b::", 0, ""},
      {"a::b::", std::numeric_limits<int>::min(), ""},
      // Field numbers are field numbers: 9999 does not mean "all" here.
      {largo, 9999, "f9999"},
      {largo, 10000, "f10000"},
      {largo, 10005, "f10005"},
      {largo, 10006, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.substr(0, 20) + "#" + std::to_string(c.n));
    EXPECT_EQ(C::token(c.texto, "::", c.n), c.esperado);
  }
}

TEST(Reemplazar, Casos) {
  struct {
    string texto, buscado, reemplazo, esperado;
  } casos[] = {
      {"a-b-c", "-", "", "abc"},
      {"abc", "abcd", "x", "abc"},
      {"x/y/z", "/", "\\", "x\\y\\z"},
      {"a   b", "  ", " ", "a b"},  // rescanning joins what a pass creates
      {"aabb", "ab", "", ""},
      {"aab", "ab", "bb", "bbb"},
      {"", "a", "b", ""},
      {"abc", "", "x", "abc"},
      {"zd_001 zd_002", "zd_", "qelvar_", "qelvar_001 qelvar_002"},
      // The replacement holds the searched text: each occurrence is replaced
      // once and the search continues after the inserted text.
      {"a-b", "-", "--", "a--b"},
      {"aa", "a", "aa", "aaaa"},
      {"$c", "$c", "x$cy", "x$cy"},
      // Rescanning until no occurrence is left, however many passes it takes
      // (here one for every pair of an 'a' and a 'b').
      {string(20, 'a') + string(20, 'b'), "ab", "ba",
       string(20, 'b') + string(20, 'a')},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto + " / " + c.buscado + " / " + c.reemplazo);
    EXPECT_EQ(C::reemplazar(c.texto, c.buscado, c.reemplazo), c.esperado);
  }
}

// The loop as it reads: the first occurrence of the text as it stands is
// replaced, and the search starts again from the beginning, until there is
// none. False when it has not ended after `pasos` replacements or the text
// has grown past 4,000 bytes.
bool reemplazar_de_referencia(string texto, const string& buscado,
                              const string& reemplazo, int pasos,
                              string* resultado) {
  for (int i = 0; i < pasos && texto.size() <= 4000; ++i) {
    size_t p = texto.find(buscado);
    if (p == string::npos) {
      *resultado = texto;
      return true;
    }
    texto = texto.substr(0, p) + reemplazo + texto.substr(p + buscado.size());
  }
  return false;
}

// Each occurrence of the given text replaced once, the search going on after
// it.
string reemplazar_una_vez(const string& texto, const string& buscado,
                          const string& reemplazo) {
  string r;
  size_t desde = 0;
  for (size_t p = texto.find(buscado); p != string::npos;
       p = texto.find(buscado, desde)) {
    r += texto.substr(desde, p - desde) + reemplazo;
    desde = p + buscado.size();
  }
  return r + texto.substr(desde);
}

// Random texts and pairs over two or three letters, where replacements
// often form new occurrences: whenever the loop ends, reemplazar gives its
// result; a replacement holding the searched text replaces each occurrence
// of the given text once; growing pairs that do not end still end here.
TEST(Reemplazar, IgualQueElBucleDeReferencia) {
  std::mt19937 azar(13);
  auto palabra = [&](int largo, int letras) {
    string p;
    for (int i = 0; i < largo; ++i)
      p += static_cast<char>('a' + azar() % letras);
    return p;
  };
  int comparados = 0, iguales_en_largo = 0;
  for (int caso = 0; caso < 6000; ++caso) {
    int letras = 2 + caso % 2;
    string buscado = palabra(1 + azar() % 3, letras);
    string reemplazo = palabra(azar() % 5, letras);
    if (caso % 3 == 0) reemplazo = palabra(buscado.size(), letras);
    string texto = palabra(azar() % 31, letras);
    SCOPED_TRACE(texto + " / " + buscado + " / " + reemplazo);
    string esperado;
    string r = C::reemplazar(texto, buscado, reemplazo);
    if (buscado.size() > texto.size()) {
      EXPECT_EQ(r, texto);
    } else if (reemplazo.find(buscado) != string::npos) {
      EXPECT_EQ(r, reemplazar_una_vez(texto, buscado, reemplazo));
    } else if (reemplazar_de_referencia(texto, buscado, reemplazo, 20000,
                                        &esperado)) {
      EXPECT_EQ(r, esperado);
      ++comparados;
      if (reemplazo.size() == buscado.size()) ++iguales_en_largo;
    }
  }
  // Most pairs end, the equal-length ones always.
  EXPECT_GT(comparados, 4000) << iguales_en_largo;
  EXPECT_GT(iguales_en_largo, 1500);
}

TEST(Reemplazar, ConservaTextosLargos) {
  string largo = "a-" + string(20000, 'x') + "-b";
  EXPECT_EQ(C::reemplazar(largo, "-", ""), "a" + string(20000, 'x') + "b");
  string espacios(100000, ' ');
  EXPECT_EQ(C::reemplazar("[" + espacios + "]", "  ", " "), "[ ]");
}

TEST(Reemplazar, TerminaConParesQueCreanOcurrencias) {
  // Each replacement forms a new occurrence with its neighbours, without end;
  // the rescanning stops once the text has grown past four times its length
  // with each occurrence replaced once (23 bytes here), plus 64 KiB.
  string r = C::reemplazar("abbbbbbbbbbbbbbbbbbbb", "ab", "bbaa");
  EXPECT_GT(r.size(), 4u * 23 + 65536);
  EXPECT_LT(r.size(), 4u * 23 + 65536 + 64);
  // Growing pairs that end within the budget keep the rescanning results.
  EXPECT_EQ(C::reemplazar("aab", "ab", "bba"), "bbbbaa");
  EXPECT_EQ(C::reemplazar("abab", "ab", "ba"), "bbaa");
}

// Pairs that re-form their searched text as often as the square of the
// text's length: runs shortened and swaps give the loop's result at once
// (checked against the loop on texts it can finish); any other such pair
// stops rescanning after 4 replacements a byte plus 2^20, keeping every
// byte (the text's length and letters stay, as each replacement keeps them).
TEST(Reemplazar, ParesCuadraticosAcotados) {
  const string medio = string(30000, 'a') + string(30000, 'b') + "|" +
                       string(500, 'b') + "ab" + string(700, 'a');
  EXPECT_EQ(C::reemplazar(medio, "ab", "ba"),
            string(30000, 'b') + string(30000, 'a') + "|" + string(501, 'b') +
                string(701, 'a'));
  std::mt19937 azar(5);
  string al_azar;
  for (int i = 0; i < 100000; ++i)
    al_azar += "ab|"[azar() % 7 == 0 ? 2 : azar() % 2];
  const string r = C::reemplazar(al_azar, "ab", "ba");
  EXPECT_EQ(r.find("ab"), string::npos);
  EXPECT_EQ(r.size(), al_azar.size());
  struct {
    string texto, buscado, reemplazo, esperado;
  } corridas[] = {
      {"x" + string(7, ' ') + "y" + string(8, ' '), "  ", " ", "x y "},
      {string(10, 'c') + "." + string(2, 'c'), "ccc", "c", "cc.cc"},
      {string(9, 'c') + "|" + string(4, 'c'), "ccc", "", "|c"},
  };
  for (const auto& c : corridas)
    EXPECT_EQ(C::reemplazar(c.texto, c.buscado, c.reemplazo), c.esperado);

  // "aab" -> "aba" moves each b left until one a is before it: 10,000 a's
  // and 10,000 b's take about 10^8 replacements; the budget stops it.
  const string lento = string(10000, 'a') + string(10000, 'b');
  const string cortado = C::reemplazar(lento, "aab", "aba");
  EXPECT_EQ(cortado.size(), lento.size());
  EXPECT_EQ(std::count(cortado.begin(), cortado.end(), 'a'), 10000);
  EXPECT_NE(cortado, lento);
}

TEST(ConverAb, Casos) {
  EXPECT_EQ(C::conver_ab("Abc-1", 1), "ABC-1");
  EXPECT_EQ(C::conver_ab("Abc-1", -1), "abc-1");
  EXPECT_EQ(C::conver_ab("Abc-1", 7), "abc-1");
  EXPECT_EQ(C::conver_ab("\xC3\xB1\xE1", 1), "\xC3\xB1\xE1");
}

}  // namespace
