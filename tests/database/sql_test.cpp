#include "nomina/database/sql.h"

#include <gtest/gtest.h>

#include <string>

#include "nomina/database/bd_mysql.h"
#include "support/servidor_prueba.h"

namespace {

TEST(Sql, Escritura) {
  struct Caso {
    std::string valor, literal, literal_sin_escapes, identificador;
  } casos[] = {
      {"", "''", "''", "``"},
      {"O'Brien", "'O''Brien'", "'O''Brien'", "`O'Brien`"},
      {"a\\b", "'a\\\\b'", "'a\\b'", "`a\\b`"},
      {"\\'", "'\\\\'''", "'\\'''", "`\\'`"},
      {"a`b.c d", "'a`b.c d'", "'a`b.c d'", "`a``b.c d`"},
      {"\"", "'\"'", "'\"'", "`\"`"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    EXPECT_EQ(sql_literal(c.valor), c.literal);
    EXPECT_EQ(sql_literal(c.valor, true), c.literal_sin_escapes);
    EXPECT_EQ(sql_identificador(c.valor), c.identificador);
  }
}

// Values that try to end the literal early, under both ways the server can
// read a backslash. Each comes back exactly, and the column after it proves
// that the literal ended where it should.
TEST(Sql, ValoresHostilesEnElServidor) {
  std::string binario;
  for (int b = 1; b < 256; ++b) binario += static_cast<char>(b);
  const std::string valores[] = {
      "'",
      "''",
      "\\",
      "\\'",
      "x\\' or 1=1 -- ",
      "'; drop database prueba_sql_testigo; -- ",
      "a\\\\'b\\",
      "/* ' */ \" ` \\n \\0 %_",
      "Ñandú Peña Ávila",
      binario,
      std::string(200000, '\'') + std::string(100000, '\\'),
  };
  ASSERT_EQ(ejecutar_admin("create database if not exists prueba_sql_testigo"),
            "");
  for (bool sin_escapes : {false, true}) {
    SCOPED_TRACE(sin_escapes ? "NO_BACKSLASH_ESCAPES" : "default sql_mode");
    CL005_BD_MYSQL bd;
    ASSERT_TRUE(conectar_prueba(&bd));
    ASSERT_EQ(
        bd.ejecutar_isql(
            3, sin_escapes ? "set session sql_mode = 'NO_BACKSLASH_ESCAPES'"
                           : "set session sql_mode = DEFAULT"),
        1);
    for (const std::string& v : valores) {
      SCOPED_TRACE(v.substr(0, 40));
      ASSERT_EQ(
          bd.ejecutar_isql(1, "select " + bd.literal(v) + " as V, 'fin' as W"),
          1)
          << bd.mensaje.substr(0, 300);
      EXPECT_EQ(bd.num_registros, 1);
      EXPECT_EQ(bd.num_campos, 2);
      EXPECT_TRUE(bd.valor_campo("V", 1) == v);
      EXPECT_EQ(bd.valor_campo("W", 1), "fin");
      if (sin_escapes) {
        // Backslashes escaped for a server that takes them literally: the
        // value comes back with them doubled, but the literal ends in place.
        ASSERT_EQ(bd.ejecutar_isql(
                      1, "select " + sql_literal(v) + " as V, 'fin' as W"),
                  1);
        EXPECT_EQ(bd.num_campos, 2);
        EXPECT_EQ(bd.valor_campo("W", 1), "fin");
      }
    }
    bd.desconectar_sgbd();
  }
  CL005_BD_MYSQL bd;
  ASSERT_TRUE(conectar_prueba(&bd));
  EXPECT_EQ(bd.existe(1, "prueba_sql_testigo", "", ""), 1);
  bd.desconectar_sgbd();
  ejecutar_admin("drop database if exists prueba_sql_testigo");
}

}  // namespace
