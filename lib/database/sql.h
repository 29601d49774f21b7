// The one place where SQL text is quoted: values become string literals and
// names become quoted identifiers. No other code escapes SQL by hand.
//
//   sql_literal("O'Brien")                 == "'O''Brien'"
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

// The name as a quoted identifier: enclosed in backquotes, every inner
// backquote doubled. Dots and spaces stay inside the name, so a qualified
// name is written by quoting each part and joining them with ".".
std::string sql_identificador(const std::string& nombre);

// A table qualified by its database, each name quoted as an identifier:
// sql_identificador(base) + "." + sql_identificador(tabla).
std::string sql_tabla(const std::string& base, const std::string& tabla);

#endif  // NOMINA_DATABASE_SQL_H
