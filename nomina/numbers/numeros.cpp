#include "nomina/numbers/numeros.h"

#include <charconv>
#include <system_error>

std::string CL001_NUMEROS::conver_str(double valor) {
  // Whole numbers that a long long holds exactly print the same digits
  // without going through the formatted output.
  if (std::fabs(valor) < 1e15 && CL001_NUMEROS::fraccion(valor) == 0.0) {
    return std::to_string(static_cast<long long>(valor));
  }
  // The text of "%.9f", always with '.' whatever the locale: up to 309
  // digits before the point for the largest doubles, a sign, the point and
  // nine decimals.
  char buffer[330];
  std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, valor,
                                         std::chars_format::fixed, 9);
  if (r.ec != std::errc()) return std::string();
  std::string texto(buffer, r.ptr);

  size_t punto = texto.find('.');
  if (punto == std::string::npos) return texto;  // nan, inf
  if (CL001_NUMEROS::fraccion(valor) == 0.0) {
    texto.resize(punto);
    return texto == "-0" ? "0" : texto;
  }
  size_t fin = texto.find_last_not_of('0');
  texto.resize(fin + 1);
  if (texto.back() == '.') texto.pop_back();
  // A tiny negative value rounds to zero: no sign in front of it.
  if (texto == "-0") texto = "0";
  return texto;
}
