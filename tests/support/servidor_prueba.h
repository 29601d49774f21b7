// The test database server: where it is, and a way to run administrator
// statements on it to seed databases, tables and users for a test.
//
//   ServidorPrueba s;
//   if (!servidor_prueba(&s)) return;   // the failure is already recorded
//   ASSERT_EQ(ejecutar_admin("create database if not exists prueba_x"), "");
//
// The data come from NOMINA_TEST_DB_HOST, NOMINA_TEST_DB_PORT,
// NOMINA_TEST_DB_USER and NOMINA_TEST_DB_PASSWORD, which the `mariadb`
// fixture's ENVIRONMENT (${NOMINA_TEST_DB_ENV}) sets for each test.
#ifndef NOMINA_TESTS_SUPPORT_SERVIDOR_PRUEBA_H
#define NOMINA_TESTS_SUPPORT_SERVIDOR_PRUEBA_H

#include <string>

struct ServidorPrueba {
  std::string host;
  int puerto = 0;
  std::string usuario;
  std::string password;
};

// Fills *s from the environment. When a variable is missing it records a
// test failure (ADD_FAILURE) that says so and returns false.
bool servidor_prueba(ServidorPrueba* s);

// Runs one or more ';'-separated statements as the administrator through the
// client library (multi-statements on), reading every result. "" on success,
// otherwise the error text (connection or statement).
std::string ejecutar_admin(const std::string& sentencias);

// The catalogue's CREATE TABLE statement made "create table if not exists",
// so that seeding may run again, and side by side; any other statement is
// returned as given.
std::string si_no_existe(std::string sentencia);

// Connects the session as the administrator; false (with the failure
// recorded, the session's `mensaje` included) when it cannot.
class CL005_BD_MYSQL;
bool conectar_prueba(CL005_BD_MYSQL* bd);

#endif  // NOMINA_TESTS_SUPPORT_SERVIDOR_PRUEBA_H
