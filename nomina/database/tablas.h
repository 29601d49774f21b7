// The catalogue of the company database: for each table, the CREATE TABLE
// statement that makes it in a given database. Nothing is connected or run;
// the caller runs the text on a session (a statement without a result set).
//
//   CL005_TABLAS::tb_config("empresa", "01_01_tipos_nom")
//       == "create table empresa.01_01_tipos_nom( ID_TIPO_NOMINA ...
//           primary key ( ID_TIPO_NOMINA ) ) DEFAULT CHARACTER SET utf8 COLLATE utf8_unicode_ci"
//
// The database name and, for tb_empleados/tb_nominas/tb_reportes, the table
// name enter the statement exactly as given, unchecked and unquoted: never
// pass names that come from outside input. Every column is NOT NULL with a
// default, its name and type left-justified in fixed fields.
//
// The four routines with a name list find the table by the position of the
// first occurrence of `tabla` in their list of fixed-width slots, byte for
// byte (case matters): a fragment such as "catalogos_r2" selects the table it
// first occurs in, one starting on the last character of a slot counts for
// the next slot, and an empty name or one not in the list gives the error
// text. The statement then carries the table's full name.
//
// Threads: no state; every routine may be called from any thread at once.
// Statements and names are returned by value.
#ifndef NOMINA_DATABASE_TABLAS_H
#define NOMINA_DATABASE_TABLAS_H

#include <string>
#include <vector>

class CL005_TABLAS {
 public:
  CL005_TABLAS() = delete;

  // Configuration tables: 01_01_tipos_nom, 01_03_conceptos_nom,
  // 01_05_tablas_r1, 01_05_tablas_r2, 01_07_catalogos_r1, 01_07_catalogos_r2
  // (slots of 20). Unknown: "Error: nombre de tabla no existe." (with period).
  static std::string tb_config(std::string db, std::string tabla);

  // An employee table named `tabla` (61 columns, key ID_EMPLEADO).
  static std::string tb_empleados(std::string db, std::string tabla);
  // A payroll movement table named `tabla` (29 columns).
  static std::string tb_nominas(std::string db, std::string tabla);
  // A report layout table named `tabla` (15 columns); its clauses end with
  // "," and no blank.
  static std::string tb_reportes(std::string db, std::string tabla);

  // The eleven general tables, 01_11_id_empresa to 01_91_bitacora_mov (slots
  // of 20). Unknown: "Error: nombre de tabla no existe" (no period).
  static std::string tb_generales(std::string db, std::string tabla);
  // 05_01_vacaciones_r1 and 05_01_vacaciones_r2 (slots of 20). Unknown:
  // "Error: nombre de tabla no existe".
  static std::string tb_vacaciones(std::string db, std::string tabla);
  // 99_01_codigos_postales (one slot of 25). Unknown:
  // "Error: nombre de tabla no existe".
  static std::string tb_comple(std::string db, std::string tabla);

  // The names of the tables that have a fixed name, those of tb_config,
  // tb_generales, tb_vacaciones and tb_comple in the order of their lists
  // (20 names): with the employee table 01_16_empleados_r1 (tb_empleados)
  // they make a company database.
  static std::vector<std::string> tablas_fijas();
  // The statement of the fixed table named exactly `tabla` (no fragment),
  // written by whichever of those four routines holds it; "Error: nombre de
  // tabla no existe" for any other name.
  static std::string tb_fija(std::string db, std::string tabla);
};

#endif  // NOMINA_DATABASE_TABLAS_H
