/*
 * Builds SQL text by string work alone: literals and identifiers share one routine that doubles
 * the enclosing mark, while the hexadecimal form writes each byte as two digits and so needs no
 * doubling.
 */
#include "nomina/database/sql.h"

namespace {

std::string entre(char comilla, const std::string& texto, bool doblar_barra) {
  std::string salida;
  salida.reserve(texto.size() + 2);
  salida += comilla;
  for (char c : texto) {
    if (c == comilla || (doblar_barra && c == '\\')) salida += c;
    salida += c;
  }
  salida += comilla;
  return salida;
}

}  // namespace

std::string sql_literal(const std::string& valor,
                        bool barra_invertida_literal) {
  return entre('\'', valor, !barra_invertida_literal);
}

std::string sql_literal_hex(const std::string& valor,
                            const std::string& juego) {
  static const char kCifras[] = "0123456789ABCDEF";
  bool nombre = !juego.empty();
  for (char c : juego) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (c >= '0' && c <= '9') || c == '_'))
      nombre = false;
  }
  std::string salida = nombre ? "_" + juego + " X'" : "X'";
  salida.reserve(salida.size() + 2 * valor.size() + 1);
  // Taken as unsigned char so that the shift gives an index from 0 to 15: 0xC3 gives 12 and 3,
  // written C3. A signed char could give a negative index.
  for (unsigned char c : valor) {
    salida += kCifras[c >> 4];
    salida += kCifras[c & 0xF];
  }
  salida += '\'';
  return salida;
}

std::string sql_identificador(const std::string& nombre) {
  return entre('`', nombre, false);
}

std::string sql_tabla(const std::string& base, const std::string& tabla) {
  return sql_identificador(base) + "." + sql_identificador(tabla);
}
