// Number helpers: the library's only way from numbers to text, the integer
// and fractional parts of a number, and numbers and amounts in Spanish words.
//
//   CL001_NUMEROS::conver_str(2.5)                 == "2.5"
//   CL001_NUMEROS::conver_justificar(5, 2, '0')    == "05"
//   CL001_NUMEROS::numtxt_importe("1234.56", 1)
//       == "MIL DOSCIENTOS TREINTA Y CUATRO PESOS 56/100 M.N."
//
// The helpers are templates over the argument type; the library uses them
// with int and double. Every argument is converted to double first. Words
// carry no accents.
#ifndef NOMINA_NUMBERS_NUMEROS_H
#define NOMINA_NUMBERS_NUMEROS_H

#include <cmath>
#include <string>

#include "nomina/text/cadenas.h"

class CL001_NUMEROS {
 public:
  CL001_NUMEROS() = delete;

  // The value as "%.9f" with trailing zeros and a bare point removed:
  // 3 -> "3", -42 -> "-42", 0.1 + 0.2 -> "0.3", 2.0000000001 -> "2"; a
  // negative value that shows no digit but 0 gives "0", not "-0". Values of
  // any magnitude are written in full ("1e20" gives its 21 digits); NaN and
  // infinities give "nan", "inf" and "-inf".
  static std::string conver_str(double valor);
  template <typename T>
  static std::string conver_str(T valor) {
    return conver_str(static_cast<double>(valor));
  }

  // conver_str(valor) right-justified in exactly `ancho` bytes over `relleno`;
  // a longer text keeps its last `ancho` bytes (2024 in 2 gives "24", -5 in 3
  // with '0' gives "0-5"). ancho < 1 or > 99 gives the empty text.
  template <typename T>
  static std::string conver_justificar(T valor, int ancho, char relleno) {
    if (ancho < 1 || ancho > 99) return std::string();
    return CL002_CADENAS::justificar(conver_str(valor), ancho, relleno);
  }

  // 1 when n is even (0 and negative even numbers included), else 0.
  template <typename T>
  static int espar(T n) {
    double entera;
    return std::modf(std::fabs(static_cast<double>(n)) / 2.0, &entera) == 0.0
               ? 1
               : 0;
  }

  // Integer part toward zero, as modf splits it.
  template <typename T>
  static double entero(T x) {
    double entera;
    std::modf(static_cast<double>(x), &entera);
    return entera;
  }

  // Fractional part with the sign of x: fraccion(-2.5) is -0.5.
  template <typename T>
  static double fraccion(T x) {
    double entera;
    return std::modf(static_cast<double>(x), &entera);
  }

  // --- Numbers in words -------------------------------------------------
  //
  // Building blocks. `inicio` is a NUL-terminated text of decimal digits
  // (no sign, no decimals) and `posicion` points at one of its digits. The
  // digits group by three from the right: group 1 units, 2 thousands, 3
  // millions, 4 thousands of millions, ... up to 34 (102 digits). Words end
  // with one space, except "uno", "dieci" and "veinti".

  // The word(s) for the digit `valor` (0-9) of weight `peso` (1, 10 or 100)
  // in group `grupo`: "dos ", "veinte " or "veinti" (next digit not '0'),
  // "cien " (next two '0') or "ciento ". valor 11-15 gives "once " to
  // "quince " whatever the rest. A units 1 gives "uno" at the end of the text
  // and "un " elsewhere or when `corto` is not 0 (before a noun); in a group
  // of thousands it gives "un ", or nothing when the group's value is 1
  // ("mil", not "un mil"). Any other valor or peso: the empty text.
  static std::string numtxt_UDC(int valor, int peso, const char* inicio,
                                const char* posicion, int grupo, int corto);

  // The name of group `grupo` (2 or more) whose units digit is at
  // `posicion`: "mil " for an even group; for an odd group "millon ",
  // "billon ", ... when the six digits of its period read 1, and "millones ",
  // "billones ", ... when they read more. Empty when those digits are all 0,
  // for group 1 and for groups above 34.
  static std::string numtxt_NG(int grupo, const char* inicio,
                               const char* posicion);

  // A whole number in lower-case words with no trailing blank: "0" gives
  // "cero", "21" "veintiuno" ("veintiun" when `corto` is 1, as before a
  // noun), "1000" "mil", "21000" "veintiun mil", "1001000000" "mil un
  // millones", "-5" "menos cinco". Takes an optional sign and up to 102
  // digits (leading zeros and surrounding blanks ignored); any other text
  // gives the empty text.
  static std::string numtxt_letras(std::string numero, int corto = 0);
  // The integer part (toward zero) of the double's shortest decimal text
  // that reads back as the same double: 1234.99 gives "mil doscientos
  // treinta y cuatro". NaN, infinities and values of more than 102 digits
  // give the empty text.
  static std::string numtxt_letras(double numero, int corto = 0);

  // An amount as a cheque or payslip writes it:
  //   "1234.56" -> "MIL DOSCIENTOS TREINTA Y CUATRO PESOS 56/100 M.N."
  //   "1"       -> "UN PESO 00/100 M.N."
  //   "1000000" -> "UN MILLON DE PESOS 00/100 M.N."  ("de" after an exact
  //                millon, millones, billon, ...)
  //   "-0.5"    -> "MENOS CERO PESOS 50/100 M.N."
  // The cents are the first two decimals rounded half up on the third, from
  // the text itself ("0.125" gives 13/100, "2.675" 68/100, "0.995" UN PESO
  // 00/100). `mayusculas` 1 writes the whole text in upper case, any other
  // value in lower case ("m.n." included). `moneda` is used for exactly one
  // unit, `monedas` otherwise; an empty `sufijo` leaves it out. The text is
  // an optional sign, digits, and optional '.' and decimals (at least one
  // digit in all, up to 102 before the point, surrounding blanks ignored);
  // anything else gives the empty text.
  static std::string numtxt_importe(std::string importe, int mayusculas,
                                    std::string moneda = "peso",
                                    std::string monedas = "pesos",
                                    std::string sufijo = "M.N.");
  // The same for a double, read as its shortest decimal text that reads back
  // as the same double (2.675 is "2.675", hence 68/100, although its binary
  // value lies just below). NaN and infinities give the empty text.
  static std::string numtxt_importe(double importe, int mayusculas,
                                    std::string moneda = "peso",
                                    std::string monedas = "pesos",
                                    std::string sufijo = "M.N.");
};

#endif  // NOMINA_NUMBERS_NUMEROS_H
