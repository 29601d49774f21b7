/*
 * Finds the test database server through environment variables and reaches it in two ways:
 * ejecutar_admin opens a client connection of its own for each call, while conectar_prueba gives
 * the same login to a session object. Both call servidor_prueba first, so missing settings are
 * recorded as a test failure before a connection is tried. si_no_existe only edits text.
 */
#include "support/servidor_prueba.h"

#include <gtest/gtest.h>
#include <mysql.h>

#include <cstdlib>

#include "nomina/database/bd_mysql.h"

namespace {

const char* const kVariables[] = {"NOMINA_TEST_DB_HOST", "NOMINA_TEST_DB_PORT",
                                  "NOMINA_TEST_DB_USER",
                                  "NOMINA_TEST_DB_PASSWORD"};

}  // namespace

bool servidor_prueba(ServidorPrueba* s) {
  // Gathers all the missing names so that one failure lists them together; a variable set to the
  // empty text counts as present.
  std::string faltan;
  for (const char* v : kVariables) {
    if (std::getenv(v) == nullptr)
      faltan += std::string(faltan.empty() ? "" : ", ") + v;
  }
  if (!faltan.empty()) {
    ADD_FAILURE()
        << "No test database server: " << faltan
        << " not set. Run the test through ctest (the `mariadb` fixture "
           "starts a private server), or set the four NOMINA_TEST_DB_* "
           "variables to an existing server.";
    return false;
  }
  s->host = std::getenv("NOMINA_TEST_DB_HOST");
  s->puerto = std::atoi(std::getenv("NOMINA_TEST_DB_PORT"));
  s->usuario = std::getenv("NOMINA_TEST_DB_USER");
  s->password = std::getenv("NOMINA_TEST_DB_PASSWORD");
  return true;
}

std::string si_no_existe(std::string sentencia) {
  const std::string inicio = "create table ";
  // The match is case-sensitive and at the very start: "create table t (a int)" gains the clause,
  // "CREATE TABLE t (a int)" does not.
  if (sentencia.compare(0, inicio.size(), inicio) == 0)
    sentencia.insert(inicio.size(), "if not exists ");
  return sentencia;
}

std::string ejecutar_admin(const std::string& sentencias) {
  ServidorPrueba s;
  if (!servidor_prueba(&s)) return "no test database server";
  MYSQL* m = mysql_init(nullptr);
  if (m == nullptr) return "mysql_init failed";
  unsigned int segundos = 5;
  mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &segundos);
  std::string error;
  if (mysql_real_connect(m, s.host.c_str(), s.usuario.c_str(),
                         s.password.c_str(), nullptr,
                         static_cast<unsigned int>(s.puerto), nullptr,
                         CLIENT_MULTI_STATEMENTS) == nullptr ||
      mysql_set_character_set(m, "utf8mb4") != 0) {
    error = std::string("connection: ") + mysql_error(m);
  } else if (mysql_real_query(m, sentencias.data(), sentencias.size()) != 0) {
    error = mysql_error(m);
  } else {
    // mysql_real_query reports only the first statement's error; those of later statements come
    // from mysql_next_result, so the loop must run to the end.
    for (;;) {
      MYSQL_RES* r = mysql_store_result(m);
      if (r != nullptr) {
        // A null result is normal for a statement without columns, such as an insert; with columns
        // it means that reading the rows failed.
        mysql_free_result(r);
      } else if (mysql_field_count(m) != 0) {
        error = mysql_error(m);
        break;
      }
      int siguiente = mysql_next_result(m);
      if (siguiente > 0) {
        error = mysql_error(m);
        break;
      }
      if (siguiente < 0) break;
    }
  }
  // The error text is already copied, since mysql_error points into the handle freed here.
  mysql_close(m);
  return error;
}

bool conectar_prueba(CL005_BD_MYSQL* bd) {
  ServidorPrueba s;
  if (!servidor_prueba(&s)) return false;
  if (bd->conectar_sgbd(s.host, s.usuario, s.password, s.puerto) == 1)
    return true;
  ADD_FAILURE() << bd->mensaje;
  return false;
}
