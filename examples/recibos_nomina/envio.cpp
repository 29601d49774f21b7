#include "envio.h"

#include <algorithm>

#include "nomina/mail/lote.h"

namespace recibos {
namespace {

// Agents at once: each waits mostly on the mail server.
constexpr std::size_t kSimultaneos = 64;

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
  for (std::size_t desde = 0; desde < envios.size(); desde += kSimultaneos) {
    const std::size_t hasta = std::min(envios.size(), desde + kSimultaneos);
    std::vector<std::size_t> indices;
    std::vector<est_envio> ola;
    for (std::size_t k = desde; k < hasta; ++k) {
      const Envio& e = envios[k];
      indices.push_back(e.indice);
      ola.push_back({e.destinatario, e.asunto, e.cuerpo, e.adjunto, ""});
    }
    if (!antes(indices)) return;
    const int r = correo_lote(
        0, ajustes, ola, static_cast<int>(ola.size()),
        [&](std::size_t i, const est_envio_resultado& envio) {
          Entrega entrega;
          entrega.destino =
              envio.destino == DestinoEnvio::kEnviado    ? Destino::kEnviado
              : envio.destino == DestinoEnvio::kIncierto ? Destino::kIncierto
                                                         : Destino::kFallido;
          if (entrega.destino != Destino::kEnviado)
            entrega.razon = razon(envio);
          despues(indices[i], entrega);
        });
    // The settings are incomplete: no agent ran, nothing can be sent.
    if (r != 0) {
      Entrega entrega;
      entrega.razon = "el correo de la empresa no esta configurado ( " +
                      std::to_string(r) + " )";
      for (std::size_t k = desde; k < envios.size(); ++k)
        despues(envios[k].indice, entrega);
      return;
    }
  }
}

}  // namespace recibos
