/*
 * Sends one message in the calling thread: it settles the settings and recipient, stops with 1004
 * if a required one is empty, then builds the agent's command line and runs it.
 */
#include "nomina/mail/correo.h"

#include "nomina/mail/internal/agente.h"
#include "nomina/numbers/internal/segundos.h"

unsigned int segundos_correo() {
  return nomina::detail::segundos_del_entorno("NOMINA_CORREO_SEGUNDOS", 120);
}

int correo(int modo, std::string agente, std::string servidor,
           std::string puerto, std::string usuario, std::string password,
           std::string remitente, std::string destinatario, std::string asunto,
           std::string cuerpo, std::string archivo1, std::string archivo2,
           est_envio_resultado* resultado) {
  // Takes the result when the caller passes null, so the steps below write to r without testing.
  est_envio_resultado propio;
  est_envio_resultado& r = resultado != nullptr ? *resultado : propio;
  // Clears what an earlier call left in a reused struct; an early return then reports kFallido
  // with empty output.
  r = est_envio_resultado();
  est_correo_ajustes ajustes = {agente,  servidor, puerto,
                                usuario, password, remitente};
  if (modo == 1) {
    std::string administrador;
    r.estado = nomina::detail::leer_ajustes_correo(&ajustes, &administrador);
    if (r.estado != 0) return r.estado;
    // Must precede the check below: an empty CORREO then ends in 1004.
    if (destinatario == "administrador") destinatario = administrador;
  }
  if (nomina::detail::ajustes_incompletos(ajustes) || destinatario.empty()) {
    r.estado = 1004;
    return r.estado;
  }
  const est_envio envio = {destinatario, asunto, cuerpo, archivo1, archivo2};
  // Uses ajustes.password because mode 1 leaves the parameter password unchanged.
  nomina::detail::ejecutar_agente(
      nomina::detail::linea_agente(ajustes, envio),
      nomina::detail::entorno_agente(ajustes.password), segundos_correo(), &r);
  return r.estado;
}
