// Exact money: an amount held as a whole number of hundred-thousandths, read
// from the server's DECIMAL text, added and subtracted as integers (never
// through binary floating point), rounded to cents half away from zero, and
// written as a figure, with thousands separators, or in words.
//
//   CL008_IMPORTE neto, d;
//   CL008_IMPORTE::leer("4391.705", &neto);       // 1
//   CL008_IMPORTE::leer("-0.50", &d);             // 1
//   neto.sumar(d);                                // 1: 4391.205
//   neto.a_centavos().con_separadores()           == "4,391.21"
//   neto.a_centavos().en_letras(1)
//       == "CUATRO MIL TRESCIENTOS NOVENTA Y UN PESOS 21/100 M.N."
//
// Range: from -10,000,000,000,000 to 10,000,000,000,000, both included, in
// steps of 0.00001 (five decimals, the widest the catalogue's amount columns
// hold, decimal(14,5)). Nothing ever wraps: a value or a result outside the
// range is refused and the object keeps what it held. A value type: copy it
// freely; no state is shared, any thread may use its own objects.
#ifndef NOMINA_NUMBERS_IMPORTE_H
#define NOMINA_NUMBERS_IMPORTE_H

#include <cstdint>
#include <string>

class CL008_IMPORTE {
 public:
  // Zero.
  CL008_IMPORTE() = default;

  // Reads `texto` as the server writes a DECIMAL: an optional '-', one or
  // more digits, and optionally '.' followed by one or more digits.
  //   "1234.56" "-0.50" "1000" "0.0001" "007.10" "1.2500000" (zeros past the
  //   fifth decimal are only zeros)
  // 1 read into *destino; 0 refused, *destino untouched: the empty text,
  // blanks anywhere, '+', ",", exponents, "1." or ".5", a non-zero digit
  // past the fifth decimal ("0.000001": it cannot be held exactly, and is
  // not rounded behind the caller's back), a value outside the range, a
  // null destino. "-0" and "-0.00" read as zero.
  static int leer(const std::string& texto, CL008_IMPORTE* destino);

  // Adds (sumar) or subtracts (restar) `otro`. 1 done; 0 when the result
  // would leave the range, and then the object is unchanged.
  int sumar(const CL008_IMPORTE& otro);
  int restar(const CL008_IMPORTE& otro);

  // The amount rounded to whole cents, half away from zero: 0.005 gives
  // 0.01, -0.005 gives -0.01, 0.00499 gives 0.00. Always in the range.
  CL008_IMPORTE a_centavos() const;

  // The figure, with at least two decimals and as many more as it holds,
  // which leer reads back to the same amount:
  //   1234.56 -> "1234.56"   -0.5 -> "-0.50"   1000 -> "1000.00"
  //   0.0001 -> "0.0001"     zero -> "0.00"
  std::string texto() const;

  // texto() with a ',' between each group of three integer digits:
  //   1234567.89 -> "1,234,567.89"   -1000 -> "-1,000.00"   999 -> "999.00"
  // It does not round: a_centavos().con_separadores() is the payslip's form.
  std::string con_separadores() const;

  // The amount rounded to cents in words, through
  // CL001_NUMEROS::numtxt_importe: mayusculas 1 upper case, any other value
  // lower case.
  //   1234.56 -> "MIL DOSCIENTOS TREINTA Y CUATRO PESOS 56/100 M.N."
  std::string en_letras(int mayusculas) const;

  // True for zero (also a zero read from "-0.00").
  bool es_cero() const { return cienmilesimos_ == 0; }

  friend bool operator==(const CL008_IMPORTE& a, const CL008_IMPORTE& b) {
    return a.cienmilesimos_ == b.cienmilesimos_;
  }
  friend bool operator!=(const CL008_IMPORTE& a, const CL008_IMPORTE& b) {
    return !(a == b);
  }
  friend bool operator<(const CL008_IMPORTE& a, const CL008_IMPORTE& b) {
    return a.cienmilesimos_ < b.cienmilesimos_;
  }
  friend bool operator>(const CL008_IMPORTE& a, const CL008_IMPORTE& b) {
    return b < a;
  }
  friend bool operator<=(const CL008_IMPORTE& a, const CL008_IMPORTE& b) {
    return !(b < a);
  }
  friend bool operator>=(const CL008_IMPORTE& a, const CL008_IMPORTE& b) {
    return !(a < b);
  }

 private:
  // Hundred-thousandths; |cienmilesimos_| <= kMaximo always holds.
  static constexpr std::int64_t kMaximo = 1000000000000000000;  // 10^13 x 10^5
  std::int64_t cienmilesimos_ = 0;
};

#endif  // NOMINA_NUMBERS_IMPORTE_H
