/*
 * Turns amounts and payslip states into the words and figures people read, and decides which
 * states are failures.
 */
#include "modelo.h"

namespace recibos {

std::string cifra(const CL008_IMPORTE& importe) {
  // Rounding comes before formatting, so the text shows the same cents that totales adds up.
  return importe.a_centavos().con_separadores();
}

const char* texto_estado(Estado e) {
  switch (e) {
    case Estado::kPendiente:
      return "pendiente";
    case Estado::kImpreso:
      return "impreso";
    case Estado::kSinCorreo:
      return "sin correo";
    case Estado::kEnviado:
      return "enviado";
    case Estado::kEnviadoAntes:
      return "enviado antes";
    case Estado::kInciertoAntes:
      return "correo incierto antes";
    case Estado::kIncierto:
      return "correo incierto";
    case Estado::kNoImpreso:
      return "recibo no impreso";
    case Estado::kSinMovimientos:
      return "sin movimientos";
    case Estado::kNoEnviado:
      return "correo no enviado";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

bool es_falla(Estado e) {
  // kPendiente counts, so an employee the run never got to is a failure; the uncertain mails do
  // not count here.
  return e == Estado::kPendiente || e == Estado::kNoImpreso ||
         e == Estado::kSinMovimientos || e == Estado::kNoEnviado;
}

}  // namespace recibos
