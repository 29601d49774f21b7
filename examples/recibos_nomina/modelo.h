// What the payslip run works on: the payroll, the company, each employee
// with the movements read for them, and what became of each payslip.
#ifndef RECIBOS_NOMINA_MODELO_H
#define RECIBOS_NOMINA_MODELO_H

#include <string>
#include <vector>

#include "nomina/numbers/importe.h"

namespace recibos {

// An amount as the payslip prints it: rounded to cents, with thousands
// separators ("12,345.67").
std::string cifra(const CL008_IMPORTE& importe);

// One movement of the payroll as it is printed: the concept's code, its
// description and the amount read exactly from the server.
struct Movimiento {
  std::string codigo;
  std::string descripcion;
  CL008_IMPORTE importe;
};

struct Empleado {
  std::string id, nombre, rfc, curp, seguridad_social, puesto, area, correo;
  std::vector<Movimiento> percepciones, deducciones;
  // Movements that cannot be printed (an unknown concept, a type other than
  // "P" or "D" with an amount), each described for the operator; an
  // employee with any of them gets no payslip.
  std::vector<std::string> rechazos;
  int movimientos = 0;  // every movement read for this employee
};

struct Nomina {
  std::string referencia, tipo, descripcion, inicio, fin, estado;
  // The days the payroll pays (DIAS_HORAS of its type, "" when 0); the
  // date of payment is the period's last day, the catalogue keeping no
  // other.
  std::string dias;
};

struct Empresa {
  std::string razon_social, rfc, domicilio, temporales, documentos, logo;
  std::string agente, servidor, puerto, usuario, password, remitente;
};

// The parameter 4 of the run: modo|archivo|correo|reenviar|.
struct Opciones {
  std::string modo = "1";
  std::string monitor;    // a process-monitor file in TEMPORALES_DIR
  bool enviar = true;     // correo "0": print and keep, mail nothing
  bool reenviar = false;  // reenviar "1": mail every employee again
};

// What became of one employee's payslip in this run.
enum class Estado {
  kPendiente,       // not done yet
  kImpreso,         // printed and kept, no mail asked for
  kSinCorreo,       // printed and kept; the employee has no address
  kEnviado,         // the agent accepted the mail in this run
  kEnviadoAntes,    // recorded as sent by an earlier run: nothing done
  kInciertoAntes,   // an earlier run's mail of unknown fate: nothing done
  kIncierto,        // the agent's fate is unknown (killed by a signal)
  kNoImpreso,       // failed: no payslip (unknown concept, layout, file)
  kSinMovimientos,  // failed: the payroll holds no movement for them
  kNoEnviado,       // failed: the agent refused the mail (or timed out)
};
// How many states there are: kNoEnviado stays the last.
constexpr int kEstados = static_cast<int>(Estado::kNoEnviado) + 1;

// The word the list, the page and the monitor file show.
const char* texto_estado(Estado e);
// Whether the state counts among the failures of the run.
bool es_falla(Estado e);

}  // namespace recibos

#endif  // RECIBOS_NOMINA_MODELO_H
