// Number helpers: the library's only way from numbers to text, and the
// integer and fractional parts of a number.
//
//   CL001_NUMEROS::conver_str(2.5)                 == "2.5"
//   CL001_NUMEROS::conver_justificar(5, 2, '0')    == "05"
//
// The helpers are templates over the argument type; the library uses them
// with int and double. Every argument is converted to double first.
#ifndef NOMINA_NUMBERS_NUMEROS_H
#define NOMINA_NUMBERS_NUMEROS_H

#include <cmath>
#include <string>

namespace detail {
// Shortest decimal text of `valor` with at most nine decimals.
std::string texto_decimal(double valor);
// `texto` right-aligned over `relleno` in exactly `ancho` bytes (its last
// `ancho` bytes when longer).
std::string alinear_derecha(const std::string& texto, int ancho, char relleno);
}  // namespace detail

class CL001_NUMEROS {
 public:
  CL001_NUMEROS() = delete;

  // The value as "%.9f" with trailing zeros and a bare point removed:
  // 3 -> "3", -42 -> "-42", 0.1 + 0.2 -> "0.3", 2.0000000001 -> "2". Values of
  // any magnitude are written in full ("1e20" gives its 21 digits); NaN and
  // infinities give "nan", "inf" and "-inf".
  template <typename T>
  static std::string conver_str(T valor) {
    return detail::texto_decimal(static_cast<double>(valor));
  }

  // conver_str(valor) right-justified in exactly `ancho` bytes over `relleno`;
  // a longer text keeps its last `ancho` bytes (2024 in 2 gives "24", -5 in 3
  // with '0' gives "0-5"). ancho < 1 or > 99 gives the empty text.
  template <typename T>
  static std::string conver_justificar(T valor, int ancho, char relleno) {
    if (ancho < 1 || ancho > 99) return std::string();
    return detail::alinear_derecha(conver_str(valor), ancho, relleno);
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
};

#endif  // NOMINA_NUMBERS_NUMEROS_H
