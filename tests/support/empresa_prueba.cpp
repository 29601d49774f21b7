/*
 * Builds one SQL script and sends it in a single ejecutar_admin call. Databases come first, then
 * each table followed by its rows, because later statements name what earlier ones create. The
 * rows go in with insert ignore, so a row whose key is already on the server stays as it is:
 * editing a value here does not change a database seeded before.
 */
#include "support/empresa_prueba.h"

#include <string>

#include "nomina/database/sql.h"
#include "nomina/database/tablas.h"
#include "support/servidor_prueba.h"

namespace {

// Employee rows: ID_EMPLEADO, APELLIDO_PATERNO, APELLIDO_MATERNO, NOMBRE,
// CLASIFICADOR, BAJA, FECHA_BAJA.
const char kActuales[] =
    "('00000001','LOPEZ','RUIZ','ANA','A','N','1970-01-01'),"
    "('00000002','PE\xC3\x91"
    "A','SOTO','JUAN','B','N','2024-01-10'),"
    "('00000003','DIAZ','','LUIS','C','N','1970-01-01'),"
    "('00000004','MORA','','EVA','A','S','2023-12-31'),"
    "('00000005','VEGA','','PIA','A','S','2024-01-01'),"
    "('00000006','CANO','','LEO','B','S','2024-01-15'),"
    "('00000007','RIOS','','SOL','B','S','2024-01-16'),"
    "('00000008','PAZ','','ELI',' ','N','1970-01-01'),"
    "('00000009','GIL','','TEO','C','S','2024-01-05'),"
    "('00000010','ORTIZ','','ROSA','\xC3\x91','N','1970-01-01'),"
    "('00000011','LARA','','IVAN','''','N','1970-01-01'),"
    "('00000012','NUNEZ','','ALMA','\\\\','N','1970-01-01')";
// These ids start at 101 and do not overlap the current employees 1 to 12, so an id in a result
// tells which table it was read from.
const char kHistoricos[] =
    "('00000101','ROJO','','RAUL','A','N','1970-01-01'),"
    "('00000102','SANZ','','IRMA','B','S','2024-01-15'),"
    "('00000103','TAPIA','','OMAR','C','N','1970-01-01')";

}  // namespace

std::string sembrar_empresas() {
  // Shared by the current and the historical insert, whose rows have the same seven values in this
  // order.
  const std::string empleados =
      " (ID_EMPLEADO, APELLIDO_PATERNO, APELLIDO_MATERNO, NOMBRE, "
      "CLASIFICADOR, BAJA, FECHA_BAJA) values ";
  std::string s;
  for (const char* base :
       {kEmpresa, kHistorica, kSinIndice, "t6_qelvar_1", "t6_qelvar_h"})
    s += "create database if not exists " + sql_identificador(base) + ";";
  // The classifier lists cover awkward input: blanks around and between letters in Q02, nothing
  // but blanks in Q03, a two-byte UTF-8 letter in Q04. For Q05 the C++ literal leaves '''\\' in
  // the SQL, which MySQL by default reads as two characters, a quote and a backslash; employees 11
  // and 12 carry one of them each.
  for (const char* base : {kEmpresa, kSinIndice})
    s += si_no_existe(CL005_TABLAS::tb_config(base, "01_01_tipos_nom")) + ";" +
         "insert ignore into " + sql_tabla(base, "01_01_tipos_nom") +
         " (ID_TIPO_NOMINA, DESCRIPCION, CLASIFICADORES) values "
         "('Q01','Quincenal','AB'), ('Q02','Con blancos','  A B  '), "
         "('Q03','Sin','   '), "
         "('Q04','Enie','\xC3\x91'), ('Q05','Raros','''\\\\');";
  // The two payrolls differ in ESTADO only by letter case, 'C' against 'c', and both point to the
  // historical table e2024q01. Code that compares the state without regard to case would confuse
  // them.
  s +=
      si_no_existe(CL005_TABLAS::tb_generales(kEmpresa, "01_26_indice_nom")) +
      ";" + "insert ignore into " + sql_tabla(kEmpresa, "01_26_indice_nom") +
      " (ID_TABLA_NOM, ID_TABLA_EST, ID_TIPO_NOMINA, ESTADO) values "
      "('2024Q0101','e2024q01','Q01','C'), ('2024Q0102','e2024q01','Q01','c');";
  // The leaving dates sit on both sides of the first half of January 2024: 2023-12-31 and
  // 2024-01-16 fall outside it, 2024-01-01 and 2024-01-15 on its edges, 2024-01-05 inside. Moving
  // one by a day changes which boundary it exercises.
  s +=
      si_no_existe(CL005_TABLAS::tb_empleados(kEmpresa, "01_16_empleados_r1")) +
      ";" + "insert ignore into " + sql_tabla(kEmpresa, "01_16_empleados_r1") +
      empleados + kActuales + ";";
  // The table name has to equal the ID_TABLA_EST value of the index rows above.
  s += si_no_existe(CL005_TABLAS::tb_empleados(kHistorica, "e2024q01")) + ";" +
       "insert ignore into " + sql_tabla(kHistorica, "e2024q01") + empleados +
       kHistoricos + ";";

  // The older schema has no catalogue statements of its own.
  s += "create table if not exists " + sql_tabla("t6_qelvar_1", "qel1par") +
       " (GRUPO varchar(10), CODIGO varchar(10), VAR1 varchar(64), "
       "primary key (GRUPO, CODIGO));"
       "insert ignore into " +
       sql_tabla("t6_qelvar_1", "qel1par") +
       " values ('TDNOM','Q01','AB'), ('TDNOM','Q03',' '), ('OTRO','Q09','C');"
       "create table if not exists " +
       sql_tabla("t6_qelvar_1", "qel1ind") +
       " (TABLA varchar(20) primary key, ACTUAL varchar(1));"
       "insert ignore into " +
       sql_tabla("t6_qelvar_1", "qel1ind") +
       " values ('X2024Q01ABC','0'), ('X2024Q02','1');";
  // Used for both the current and the historical table of this schema. BAJA is two characters wide
  // because it holds 'Si' and 'No' where the newer tables hold 'S' and 'N'.
  const std::string legado =
      " (ID_EMPLEADO char(8) primary key, CLASIFICA char(1), "
      "BAJA varchar(2), FECHABAJA date)";
  // L0000005 has the short 'N' among the 'No' and 'Si' values, so a reader of this table meets
  // both spellings.
  s +=
      "create table if not exists " + sql_tabla("t6_qelvar_1", "qel1emp") +
      legado + ";" + "insert ignore into " +
      sql_tabla("t6_qelvar_1", "qel1emp") +
      " values ('L0000001','A','No','1970-01-01'), "
      "('L0000002','B','Si','2024-01-15'),"
      " ('L0000003','A','Si','2024-02-01'), ('L0000004','C','No','1970-01-01'),"
      " ('L0000005','A','N','1970-01-01');";
  // Apart from its first letter, the name repeats the index entry X2024Q01ABC, including the
  // trailing ABC.
  s += "create table if not exists " + sql_tabla("t6_qelvar_h", "e2024Q01ABC") +
       legado + ";" + "insert ignore into " +
       sql_tabla("t6_qelvar_h", "e2024Q01ABC") +
       " values ('H0000001','A','No','1970-01-01'), "
       "('H0000002','B','Si','2024-01-01');";
  return ejecutar_admin(s);
}
