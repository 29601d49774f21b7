// Seeding the test database server for the tests of mail dispatch, the audit
// log and the message file: a settings and audit database with the tables
// `01_11_id_empresa` and `01_91_bitacora_mov`, one company row, and the
// process context pointing at it.
//
//   ASSERT_TRUE(contexto_prueba(empresa_de_la_prueba()));   // qelvar_t7_...
//   ASSERT_EQ(crear_bd_ajustes(ajustes_de_la_prueba()), "");  // zd_t7_...
//   ASSERT_EQ(poner_ajustes(ajustes_de_la_prueba(), ajustes), "");
#ifndef NOMINA_TESTS_MAIL_AJUSTES_PRUEBA_H
#define NOMINA_TESTS_MAIL_AJUSTES_PRUEBA_H

#include <string>
#include <vector>

// The settings columns that the library reads.
struct AjustesEmpresa {
  std::string agente;
  std::string servidor;
  std::string puerto;
  std::string usuario;
  std::string password;
  std::string remitente;
  std::string correo;
  std::string temporales_dir;
};

// The databases of the running test, unique to it, so that tests running at
// the same time never share one: "qelvar_t7_<number>" for the company and
// "zd_t7_<number>" for its settings and audit database.
std::string empresa_de_la_prueba();
std::string ajustes_de_la_prueba();

// Drops and creates database `nombre` with both tables empty. "" on success,
// otherwise the server's error text.
std::string crear_bd_ajustes(const std::string& nombre);

// Makes `a` the only row of `nombre`.01_11_id_empresa. "" or the error text.
std::string poner_ajustes(const std::string& nombre, const AjustesEmpresa& a);

// sgbd from the test server, bd.nombre = `empresa`, entorno.ip_cliente
// empty. False (with a recorded failure) when the server is not configured.
bool contexto_prueba(const std::string& empresa);

// The rows of `nombre`.01_91_bitacora_mov in key order, each as its seven
// values (user, date, time, address, program, movement, description).
std::vector<std::vector<std::string>> filas_bitacora(const std::string& nombre);

#endif  // NOMINA_TESTS_MAIL_AJUSTES_PRUEBA_H
