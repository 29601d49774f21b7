#include "nomina/mail/comillas.h"

namespace {

bool entre_comillas_dobles(const std::string& valor) {
  return valor.size() >= 2 && valor.front() == '"' && valor.back() == '"';
}

}  // namespace

std::string comillas_shell(const std::string& valor) {
  std::string palabra;
  palabra.reserve(valor.size() + 8);
  if (entre_comillas_dobles(valor)) {
    // Inside double quotes only these four keep a meaning; a backslash
    // before each of them makes it a plain byte.
    palabra += '"';
    for (std::string::size_type i = 1; i + 1 < valor.size(); ++i) {
      const char c = valor[i];
      if (c == '\\' || c == '"' || c == '$' || c == '`') palabra += '\\';
      palabra += c;
    }
    palabra += '"';
    return palabra;
  }
  // Inside single quotes nothing has a meaning, except the quote that ends
  // them: close, write an escaped quote, open again.
  palabra += '\'';
  for (const char c : valor) {
    if (c == '\'')
      palabra += "'\\''";
    else
      palabra += c;
  }
  palabra += '\'';
  return palabra;
}

std::string lectura_shell(const std::string& valor) {
  if (entre_comillas_dobles(valor)) return valor.substr(1, valor.size() - 2);
  return valor;
}
