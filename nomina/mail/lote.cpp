#include "nomina/mail/lote.h"

// Not written yet: nothing is sent.
int correo_lote(int, const est_correo_ajustes&, const std::vector<est_envio>&,
                int, const aviso_envio&) {
  return 1004;
}
