#include "nomina/numbers/importe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

using std::string;

CL008_IMPORTE de(const string& texto) {
  CL008_IMPORTE a;
  EXPECT_EQ(CL008_IMPORTE::leer(texto, &a), 1) << texto;
  return a;
}

// What the server writes reads exactly, and texto gives it back with at
// least two decimals and every decimal that counts.
TEST(Importe, LeeElTextoDelServidor) {
  const struct {
    const char* leido;
    const char* texto;
    const char* separado;
  } casos[] = {
      {"1234.56", "1234.56", "1,234.56"},
      {"-0.50", "-0.50", "-0.50"},
      {"1000", "1000.00", "1,000.00"},
      {"0.0001", "0.0001", "0.0001"},
      {"0.00001", "0.00001", "0.00001"},
      {"12345.67000", "12345.67", "12,345.67"},
      {"007.10", "7.10", "7.10"},
      {"1.2500000", "1.25", "1.25"},
      {"-0", "0.00", "0.00"},
      {"-0.00000", "0.00", "0.00"},
      {"999", "999.00", "999.00"},
      {"-1000", "-1000.00", "-1,000.00"},
      {"1234567.89", "1234567.89", "1,234,567.89"},
      {"-999999999.99999", "-999999999.99999", "-999,999,999.99999"},
      // The ends of the range.
      {"10000000000000", "10000000000000.00", "10,000,000,000,000.00"},
      {"-10000000000000.00000", "-10000000000000.00", "-10,000,000,000,000.00"},
      {"00000000000000000000000000001", "1.00", "1.00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.leido);
    const CL008_IMPORTE a = de(c.leido);
    EXPECT_EQ(a.texto(), c.texto);
    EXPECT_EQ(a.con_separadores(), c.separado);
    EXPECT_EQ(de(a.texto()), a);
  }
  EXPECT_TRUE(de("-0.00").es_cero());
  EXPECT_TRUE(CL008_IMPORTE().es_cero());
  EXPECT_EQ(CL008_IMPORTE().texto(), "0.00");
}

// A refused text leaves the destination as it was.
TEST(Importe, RechazaLoQueNoPuedeTenerExacto) {
  const char* const errores[] = {
      "",
      " 1",
      "1 ",
      "+1",
      "1,000.00",
      "1e3",
      "1.",
      ".5",
      "-",
      "-.5",
      "--1",
      "1.2.3",
      "0x10",
      "1.5a",
      "NULL",
      "\xC2\xA0\x31",  // a no-break space before "1"
      // A sixth decimal that is not zero, however small.
      "0.000001",
      "1.000005",
      "-0.0000000001",
      // Just past the range.
      "10000000000000.00001",
      "-10000000000000.00001",
      "10000000000001",
      "99999999999999999999999",
  };
  for (const char* texto : errores) {
    SCOPED_TRACE(texto);
    CL008_IMPORTE a = de("7.25");
    EXPECT_EQ(CL008_IMPORTE::leer(texto, &a), 0);
    EXPECT_EQ(a.texto(), "7.25");
  }
  EXPECT_EQ(CL008_IMPORTE::leer("1", nullptr), 0);
}

// Sums are exact: four lines of 0.01 make 0.04, a thousand of 0.00001 make
// 0.01, which binary floating point misses.
TEST(Importe, SumasExactas) {
  CL008_IMPORTE total;
  for (int i = 0; i < 4; ++i) ASSERT_EQ(total.sumar(de("0.01")), 1);
  EXPECT_EQ(total.texto(), "0.04");
  CL008_IMPORTE diminutos;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(diminutos.sumar(de("0.00001")), 1);
  EXPECT_EQ(diminutos, de("0.01"));
  CL008_IMPORTE a = de("0.1");
  ASSERT_EQ(a.sumar(de("0.2")), 1);
  EXPECT_EQ(a, de("0.3"));
  ASSERT_EQ(a.restar(de("1000.30")), 1);
  EXPECT_EQ(a.texto(), "-1000.00");
}

// Past either end the operation is refused and nothing changes: no
// wrap-around, no saturation.
TEST(Importe, DesbordeRechazado) {
  const CL008_IMPORTE maximo = de("10000000000000");
  const CL008_IMPORTE minimo = de("-10000000000000");
  const CL008_IMPORTE diminuto = de("0.00001");
  CL008_IMPORTE a = maximo;
  EXPECT_EQ(a.sumar(diminuto), 0);
  EXPECT_EQ(a, maximo);
  EXPECT_EQ(a.restar(minimo), 0);
  EXPECT_EQ(a, maximo);
  EXPECT_EQ(a.sumar(maximo), 0);
  EXPECT_EQ(a, maximo);
  EXPECT_EQ(a.restar(diminuto), 1);
  EXPECT_EQ(a.sumar(diminuto), 1);
  EXPECT_EQ(a, maximo);
  CL008_IMPORTE b = minimo;
  EXPECT_EQ(b.restar(diminuto), 0);
  EXPECT_EQ(b.sumar(minimo), 0);
  EXPECT_EQ(b.restar(maximo), 0);
  EXPECT_EQ(b, minimo);
  EXPECT_EQ(b.sumar(maximo), 1);
  EXPECT_TRUE(b.es_cero());
}

// Cents: half away from zero, from the held digits.
TEST(Importe, RedondeoACentavos) {
  const std::pair<const char*, const char*> casos[] = {
      {"0.005", "0.01"},
      {"-0.005", "-0.01"},
      {"0.00499", "0.00"},
      {"-0.00499", "0.00"},
      {"2.675", "2.68"},
      {"1.995", "2.00"},
      {"-1.994", "-1.99"},
      {"1234.56", "1234.56"},
      {"0.00001", "0.00"},
      {"9999999999999.99999", "10000000000000.00"},
      {"-9999999999999.995", "-10000000000000.00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(de(c.first).a_centavos().texto(), c.second);
  }
}

TEST(Importe, EnLetrasYComparaciones) {
  EXPECT_EQ(de("1234.56").en_letras(1),
            "MIL DOSCIENTOS TREINTA Y CUATRO PESOS 56/100 M.N.");
  EXPECT_EQ(de("4391.705").en_letras(1),
            "CUATRO MIL TRESCIENTOS NOVENTA Y UN PESOS 71/100 M.N.");
  // Rounded as a_centavos rounds, then written.
  EXPECT_EQ(de("0.995").en_letras(0), "un peso 00/100 m.n.");
  EXPECT_EQ(de("-0.50").en_letras(1), "MENOS CERO PESOS 50/100 M.N.");
  EXPECT_EQ(de("-0.001").en_letras(1), "CERO PESOS 00/100 M.N.");
  EXPECT_LT(de("-1"), de("0.00001"));
  EXPECT_GT(de("1000"), de("999.99999"));
  EXPECT_LE(de("1.5"), de("1.50000"));
  EXPECT_GE(de("1.5"), de("1.50000"));
  EXPECT_NE(de("1.5"), de("1.50001"));
}

// Random amounts and sums against plain integers (two amounts in range add
// up without overflow in 64 bits), and every text read back to the same
// amount.
TEST(Importe, PropiedadContraEnteros) {
  std::mt19937_64 azar(20240131);
  const std::int64_t kMaximo = 1000000000000000000;
  std::uniform_int_distribution<std::int64_t> valor(-kMaximo, kMaximo);
  auto texto_de = [](std::int64_t v) {
    const std::int64_t m = v < 0 ? -v : v;
    string d = std::to_string(m % 100000);
    d.insert(0, 5 - d.size(), '0');
    return (v < 0 ? "-" : "") + std::to_string(m / 100000) + "." + d;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t x = valor(azar) >> (azar() % 60);
    const std::int64_t y = valor(azar) >> (azar() % 60);
    const CL008_IMPORTE a = de(texto_de(x));
    EXPECT_EQ(de(a.texto()), a);
    CL008_IMPORTE s = a;
    const std::int64_t suma = x + y;
    const int hecho = s.sumar(de(texto_de(y)));
    if (suma > kMaximo || suma < -kMaximo) {
      EXPECT_EQ(hecho, 0);
      EXPECT_EQ(s, a);
    } else {
      ASSERT_EQ(hecho, 1);
      EXPECT_EQ(s, de(texto_de(suma)));
    }
  }
}

}  // namespace
