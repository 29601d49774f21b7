#include "nomina/numbers/numeros.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nomina::detail {

std::string texto_decimal(double valor) {
  // Whole numbers that a long long holds exactly print the same digits
  // without going through the formatted output.
  if (std::fabs(valor) < 1e15 && CL001_NUMEROS::fraccion(valor) == 0.0) {
    return std::to_string(static_cast<long long>(valor));
  }
  // "%.9f" needs up to 309 digits before the point for the largest doubles;
  // ask for the length first so that no magnitude can overflow the buffer.
  int largo = std::snprintf(nullptr, 0, "%.9f", valor);
  if (largo <= 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(largo) + 1);
  std::snprintf(buffer.data(), buffer.size(), "%.9f", valor);
  std::string texto(buffer.data(), static_cast<size_t>(largo));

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

}  // namespace nomina::detail
