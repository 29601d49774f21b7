// Employee selection: where the employees of a payroll are and which of them
// to take, handed to the caller as the SQL text that follows FROM in its own
// SELECT. Connection data and database names come from the process context
// (sgbd, bd) as entrar left them.
//
//   std::string desde = qry_empleados("Q01", "2024Q0101", "3", "01/01/2024",
//                                     "15/01/2024");
//   if (desde != "qry_error")
//     sesion.ejecutar_isql(1, "select ID_EMPLEADO from " + desde);
//   // desde: `empresa`.`01_16_empleados_r1` WHERE CLASIFICADOR IN ( 'A', 'B' )
//   //        AND ( BAJA = 'N' OR ( BAJA = 'S' AND FECHA_BAJA >= '2024-01-01'
//   //        AND FECHA_BAJA <= '2024-01-15' ) )            (one line)
//
// Threads: both routines read sgbd and bd and write through mensajes, so
// they run where the process context may be read (see contexto.h); each call
// opens and closes two sessions of its own. The fragment is returned by
// value.
#ifndef NOMINA_EMPLOYEES_SELECCION_H
#define NOMINA_EMPLOYEES_SELECCION_H

#include <string>

// The employees of payroll type `tipo_nomina` (the classifiers listed in
// CLASIFICADORES of 01_01_tipos_nom) in the employee table of the payroll
// `referencia_nomina`: the current table 01_16_empleados_r1 of bd.nombre, or,
// when 01_26_indice_nom marks the payroll closed (ESTADO exactly "C"), the
// table named by ID_TABLA_EST in bd.historica. A reference the index lacks
// means the current table.
//
// modo "1": active (BAJA 'N'); "2": left from fecha_inicial to fecha_final,
// both included (DD/MM/YYYY, rearranged by position, not validated); "3":
// either. Every value is a quoted literal and every name a quoted identifier.
//
// Returns the fragment, or exactly "qry_error" after one message
// "300: ERROR -> qry_empleados() :: ...": a modo other than "1", "2", "3", a
// refused connection, a failed lookup, an unknown payroll type, or a type
// without classifiers. Both database sessions are closed before it returns.
std::string qry_empleados(std::string tipo_nomina,
                          std::string referencia_nomina, std::string modo,
                          std::string fecha_inicial, std::string fecha_final);

// The same selection for companies still on the older schema, with the same
// messages and results: the database names with "zd_" replaced by "qelvar_";
// payroll types in qel1par (GRUPO 'TDNOM', CODIGO, classifiers in VAR1); the
// index qel1ind (TABLA; ACTUAL exactly "0" means closed, its employees in
// table "e" + characters 2 to 11 of the reference in the historical
// database); employees in qel1emp with CLASIFICA, BAJA 'No'/'Si', FECHABAJA.
std::string qry_empleados_78(std::string tipo_nomina,
                             std::string referencia_nomina, std::string modo,
                             std::string fecha_inicial,
                             std::string fecha_final);

#endif  // NOMINA_EMPLOYEES_SELECCION_H
