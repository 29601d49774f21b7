// The run of one payroll once it has been read: the lock and the journal,
// the payslips printed and kept, the mail, what the operator sees, the
// closing steps and the audit row. See main.cpp for the order of it all.
#ifndef RECIBOS_NOMINA_CORRIDA_H
#define RECIBOS_NOMINA_CORRIDA_H

#include <vector>

#include "modelo.h"

namespace recibos {

// The exit statuses.
constexpr int kHecho = 0;      // every payslip done, now or before
constexpr int kFallas = 1;     // some failed or are of unknown fate
constexpr int kRechazado = 2;  // refused before starting: nothing done

// Runs the payroll and gives its exit status. Every failure has been
// written as a numbered message.
int correr_nomina(const Nomina& n, const Empresa& empresa, const Opciones& o,
                  std::vector<Empleado>& empleados);

}  // namespace recibos

#endif  // RECIBOS_NOMINA_CORRIDA_H
