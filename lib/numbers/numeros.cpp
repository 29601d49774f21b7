#include "numbers/numeros.h"

#include <cstdio>
#include <vector>

namespace detail {

std::string texto_decimal(double valor) {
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
    return texto;
  }
  size_t fin = texto.find_last_not_of('0');
  texto.resize(fin + 1);
  if (texto.back() == '.') texto.pop_back();
  return texto;
}

std::string alinear_derecha(const std::string& texto, int ancho,
                            char relleno) {
  size_t n = static_cast<size_t>(ancho);
  if (texto.size() >= n) return texto.substr(texto.size() - n);
  return std::string(n - texto.size(), relleno) + texto;
}

}  // namespace detail
