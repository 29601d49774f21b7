// The blocks numtxt_UDC and numtxt_NG and the numbers and amounts written
// with them: known values, a writer of words of the test's own that goes by
// periods of six digits, a reader that gives the number back, and doubles
// read from decimal texts whose words they must give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "nomina/numbers/numeros.h"

namespace {

using N = CL001_NUMEROS;
using std::string;

// The blocks, called on one digit of a text.
string udc(int valor, int peso, const char* texto, int indice, int grupo,
           int corto = 0) {
  return N::numtxt_UDC(valor, peso, texto, texto + indice, grupo, corto);
}
string ng(int grupo, const char* texto, int indice) {
  return N::numtxt_NG(grupo, texto, texto + indice);
}

TEST(NumtxtUDC, Casos) {
  EXPECT_EQ(udc(1, 100, "100", 0, 1), "cien ");
  EXPECT_EQ(udc(1, 100, "110", 0, 1), "ciento ");
  EXPECT_EQ(udc(1, 100, "101", 0, 1), "ciento ");
  EXPECT_EQ(udc(5, 100, "500", 0, 1), "quinientos ");
  EXPECT_EQ(udc(1, 1, "1", 0, 1, 0), "uno");
  EXPECT_EQ(udc(1, 1, "1", 0, 1, 1), "un ");
  EXPECT_EQ(udc(1, 1, "1000", 0, 2), "");      // "mil", not "un mil"
  EXPECT_EQ(udc(1, 1, "21000", 1, 2), "un ");  // "veintiun mil"
  EXPECT_EQ(udc(1, 1, "1000000", 0, 3), "un ");
  EXPECT_EQ(udc(1, 10, "10", 0, 1), "diez ");
  EXPECT_EQ(udc(1, 10, "17", 0, 1), "dieci");
  EXPECT_EQ(udc(2, 10, "22", 0, 1), "veinti");
  EXPECT_EQ(udc(3, 10, "31", 0, 1), "treinta y ");
  EXPECT_EQ(udc(9, 10, "90", 0, 1), "noventa ");
  EXPECT_EQ(udc(13, 10, "13", 0, 1), "trece ");
  EXPECT_EQ(udc(0, 1, "0", 0, 1), "");
  // Values and weights the tables do not cover.
  EXPECT_EQ(udc(10, 1, "1", 0, 1), "");
  EXPECT_EQ(udc(16, 10, "16", 0, 1), "");
  EXPECT_EQ(udc(-1, 1, "1", 0, 1), "");
  EXPECT_EQ(udc(5, 1000, "5", 0, 1), "");
}

TEST(NumtxtNG, Casos) {
  EXPECT_EQ(ng(3, "1000000", 0), "millon ");
  EXPECT_EQ(ng(3, "2000000", 0), "millones ");
  EXPECT_EQ(ng(3, "1000000000", 3), "millones ");  // period value 1000
  EXPECT_EQ(ng(3, "1000000000000", 6), "");
  EXPECT_EQ(ng(2, "1000000", 3), "");
  EXPECT_EQ(ng(2, "1001000", 3), "mil ");
  EXPECT_EQ(ng(5, "1000000000000", 0), "billon ");
  EXPECT_EQ(ng(33, ("1" + string(96, '0')).c_str(), 0), "hexadecallon ");
  EXPECT_EQ(ng(1, "5", 0), "");
  EXPECT_EQ(ng(35, ("1" + string(102, '0')).c_str(), 0), "");
  EXPECT_EQ(ng(34, ("1" + string(99, '0')).c_str(), 0), "mil ");
  EXPECT_EQ(ng(36, ("1" + string(105, '0')).c_str(), 0), "");
}

TEST(NumtxtLetras, Composicion) {
  struct {
    const char* digitos;
    const char* palabras;
  } casos[] = {
      {"1", "uno"},
      {"15", "quince"},
      {"16", "dieciseis"},
      {"20", "veinte"},
      {"21", "veintiuno"},
      {"100", "cien"},
      {"101", "ciento uno"},
      {"111", "ciento once"},
      {"999", "novecientos noventa y nueve"},
      {"1000", "mil"},
      {"1001", "mil uno"},
      {"2000", "dos mil"},
      {"21000", "veintiun mil"},
      {"101000", "ciento un mil"},
      {"115000", "ciento quince mil"},
      {"1000000", "un millon"},
      {"1001000", "un millon mil"},
      {"1500000", "un millon quinientos mil"},
      {"2000000", "dos millones"},
      {"21000000", "veintiun millones"},
      {"1000000000", "mil millones"},
      {"1001000000", "mil un millones"},
      {"1000000000000", "un billon"},
      {"2000001000000", "dos billones un millon"},
      {"0", "cero"},
      {"000", "cero"},
      {"007", "siete"},
      {"-5", "menos cinco"},
      {"-0", "cero"},
      {"  12 ", "doce"},
      // Not a whole number: the empty text.
      {"", ""},
      {"-", ""},
      {"1.5", ""},
      {"1 000", ""},
      {"12a", ""},
      {"\xC3\xB1", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.digitos);
    EXPECT_EQ(N::numtxt_letras(c.digitos), c.palabras);
  }
  EXPECT_EQ(N::numtxt_letras("1", 1), "un");
  EXPECT_EQ(N::numtxt_letras("21", 1), "veintiun");
  EXPECT_EQ(N::numtxt_letras("1001", 1), "mil un");
}

TEST(NumtxtLetras, CientoDosCifras) {
  string mayor(102, '9');
  string palabras = N::numtxt_letras(mayor);
  EXPECT_EQ(palabras.rfind("novecientos noventa y nueve mil novecientos "
                           "noventa y nueve hexadecallones ",
                           0),
            0u);
  EXPECT_NE(palabras.back(), ' ');
  EXPECT_EQ(N::numtxt_letras("1" + string(101, '0')),
            "cien mil hexadecallones");
  EXPECT_EQ(N::numtxt_letras("0000" + mayor), palabras);
  EXPECT_EQ(N::numtxt_letras("1" + mayor), "");  // 103 digits
  EXPECT_EQ(N::numtxt_letras(string(1000000, '1')), "");
}

TEST(NumtxtLetras, Doble) {
  EXPECT_EQ(N::numtxt_letras(1234.99), "mil doscientos treinta y cuatro");
  EXPECT_EQ(N::numtxt_letras(-21.7, 1), "menos veintiun");
  EXPECT_EQ(N::numtxt_letras(-0.5), "cero");
  EXPECT_EQ(N::numtxt_letras(1e23), "cien mil trillones");
  EXPECT_EQ(N::numtxt_letras(std::nan("")), "");
  EXPECT_EQ(N::numtxt_letras(std::numeric_limits<double>::infinity()), "");
  EXPECT_EQ(N::numtxt_letras(1e200), "");  // more than 102 digits
}

TEST(NumtxtImporte, Casos) {
  struct {
    const char* importe;
    const char* texto;
  } casos[] = {
      {"1234.56", "MIL DOSCIENTOS TREINTA Y CUATRO PESOS 56/100 M.N."},
      {"1", "UN PESO 00/100 M.N."},
      {"1.00", "UN PESO 00/100 M.N."},
      {"0", "CERO PESOS 00/100 M.N."},
      {"0.01", "CERO PESOS 01/100 M.N."},
      {"1000", "MIL PESOS 00/100 M.N."},
      {"21", "VEINTIUN PESOS 00/100 M.N."},
      {"21000", "VEINTIUN MIL PESOS 00/100 M.N."},
      {"101000", "CIENTO UN MIL PESOS 00/100 M.N."},
      {"1001", "MIL UN PESOS 00/100 M.N."},
      {"1000000", "UN MILLON DE PESOS 00/100 M.N."},
      {"3000000.5", "TRES MILLONES DE PESOS 50/100 M.N."},
      {"1001000000", "MIL UN MILLONES DE PESOS 00/100 M.N."},
      {"1000000000000", "UN BILLON DE PESOS 00/100 M.N."},
      {"1000001", "UN MILLON UN PESOS 00/100 M.N."},
      {"1100000", "UN MILLON CIEN MIL PESOS 00/100 M.N."},
      {"-1234.5", "MENOS MIL DOSCIENTOS TREINTA Y CUATRO PESOS 50/100 M.N."},
      {"-1", "MENOS UN PESO 00/100 M.N."},
      {"-0.5", "MENOS CERO PESOS 50/100 M.N."},
      // Rounded half up on the third decimal, from the text.
      {"0.125", "CERO PESOS 13/100 M.N."},
      {"0.1249999", "CERO PESOS 12/100 M.N."},
      {"2.675", "DOS PESOS 68/100 M.N."},
      {"0.995", "UN PESO 00/100 M.N."},
      {"999999.999", "UN MILLON DE PESOS 00/100 M.N."},
      {"-0.004", "CERO PESOS 00/100 M.N."},
      {".5", "CERO PESOS 50/100 M.N."},
      {"7.", "SIETE PESOS 00/100 M.N."},
      {" +15.3 ", "QUINCE PESOS 30/100 M.N."},
      {"0001.1", "UN PESO 10/100 M.N."},
      // Not an amount.
      {"", ""},
      {".", ""},
      {"1,234.56", ""},
      {"1.2.3", ""},
      {"12 pesos", ""},
      {"1e3", ""},
      {"--1", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.importe);
    EXPECT_EQ(N::numtxt_importe(c.importe, 1), c.texto);
  }
}

TEST(NumtxtImporte, MinusculasMonedaYSufijo) {
  EXPECT_EQ(N::numtxt_importe("1234.56", 0),
            "mil doscientos treinta y cuatro pesos 56/100 m.n.");
  EXPECT_EQ(N::numtxt_importe("1", 0, "dolar", "dolares", "USD"),
            "un dolar 00/100 usd");
  EXPECT_EQ(N::numtxt_importe("2000000", 1, "dolar", "dolares", ""),
            "DOS MILLONES DE DOLARES 00/100");
  EXPECT_EQ(N::numtxt_importe("5", 1, "", "", ""), "CINCO 00/100");
}

TEST(NumtxtImporte, LimiteDeCifras) {
  string mayor(102, '9');
  EXPECT_NE(N::numtxt_importe(mayor + ".99", 1), "");
  EXPECT_EQ(N::numtxt_importe(mayor + ".995", 1), "");  // carries to 103
  EXPECT_EQ(N::numtxt_importe("1" + mayor, 1), "");
  string largo = N::numtxt_importe("1" + string(101, '0'), 1);
  EXPECT_EQ(largo, "CIEN MIL HEXADECALLONES DE PESOS 00/100 M.N.");
}

TEST(NumtxtImporte, Doble) {
  // Read as the shortest text of the double, not its binary value.
  EXPECT_EQ(N::numtxt_importe(2.675, 1), "DOS PESOS 68/100 M.N.");
  EXPECT_EQ(N::numtxt_importe(0.125, 1), "CERO PESOS 13/100 M.N.");
  EXPECT_EQ(N::numtxt_importe(1.005, 1), "UN PESO 01/100 M.N.");
  EXPECT_EQ(N::numtxt_importe(1234.56, 0),
            "mil doscientos treinta y cuatro pesos 56/100 m.n.");
  EXPECT_EQ(N::numtxt_importe(1e6, 1), "UN MILLON DE PESOS 00/100 M.N.");
  EXPECT_EQ(N::numtxt_importe(-0.1, 1), "MENOS CERO PESOS 10/100 M.N.");
  EXPECT_EQ(N::numtxt_importe(1e-300, 1), "CERO PESOS 00/100 M.N.");
  EXPECT_EQ(N::numtxt_importe(0.1 + 0.2, 1), "CERO PESOS 30/100 M.N.");
  EXPECT_EQ(N::numtxt_importe(std::nan(""), 1), "");
  EXPECT_EQ(N::numtxt_importe(-std::numeric_limits<double>::infinity(), 1), "");
}

// A decimal text of at most 15 significant digits is the shortest text of
// the double read from it, so the double's words are the text's. Texts of
// every size the words reach, from 17 zeros after the point to 102 digits
// before it, with and without cents and sign.
TEST(NumtxtImporte, DobleLeidoDeUnTextoCorto) {
  std::mt19937_64 azar(7);
  for (int i = 0; i < 40000; ++i) {
    string cifras(1 + azar() % 15, '0');
    for (char& c : cifras) c = static_cast<char>('0' + azar() % 10);
    // How many digits stand before the point: -17 (0.000...) to 102.
    const long antes = static_cast<long>(azar() % 120) - 17;
    string texto;
    if (antes <= 0) {
      texto = "0." + string(static_cast<size_t>(-antes), '0') + cifras;
    } else if (static_cast<size_t>(antes) >= cifras.size()) {
      texto = cifras + string(static_cast<size_t>(antes) - cifras.size(), '0');
    } else {
      texto = cifras;
      texto.insert(static_cast<size_t>(antes), ".");
    }
    if (azar() % 2 == 0) texto = "-" + texto;
    SCOPED_TRACE(texto);
    const double x = std::strtod(texto.c_str(), nullptr);
    ASSERT_EQ(N::numtxt_importe(x, 1), N::numtxt_importe(texto, 1));
    ASSERT_EQ(N::numtxt_letras(x),
              N::numtxt_letras(texto.substr(0, texto.find('.'))));
  }
}

// Doubles whose text needs 16 or 17 digits: the words follow all of them,
// not a rounding to 15. At these powers of two a 16-digit text that is not
// the value rounded would read back too; the rounded 17 digits are the text.
TEST(NumtxtImporte, DobleDeDieciseisODiecisieteCifras) {
  const struct {
    double valor;
    const char* texto;
  } casos[] = {
      {std::nextafter(1.005, 0.0), "1.0049999999999997"},
      {std::nextafter(0.125, 0.0), "0.12499999999999999"},
      {std::nextafter(2.675, 3.0), "2.6750000000000003"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::ldexp(1.0, 89), "618970019642690140000000000"},
      {std::ldexp(1.0, 122), "5316911983139663500000000000000000000"},
      {std::ldexp(1.0, 305),
       "65185151242703555000000000000000000000000000000000000000000000000000"
       "000000000000000000000000"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    const string texto = c.texto;
    EXPECT_EQ(N::numtxt_importe(c.valor, 0), N::numtxt_importe(texto, 0));
    EXPECT_EQ(N::numtxt_letras(c.valor),
              N::numtxt_letras(texto.substr(0, texto.find('.'))));
  }
  EXPECT_EQ(N::numtxt_importe(std::nextafter(1.005, 0.0), 1),
            "UN PESO 00/100 M.N.");
  EXPECT_EQ(N::numtxt_importe(std::nextafter(0.125, 0.0), 1),
            "CERO PESOS 12/100 M.N.");
  EXPECT_EQ(N::numtxt_letras(1e101), "cien mil hexadecallones");
  EXPECT_EQ(N::numtxt_letras(1e102), "");  // 103 digits
  EXPECT_EQ(N::numtxt_importe(std::numeric_limits<double>::max(), 1), "");
  EXPECT_EQ(N::numtxt_importe(std::numeric_limits<double>::denorm_min(), 1),
            "CERO PESOS 00/100 M.N.");
}

// Whole numbers written another way: by periods of six digits, each one a
// count below a million of millones, billones, ..., and each count below a
// thousand from whole words, without digit blocks or neighbours. A final
// one reads "uno" only in the lowest period and only when `corto` is 0.
// clang-format off
const char* const kHastaVeintinueve[30] = {
    "",            "uno",        "dos",         "tres",       "cuatro",
    "cinco",       "seis",       "siete",       "ocho",       "nueve",
    "diez",        "once",       "doce",        "trece",      "catorce",
    "quince",      "dieciseis",  "diecisiete",  "dieciocho",  "diecinueve",
    "veinte",      "veintiuno",  "veintidos",   "veintitres", "veinticuatro",
    "veinticinco", "veintiseis", "veintisiete", "veintiocho", "veintinueve"};
const char* const kDecenasDesdeTreinta[10] = {
    "",          "",        "",        "treinta", "cuarenta",
    "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
const char* const kCientos[10] = {
    "",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
    "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};
// The name of the count of period k, 10^(6k).
const char* const kPeriodos[17] = {
    "",
    "millon",      "billon",         "trillon",       "cuatrillon",
    "quintillon",  "sextillon",      "septillon",     "octillon",
    "nonillon",    "decallon",       "undecallon",    "dodecallon",
    "tridecallon", "cuatridecallon", "pentadecallon", "hexadecallon"};
// clang-format on

void juntar(string* palabras, const string& mas) {
  if (mas.empty()) return;
  if (!palabras->empty()) *palabras += ' ';
  *palabras += mas;
}

// 0 to 999; `uno` false writes a final one as "un".
string bajo_mil(int n, bool uno) {
  string palabras = n == 100 ? "cien" : kCientos[n / 100];
  const int resto = n % 100;
  if (resto < 30) {
    juntar(&palabras, kHastaVeintinueve[resto]);
  } else {
    juntar(&palabras, kDecenasDesdeTreinta[resto / 10]);
    if (resto % 10 != 0)
      juntar(&palabras, string("y ") + kHastaVeintinueve[resto % 10]);
  }
  // A final "uno" (uno, veintiuno, treinta y uno) loses its "o".
  if (!uno && palabras.size() >= 3 &&
      palabras.compare(palabras.size() - 3, 3, "uno") == 0)
    palabras.pop_back();
  return palabras;
}

// 0 to 999,999: "mil" alone for one thousand.
string bajo_millon(int n, bool uno) {
  string palabras;
  if (n / 1000 == 1) {
    palabras = "mil";
  } else if (n / 1000 > 1) {
    palabras = bajo_mil(n / 1000, false) + " mil";
  }
  juntar(&palabras, bajo_mil(n % 1000, uno));
  return palabras;
}

// Digits without leading zeros, at most 102.
string palabras_por_periodos(const string& cifras, int corto) {
  string palabras;
  const size_t periodos = (cifras.size() + 5) / 6;
  for (size_t k = periodos; k-- > 0;) {
    // Period k holds the digits 6k to 6k + 5 places from the right.
    const size_t fin = cifras.size() - 6 * k;
    const size_t inicio = fin >= 6 ? fin - 6 : 0;
    const int cuenta = std::stoi(cifras.substr(inicio, fin - inicio));
    if (cuenta == 0) continue;
    if (k == 0) {
      juntar(&palabras, bajo_millon(cuenta, corto == 0));
    } else {
      juntar(&palabras, bajo_millon(cuenta, false) + " " + kPeriodos[k] +
                            (cuenta == 1 ? "" : "es"));
    }
  }
  return palabras.empty() ? "cero" : palabras;
}

// Every number from 1 to 1,999 alone and as the count of every group
// (thousands, millions, ... to the thousands of hexadecallones), with the
// short one and without; and random numbers of up to 102 digits, rich in
// zeros and ones.
TEST(NumtxtLetras, IgualQuePorPeriodos) {
  for (int n = 1; n < 2000; ++n) {
    const string cuenta = std::to_string(n);
    for (size_t ceros = 0; cuenta.size() + ceros <= 102; ceros += 3) {
      const string cifras = cuenta + string(ceros, '0');
      for (int corto : {0, 1}) {
        ASSERT_EQ(N::numtxt_letras(cifras, corto),
                  palabras_por_periodos(cifras, corto))
            << cifras << " corto " << corto;
      }
    }
  }
  std::mt19937_64 azar(11);
  for (int i = 0; i < 20000; ++i) {
    string cifras(1 + azar() % 102, '0');
    for (char& c : cifras) {
      const unsigned sorteo = azar() % 4;
      c = sorteo == 0   ? '0'
          : sorteo == 1 ? '1'
                        : static_cast<char>('0' + azar() % 10);
    }
    cifras[0] = static_cast<char>('1' + azar() % 9);
    const int corto = static_cast<int>(azar() % 2);
    ASSERT_EQ(N::numtxt_letras(cifras, corto),
              palabras_por_periodos(cifras, corto))
        << cifras << " corto " << corto;
  }
}

// Every number below 2,000,000 must be written so that the words alone give
// the number back; a small reader of our own words checks that.
long leer_palabras(const string& palabras) {
  static const std::pair<const char*, long> kValores[] = {
      {"cero", 0},          {"uno", 1},           {"un", 1},
      {"dos", 2},           {"tres", 3},          {"cuatro", 4},
      {"cinco", 5},         {"seis", 6},          {"siete", 7},
      {"ocho", 8},          {"nueve", 9},         {"diez", 10},
      {"once", 11},         {"doce", 12},         {"trece", 13},
      {"catorce", 14},      {"quince", 15},       {"veinte", 20},
      {"treinta", 30},      {"cuarenta", 40},     {"cincuenta", 50},
      {"sesenta", 60},      {"setenta", 70},      {"ochenta", 80},
      {"noventa", 90},      {"cien", 100},        {"ciento", 100},
      {"doscientos", 200},  {"trescientos", 300}, {"cuatrocientos", 400},
      {"quinientos", 500},  {"seiscientos", 600}, {"setecientos", 700},
      {"ochocientos", 800}, {"novecientos", 900}};
  long total = 0, grupo = 0;
  size_t i = 0;
  while (i < palabras.size()) {
    size_t fin = palabras.find(' ', i);
    string p = palabras.substr(i, fin == string::npos ? string::npos : fin - i);
    i = fin == string::npos ? palabras.size() : fin + 1;
    if (p == "y") continue;
    if (p.rfind("dieci", 0) == 0) {
      grupo += 10;
      p = p.substr(5);
    }
    if (p.rfind("veinti", 0) == 0) {
      grupo += 20;
      p = p.substr(6);
    }
    if (p == "mil") {
      total += (grupo == 0 ? 1 : grupo) * 1000;
      grupo = 0;
      continue;
    }
    if (p == "millon" || p == "millones") {
      total = (total + grupo) * 1000000;
      grupo = 0;
      continue;
    }
    bool hallado = false;
    for (const auto& v : kValores) {
      if (p == v.first) {
        grupo += v.second;
        hallado = true;
      }
    }
    if (!hallado) return -1;
  }
  return total + grupo;
}

TEST(NumtxtLetras, SeLeenDeVueltaHastaDosMillones) {
  for (long n = 0; n < 2000000; n += (n < 200000 ? 1 : 997)) {
    string p = N::numtxt_letras(std::to_string(n));
    ASSERT_EQ(leer_palabras(p), n) << p;
    ASSERT_TRUE(p.find("  ") == string::npos && p.back() != ' ') << p;
  }
}

}  // namespace
