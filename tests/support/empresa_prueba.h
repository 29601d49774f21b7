// Company databases on the test server for the employee selection tests and
// the web-server test: payroll types, the index of payrolls with an open and
// a closed payroll, current and historical employee tables (created with the
// catalogue's statements), and a company still on the older schema.
//
//   ASSERT_EQ(sembrar_empresas(), "");
//   bd.nombre = kEmpresa; bd.historica = kHistorica;
#ifndef NOMINA_TESTS_EMPLOYEES_EMPRESA_PRUEBA_H
#define NOMINA_TESTS_EMPLOYEES_EMPRESA_PRUEBA_H

#include <string>

// Company database and its historical database.
inline constexpr char kEmpresa[] = "t6_sel";
inline constexpr char kHistorica[] = "t6_sel_hist";
// A company whose types exist but whose index table does not.
inline constexpr char kSinIndice[] = "t6_sel_sinidx";
// The older schema's names as the connection string gives them; the data are
// in t6_qelvar_1 and t6_qelvar_h, and no database t6_zd_* exists.
inline constexpr char kEmpresaLegado[] = "t6_zd_1";
inline constexpr char kHistoricaLegado[] = "t6_zd_h";

// Creates what is missing and inserts the rows that are missing, so that
// test processes running side by side may all call it. "" or the error.
std::string sembrar_empresas();

#endif  // NOMINA_TESTS_EMPLOYEES_EMPRESA_PRUEBA_H
