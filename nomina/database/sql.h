// The one place where SQL text is quoted: values become string literals and
// names become quoted identifiers. No other code escapes SQL by hand.
//
//   sql_literal("O'Brien")                 == "'O''Brien'"
//   sql_literal_hex("\xC3\xB1", "utf8mb4")  == "_utf8mb4 X'C3B1'"
//   sql_identificador("a`b")               == "`a``b`"
//   sql_tabla("zd_701", "01_11_id_empresa") == "`zd_701`.`01_11_id_empresa`"
#ifndef NOMINA_DATABASE_SQL_H
#define NOMINA_DATABASE_SQL_H

#include <string>

// The value as an SQL string literal: enclosed in single quotes, every quote
// doubled ('' ends no literal under any sql_mode) and every backslash doubled.
// With `barra_invertida_literal` true (a server in NO_BACKSLASH_ESCAPES mode,
// which takes a backslash as itself) backslashes are left alone. Every other
// byte, NUL included, is copied as it is.
std::string sql_literal(const std::string& valor,
                        bool barra_invertida_literal = false);

// The value as a hexadecimal literal, "X'C3B1'", after the introducer
// "_" + juego when `juego` names a character set (letters, digits and '_'
// only; otherwise it is left out), so that the bytes are read as characters
// of that set: "_gbk X'BF5C'". It holds no quote or backslash, so every
// character set and sql_mode reads it the same way. Without a set it is a
// binary string.
std::string sql_literal_hex(const std::string& valor,
                            const std::string& juego = std::string());

// The name as a quoted identifier: enclosed in backquotes, every inner
// backquote doubled. Dots and spaces stay inside the name, so a qualified
// name is written by quoting each part and joining them with ".".
std::string sql_identificador(const std::string& nombre);

// A table qualified by its database, each name quoted as an identifier:
// sql_identificador(base) + "." + sql_identificador(tabla).
std::string sql_tabla(const std::string& base, const std::string& tabla);

#endif  // NOMINA_DATABASE_SQL_H
