#include "envio.h"

#include "nomina/mail/correo.h"
#include "nomina/numbers/numeros.h"

namespace recibos {

void enviar_todos(
    const Empresa& empresa, const std::vector<Envio>& envios,
    const std::function<bool(std::size_t)>& antes,
    const std::function<void(std::size_t, const Entrega&)>& despues) {
  for (const Envio& e : envios) {
    if (!antes(e.indice)) return;
    const int r = correo(0, empresa.agente, empresa.servidor, empresa.puerto,
                         empresa.usuario, empresa.password, empresa.remitente,
                         e.destinatario, e.asunto, e.cuerpo, e.adjunto, "");
    Entrega entrega;
    entrega.destino = r == 0 ? Destino::kEnviado : Destino::kFallido;
    if (r != 0) entrega.razon = "error: " + CL001_NUMEROS::conver_str(r);
    despues(e.indice, entrega);
  }
}

}  // namespace recibos
