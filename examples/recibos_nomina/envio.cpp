#include "envio.h"

#include <algorithm>

#include "nomina/mail/lote.h"

namespace recibos {
namespace {

// Agents at once: each waits mostly on the mail server.
constexpr int kSimultaneos = 64;

// What the operator is told of a mail that did not go: the status, the
// time limit, and the first line the agent wrote on its standard error
// (or output), where it says why; a command the shell could not find is
// named as the shell names it.
std::string razon(const est_envio_resultado& r) {
  std::string texto = r.vencido         ? "el agente excedio el tiempo limite"
                      : r.estado == 127 ? "no se encuentra el agente de correo"
                                        : "error: " + std::to_string(r.estado);
  std::string dijo = r.errores.empty() ? r.salida : r.errores;
  dijo = dijo.substr(0, dijo.find('\n'));
  if (!dijo.empty()) texto += " ( " + dijo + " )";
  return texto;
}

}  // namespace

void enviar_todos(
    const Empresa& empresa, const std::vector<Envio>& envios,
    const std::function<bool(const std::vector<std::size_t>&)>& antes,
    const std::function<void(std::size_t, const Entrega&)>& despues) {
  const est_correo_ajustes ajustes{empresa.agente,   empresa.servidor,
                                   empresa.puerto,   empresa.usuario,
                                   empresa.password, empresa.remitente};
  std::vector<est_envio> lote;
  for (const Envio& e : envios)
    lote.push_back({e.destinatario, e.asunto, e.cuerpo, e.adjunto, ""});
  const int r = correo_lote(
      0, ajustes, lote, kSimultaneos,
      [&](std::size_t i, const est_envio_resultado& envio) {
        Entrega entrega;
        entrega.destino =
            envio.destino == DestinoEnvio::kEnviado    ? Destino::kEnviado
            : envio.destino == DestinoEnvio::kIncierto ? Destino::kIncierto
                                                       : Destino::kFallido;
        if (entrega.destino != Destino::kEnviado) entrega.razon = razon(envio);
        despues(envios[i].indice, entrega);
      },
      [&](const std::vector<std::size_t>& grupo) {
        std::vector<std::size_t> indices;
        for (std::size_t i : grupo) indices.push_back(envios[i].indice);
        return antes(indices);
      });
  // The settings are incomplete: no agent ran, nothing can be sent.
  if (r != 0) {
    Entrega entrega;
    entrega.razon = "el correo de la empresa no esta configurado ( " +
                    std::to_string(r) + " )";
    for (const Envio& e : envios) despues(e.indice, entrega);
  }
}

}  // namespace recibos
