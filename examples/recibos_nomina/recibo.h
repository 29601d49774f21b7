// The payslip: one PDF per employee, on as many Letter pages as its
// movements need (CL009_FLUJO). Every page carries the company and the
// employee (RFC, CURP, social security number, position, area, days paid,
// date of payment) and "Pagina N de M" at its foot; perceptions and
// deductions run side by side and go on over the pages, each page but the
// last ending in "Continua en la pagina siguiente"; the totals, the net
// amount in figures and in words and the signature line close the last
// page, together. Every text is fitted to its column (ajustar_texto):
// wrapped where it has room for more lines (the company's address, the
// amount in words), otherwise shortened with a visible mark. An amount is
// never shortened: one that does not fit its column fails the payslip.
//
// Rounding: each movement is rounded to cents as it is printed, and the
// totals and the net are the sums of those printed cents, so the lines on
// paper always add up to the totals on paper.
#ifndef RECIBOS_NOMINA_RECIBO_H
#define RECIBOS_NOMINA_RECIBO_H

#include <string>

#include "modelo.h"

namespace recibos {

// The totals as printed: sums of the movements rounded to cents.
struct Totales {
  CL008_IMPORTE percepciones, deducciones, neto;
  bool valido = true;  // false when a sum leaves the amounts' range
};

// The totals of an employee's movements, each movement rounded to cents.
Totales totales(const Empleado& e);

// Prints the payslip to `ruta` with the logo `logo` ("" for none). Once
// the file is written, the amounts it printed are read back from what was
// placed on the pages and checked: every movement printed once, the lines
// adding up to the totals and the net printed. False with the reason in
// *falla when the file was not made, a text could not be placed, or the
// check fails.
bool imprimir_recibo(const Empresa& empresa, const std::string& logo,
                     const Nomina& n, const Empleado& e,
                     const std::string& ruta, std::string* falla);

}  // namespace recibos

#endif  // RECIBOS_NOMINA_RECIBO_H
