// Many messages through the company's mail agent: the settings are read
// once, each message is its own agent command line filled from the template
// exactly as correo fills it, and up to `simultaneos` agents run at once,
// each within the time limit. The caller hears of each message as it
// finishes, in its own thread.
//
//   std::vector<est_envio> envios = {{"ana@empresa.mx", "\"Recibo\"",
//                                     "\"Su recibo\"", "/tmp/r1.pdf", ""}};
//   int r = correo_lote(1, {}, envios, 8,
//       [&](std::size_t i, const est_envio_resultado& e) {
//         diario.anotar(i, e.destino);  // durable before the next message
//       });
//   // 0: every message was handed to the callback; 1001-1004: none was
//
// How each agent runs (locale, password in its environment, time limit,
// captured output, process group): see nomina/mail/correo.h.
#ifndef NOMINA_MAIL_LOTE_H
#define NOMINA_MAIL_LOTE_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "nomina/mail/correo.h"

// One message: the values of correo's placeholders $destinatario, $asunto,
// $cuerpo, $archivo1 and $archivo2, taken as correo takes them (a value in
// a pair of double quotes arrives without that pair, and so on).
struct est_envio {
  std::string destinatario;
  std::string asunto;
  std::string cuerpo;
  std::string archivo1;
  std::string archivo2;
};

// The agent template and the server settings, as correo takes them in
// arguments 2 to 7.
struct est_correo_ajustes {
  std::string agente;
  std::string servidor;
  std::string puerto;
  std::string usuario;
  std::string password;
  std::string remitente;
};

// Called once per message, in the thread that called correo_lote, as each
// finishes (in the order they finish), with the message's index in `envios`;
// one callback at a time. While it runs the other agents go on (so it must
// not change this process's environment, which they are started from). A
// callback that throws stops the batch: no new agent starts, those running
// are waited for (without their callbacks), and the exception reaches the
// caller of correo_lote.
using aviso_envio =
    std::function<void(std::size_t indice, const est_envio_resultado& envio)>;

// Called in the thread that called correo_lote, before the messages of
// `indices` (indices in `envios`, in order) are handed to agents: a caller
// that must record "about to send" durably does it here, once for the whole
// group. The first group holds as many messages as may run at once; each
// later one as many as have finished since. false: those messages and every
// later one are not sent and get no callback (the messages already handed
// out finish and are reported). An exception from it stops the batch as
// one from aviso_envio does.
using antes_envio =
    std::function<bool(const std::vector<std::size_t>& indices)>;

// Sends every message of `envios`, at most `simultaneos` agents at a time
// (less than 1 counts as 1, more than 64 as 64), each within
// segundos_correo() seconds.
//
// modo 1 reads the settings once, as correo's mode 1 does (ignoring
// `ajustes`; a recipient exactly "administrador" becomes the company's
// CORREO); any other mode uses `ajustes` as given and touches no database.
//
// Returns 0 when every message that `antes` let start was handed to
// `terminado`, whatever its fate; 1001, 1002 or 1003 (mode 1, with
// correo's messages) or 1004 (the template or a server setting is empty)
// when no agent ran and no callback was made. A message whose recipient is empty runs no agent: its callback
// comes with estado 1004 and the fate kFallido. An empty `envios` gives 0.
int correo_lote(int modo, const est_correo_ajustes& ajustes,
                const std::vector<est_envio>& envios, int simultaneos,
                const aviso_envio& terminado,
                const antes_envio& antes = antes_envio());

#endif  // NOMINA_MAIL_LOTE_H
