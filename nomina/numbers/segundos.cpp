/*
 * Reads a limit in seconds digit by digit from the environment, falling back to the caller's
 * default.
 */
#include "nomina/numbers/internal/segundos.h"

#include <cstdlib>

unsigned int nomina::detail::segundos_del_entorno(
    const char* variable, unsigned int predeterminados) {
  constexpr unsigned long kMaximo = 86400;
  const char* texto = std::getenv(variable);
  if (texto == nullptr || *texto < '1' || *texto > '9') return predeterminados;
  unsigned long valor = 0;
  for (const char* c = texto; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return predeterminados;
    valor = valor * 10 + static_cast<unsigned long>(*c - '0');
    // Checking at each digit stops a long number before valor can overflow.
    if (valor > kMaximo) return predeterminados;
  }
  return static_cast<unsigned int>(valor);
}
