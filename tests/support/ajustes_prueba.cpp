/*
 * Prepares the database side of a test: names derived from the running test, SQL scripts sent
 * through ejecutar_admin, and a separate session that reads the audit rows back. crear_bd_ajustes
 * has to run before poner_ajustes, which writes into a table the first one creates. The connection
 * data go into the process-wide records sgbd, bd and entorno, so contexto_prueba replaces whatever
 * an earlier test in the same process left there.
 */
#include "support/ajustes_prueba.h"

#include <gtest/gtest.h>

#include <functional>

#include "nomina/context/contexto.h"
#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "nomina/database/tablas.h"
#include "support/servidor_prueba.h"

namespace {

// A number for the running test, from its suite and name.
std::string numero_de_la_prueba() {
  // Null outside a running test; the name is then empty and such callers share one number.
  const ::testing::TestInfo* t =
      ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string nombre =
      t != nullptr ? std::string(t->test_suite_name()) + "." + t->name() : "";
  // The remainder lies between 0 and 1000000006, so it adds at most ten digits to a name. Within
  // one process the same test gets the same number on each call, which lets it ask for its names
  // repeatedly.
  return std::to_string(std::hash<std::string>()(nombre) % 1000000007u);
}

}  // namespace

std::string empresa_de_la_prueba() {
  return "qelvar_t7_" + numero_de_la_prueba();
}

std::string ajustes_de_la_prueba() { return "zd_t7_" + numero_de_la_prueba(); }

// Dropping first removes rows left under the same name by an earlier run.
std::string crear_bd_ajustes(const std::string& nombre) {
  return ejecutar_admin(
      "drop database if exists " + sql_identificador(nombre) +
      "; create database " + sql_identificador(nombre) + "; " +
      CL005_TABLAS::tb_generales(nombre, "01_11_id_empresa") + "; " +
      CL005_TABLAS::tb_generales(nombre, "01_91_bitacora_mov"));
}

std::string poner_ajustes(const std::string& nombre, const AjustesEmpresa& a) {
  // The values follow the column list, not the field order of AjustesEmpresa: correo and
  // temporales_dir come first. A new column must be added at the same position in both.
  return ejecutar_admin(
      "delete from " + sql_tabla(nombre, "01_11_id_empresa") +
      "; insert into " + sql_tabla(nombre, "01_11_id_empresa") +
      " (ID_EMPRESA, CORREO, TEMPORALES_DIR, CORREO_AGENTE, CORREO_SERVIDOR,"
      " CORREO_PUERTO, CORREO_USUARIO, CORREO_PASSWORD, CORREO_REMITENTE)"
      " values (1, " +
      sql_literal(a.correo) + ", " + sql_literal(a.temporales_dir) + ", " +
      sql_literal(a.agente) + ", " + sql_literal(a.servidor) + ", " +
      sql_literal(a.puerto) + ", " + sql_literal(a.usuario) + ", " +
      sql_literal(a.password) + ", " + sql_literal(a.remitente) + ")");
}

bool contexto_prueba(const std::string& empresa) {
  ServidorPrueba s;
  // Returns before any of the global records is touched.
  if (!servidor_prueba(&s)) return false;
  sgbd.servidor = s.host;
  sgbd.usuario = s.usuario;
  sgbd.password = s.password;
  sgbd.puerto = s.puerto;
  bd.nombre = empresa;
  entorno.ip_cliente.clear();
  return true;
}

std::vector<std::vector<std::string>> filas_bitacora(
    const std::string& nombre) {
  // Fields are fetched by name, so this array alone fixes the positions in a returned row: index 0
  // is ID_USUARIO and index 5 is MOVIMIENTO.
  static const char* const kColumnas[] = {
      "ID_USUARIO",  "FECHA_MOV",  "HORA_MOV",   "IP_CLIENTE",
      "ID_PROGRAMA", "MOVIMIENTO", "DESCRIPCION"};
  std::vector<std::vector<std::string>> filas;
  ServidorPrueba s;
  if (!servidor_prueba(&s)) return filas;
  CL005_BD_MYSQL sesion;
  // A failed connection or query gives an empty result, just as an empty table does.
  if (sesion.conectar_sgbd(s.host, s.usuario, s.password, s.puerto) == 1 &&
      sesion.ejecutar_isql(
          1, "select * from " + sql_tabla(nombre, "01_91_bitacora_mov") +
                 " order by ID_USUARIO, FECHA_MOV, HORA_MOV") == 1) {
    // Records are numbered from 1.
    for (int r = 1; r <= sesion.num_registros; ++r) {
      std::vector<std::string> fila;
      for (const char* columna : kColumnas)
        fila.push_back(sesion.valor_campo(columna, r));
      filas.push_back(fila);
    }
  }
  sesion.desconectar_sgbd();
  return filas;
}
