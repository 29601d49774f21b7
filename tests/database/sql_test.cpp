#include "nomina/database/sql.h"

#include <gtest/gtest.h>
#include <mysql.h>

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
  // Hexadecimal, with the character set's introducer when it is a name.
  struct Hex {
    std::string valor, juego, literal;
  } hex[] = {
      {"", "", "X''"},
      {"O'Brien", "", "X'4F27427269656E'"},
      {"\xbf\x5c'\n", "gbk", "_gbk X'BF5C270A'"},
      {"\xc3\xb1", "utf8mb4", "_utf8mb4 X'C3B1'"},
      {"a", "gbk X'00' or _latin1", "X'61'"},
  };
  for (const Hex& c : hex) {
    SCOPED_TRACE(c.literal);
    EXPECT_EQ(sql_literal_hex(c.valor, c.juego), c.literal);
  }
  // A session that is not connected has no character set to ask for.
  CL005_BD_MYSQL sin_sesion;
  EXPECT_EQ(sin_sesion.literal("O'Brien\\"), "'O''Brien\\\\'");
  EXPECT_EQ(sin_sesion.literal("\xbf\x5c' or 1=1 -- "),
            "X'BF5C27206F7220313D31202D2D20'");
}

// Values that try to end the literal early, under both ways the server can
// read a backslash and in every client character set, set through the
// client library or by a statement the library does not see. In gbk, big5,
// sjis and cp932 a backslash can be the second byte of a character, so an
// escaping that does not know the set lets "\xbf\x5c' or 1=1 -- " end the
// literal. Each value comes back exactly, and the column after it proves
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
      // A first byte of a two-byte character of gbk, big5 and sjis/cp932,
      // of UTF-8, each followed by a backslash.
      "\xbf\x5c' or 1=1 -- ",
      "\xa5\x5c' or 1=1 -- ",
      "\x95\x5c' or 1=1 -- ",
      "\xc3\x91\x5c' or 1=1 -- ",
      "\xbf\x5c\x5c\xbf'\xbf",
  };
  ASSERT_EQ(ejecutar_admin("create database if not exists prueba_sql_testigo"),
            "");
  for (bool sin_escapes : {false, true}) {
    for (const char* juego : {"utf8mb4", "gbk", "big5", "sjis", "cp932"}) {
      // The set is changed through the client library, by a statement the
      // server reports back (session tracking, which the client library
      // follows), or by one it does not report.
      for (const char* forma : {"client", "SET NAMES", "SET NAMES untracked"}) {
        SCOPED_TRACE(std::string(sin_escapes ? "NO_BACKSLASH_ESCAPES"
                                             : "default sql_mode") +
                     ", " + juego + " by " + forma);
        const std::string como = forma;
        CL005_BD_MYSQL bd;
        ASSERT_TRUE(conectar_prueba(&bd));
        ASSERT_EQ(
            bd.ejecutar_isql(
                3, sin_escapes ? "set session sql_mode = 'NO_BACKSLASH_ESCAPES'"
                               : "set session sql_mode = DEFAULT"),
            1);
        if (como == "client") {
          ASSERT_EQ(mysql_set_character_set(bd.conexion, juego), 0);
        } else {
          if (como == "SET NAMES untracked") {
            ASSERT_EQ(bd.ejecutar_isql(
                          3, "set session session_track_system_variables = ''"),
                      1);
          }
          ASSERT_EQ(bd.ejecutar_isql(3, std::string("set names ") + juego), 1);
        }
        for (const std::string& v : valores) {
          SCOPED_TRACE(v.substr(0, 40));
          const std::string consulta =
              "select " + bd.literal(v) + " as V, 'fin' as W";
          if (bd.ejecutar_isql(1, consulta) == 0 &&
              como == "SET NAMES untracked") {
            // Written as characters of a set the client library was not
            // told of: a value that is not text of the set is refused.
            EXPECT_NE(bd.mensaje.find(std::string("Invalid ") + juego +
                                      " character string"),
                      std::string::npos)
                << bd.mensaje.substr(0, 300);
            continue;
          }
          ASSERT_EQ(bd.consulta_abierta, 1) << bd.mensaje.substr(0, 300);
          EXPECT_EQ(bd.num_registros, 1);
          EXPECT_EQ(bd.num_campos, 2);
          EXPECT_TRUE(bd.valor_campo("V", 1) == v);
          EXPECT_EQ(bd.valor_campo("W", 1), "fin");
          if (sin_escapes) {
            // Backslashes escaped for a server that takes them literally:
            // the value comes back with them doubled, but the literal ends
            // in place.
            ASSERT_EQ(bd.ejecutar_isql(
                          1, "select " + sql_literal(v) + " as V, 'fin' as W"),
                      1);
            EXPECT_EQ(bd.num_campos, 2);
            EXPECT_EQ(bd.valor_campo("W", 1), "fin");
          }
        }
        // Asking the server for the set leaves a held result in place.
        ASSERT_EQ(bd.ejecutar_isql(1, "select 'uno' as U"), 1);
        (void)bd.literal("\xbf\x5c");
        EXPECT_EQ(bd.consulta_abierta, 1);
        EXPECT_EQ(bd.valor_campo("U", 1), "uno");
        bd.desconectar_sgbd();
      }
    }
  }
  CL005_BD_MYSQL bd;
  ASSERT_TRUE(conectar_prueba(&bd));
  EXPECT_EQ(bd.existe(1, "prueba_sql_testigo", "", ""), 1);
  bd.desconectar_sgbd();
  ejecutar_admin("drop database if exists prueba_sql_testigo");
}

}  // namespace
