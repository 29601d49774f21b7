/*
 * Checks the static number helpers of CL001_NUMEROS against tables of expected results, and
 * conver_str also against a plain snprintf version over 100000 generated doubles. The generator
 * has a fixed seed, so each run covers the same values, and a failure prints the bits of the
 * double to replay it.
 */
#include "nomina/numbers/numeros.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using N = CL001_NUMEROS;
using std::string;

TEST(ConverStr, Casos) {
  const std::pair<double, const char*> casos[] = {
      {3.0, "3"},
      {-42, "-42"},
      {0, "0"},
      {2.5, "2.5"},
      {-0.25, "-0.25"},
      {1234.5, "1234.5"},
      {2.0000000001, "2"},
      {0.0000000004, "0"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333"},
      // Rounded to nothing: no sign is left in front of the zero.
      {-0.0000000004, "0"},
      {-0.0, "0"},
      // Beyond fourteen characters before the point: written in full.
      {1e20, "100000000000000000000"},
      {-1e15, "-1000000000000000"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.second);
    EXPECT_EQ(N::conver_str(c.first), c.second);
  }
  EXPECT_EQ(N::conver_str(2024), "2024");
  EXPECT_EQ(N::conver_str(std::numeric_limits<int>::min()), "-2147483648");
  EXPECT_EQ(N::conver_str(std::numeric_limits<double>::max()).size(), 309u);
  EXPECT_EQ(N::conver_str(std::nan("")), "nan");
}

// conver_str the plain way: "%.9f", then the point and the zeros after it
// cut as the helper cuts them.
string conver_str_de_referencia(double v) {
  // The longest finite text is a sign, 309 digits, the point and nine decimals, 320 characters, so
  // 400 bytes never truncate.
  char b[400];
  std::snprintf(b, sizeof b, "%.9f", v);
  string t = b;
  size_t punto = t.find('.');
  // Infinities print without a point and are returned as they are.
  if (punto == string::npos) return t;
  double entera;
  // The test is on v, not on its text: 2.0000000001 prints as "2.000000000" but has a fraction, so
  // it goes through the zero trimming and then loses its bare point.
  if (std::modf(v, &entera) == 0.0) {
    t.resize(punto);
  } else {
    t.resize(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
  }
  return t == "-0" ? "0" : t;
}

// The same texts for doubles of every magnitude and for amounts.
TEST(ConverStr, IgualQueFormatoConNueveDecimales) {
  std::mt19937_64 azar(31);
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t bits = azar();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // Odd rounds keep the raw bits, which reach every exponent; even rounds give amounts up to
    // about 9.2e9 in size.
    if (i % 2 == 0)
      v = static_cast<double>(static_cast<std::int64_t>(bits)) / 1e9;
    if (std::isnan(v)) continue;
    ASSERT_EQ(N::conver_str(v), conver_str_de_referencia(v)) << bits;
  }
}

// The result is the rightmost characters of the padded text, so 2024 at width 2 gives "24" and
// padding goes before a minus sign. Widths outside 1 to 99 give an empty text.
TEST(ConverJustificar, Casos) {
  EXPECT_EQ(N::conver_justificar(5, 2, '0'), "05");
  EXPECT_EQ(N::conver_justificar(2024, 2, '0'), "24");
  EXPECT_EQ(N::conver_justificar(123, 9, '0'), "000000123");
  EXPECT_EQ(N::conver_justificar(-5, 3, '0'), "0-5");
  EXPECT_EQ(N::conver_justificar(7, 0, '0'), "");
  EXPECT_EQ(N::conver_justificar(7, 100, '0'), "");
  EXPECT_EQ(N::conver_justificar(7, -3, '0'), "");
  EXPECT_EQ(N::conver_justificar(7, 99, ' '), string(98, ' ') + "7");
}

TEST(EsparEnteroFraccion, Casos) {
  for (int n : {0, -4, 10, 2147483646}) EXPECT_EQ(N::espar(n), 1) << n;
  for (int n : {7, -3, 2147483647}) EXPECT_EQ(N::espar(n), 0) << n;
  EXPECT_EQ(N::entero(7), 7.0);
  EXPECT_EQ(N::entero(-2.5), -2.0);
  EXPECT_EQ(N::fraccion(2.75), 0.75);
  EXPECT_EQ(N::fraccion(-2.5), -0.5);
  EXPECT_EQ(N::fraccion(3), 0.0);
}

}  // namespace
