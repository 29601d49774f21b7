// Reading a payroll: its row of the index and its type, the company's
// settings, and the employees of the selection with every movement the
// payroll holds for them. Each function writes its own numbered message and
// gives false when it fails.
#ifndef RECIBOS_NOMINA_LECTURA_H
#define RECIBOS_NOMINA_LECTURA_H

#include <string>
#include <vector>

#include "modelo.h"

namespace recibos {

// The payroll's row of 01_26_indice_nom and the days of its type.
bool leer_nomina(const std::string& referencia, Nomina* n);

// The company's settings row (01_11_id_empresa).
bool leer_empresa(Empresa* e);

// The employees that `desde` (what qry_empleados gave) selects, in the
// server's order of ID_EMPLEADO, each with the movements of the payroll's
// movement table (in bd.historica when the payroll is closed). Both are
// read in one snapshot, and movements are paired with their employee by the
// identifier the server returns for the employee itself, so nothing depends
// on two sort orders agreeing. Perceptions ("P") and deductions ("D") of a
// concept in 01_03_conceptos_nom are kept for printing; any other movement
// with an amount is kept in `rechazos`.
bool leer_empleados(const Nomina& n, const std::string& desde,
                    std::vector<Empleado>* empleados);

// A session's failure text without the statement it ran: only the server's
// own words ever reach the operator (and a page).
std::string razon_sgbd(const std::string& mensaje);

}  // namespace recibos

#endif  // RECIBOS_NOMINA_LECTURA_H
