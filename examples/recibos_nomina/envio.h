// Sending the payslips through correo_lote: each mail is one run of the
// company's agent template, several at once, each within the mail time
// limit (NOMINA_CORREO_SEGUNDOS), and what became of each reported as it
// ends, in the calling thread.
//
// A mail is recorded as about to go (antes) before its agent may start:
// the first group as many as run at once, then as many as have finished
// each time, so a crash leaves recorded as "about to go" only mails whose
// agents were running or being started, and the journal is made durable
// once a group.
#ifndef RECIBOS_NOMINA_ENVIO_H
#define RECIBOS_NOMINA_ENVIO_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "modelo.h"

namespace recibos {

struct Envio {
  std::size_t indice;  // the employee's
  std::string destinatario, asunto, cuerpo, adjunto;
};

enum class Destino {
  kEnviado,   // the agent accepted the mail
  kFallido,   // the agent refused it, or could not be started
  kIncierto,  // the agent was stopped (time limit, signal): it may have sent
};

struct Entrega {
  Destino destino = Destino::kFallido;
  std::string razon;  // for kFallido and kIncierto: the status and output
};

// Sends every mail of `envios`. antes(indices) is called before the agents
// of those mails may start and must make their records durable; false
// stops the sending (no later mail starts). despues(indice, entrega) is
// called once per mail that started.
void enviar_todos(
    const Empresa& empresa, const std::vector<Envio>& envios,
    const std::function<bool(const std::vector<std::size_t>&)>& antes,
    const std::function<void(std::size_t, const Entrega&)>& despues);

}  // namespace recibos

#endif  // RECIBOS_NOMINA_ENVIO_H
