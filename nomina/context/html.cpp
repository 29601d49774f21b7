/*
 * Escapes text in one pass, copying each run between special characters whole and appending
 * entities.
 */
#include "nomina/context/html.h"

std::string html_texto(const std::string& texto) {
  std::string salida;
  salida.reserve(texto.size());
  std::string::size_type desde = 0;
  for (;;) {
    const std::string::size_type i = texto.find_first_of("&<>\"'", desde);
    // When no special character is left, npos as the count copies the rest.
    salida.append(texto, desde, i == std::string::npos ? i : i - desde);
    if (i == std::string::npos) return salida;
    switch (texto[i]) {
      case '&':
        salida += "&amp;";
        break;
      case '<':
        salida += "&lt;";
        break;
      case '>':
        salida += "&gt;";
        break;
      case '"':
        salida += "&quot;";
        break;
      // Only the apostrophe can reach this.
      default:
        salida += "&#39;";
    }
    desde = i + 1;
  }
}
