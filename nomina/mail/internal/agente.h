// What correo and correo_lote share: reading the company's mail settings,
// filling the template into one agent command line, the agent's
// environment, and running it. Not installed.
//
//   est_correo_ajustes a;
//   std::string administrador;
//   if (leer_ajustes_correo(&a, &administrador) != 0) ...;  // 1001-1003
//   const std::vector<std::string> entorno = entorno_agente(a.password);
//   est_envio_resultado r;
//   ejecutar_agente(linea_agente(a, envio), entorno, segundos_correo(), &r);
#ifndef NOMINA_MAIL_INTERNAL_AGENTE_H
#define NOMINA_MAIL_INTERNAL_AGENTE_H

#include <string>
#include <vector>

#include "nomina/mail/correo.h"
#include "nomina/mail/lote.h"

namespace nomina::detail {

// Reads the template and the server settings from the company's settings
// into *ajustes and its CORREO into *administrador. 0 read; 1001, 1002 (with
// correo's messages) or 1003 (no row, no message) otherwise, and then
// nothing is changed. The session is closed before it returns.
int leer_ajustes_correo(est_correo_ajustes* ajustes,
                        std::string* administrador);

// Whether the template or a server setting is empty (correo's 1004).
bool ajustes_incompletos(const est_correo_ajustes& ajustes);

// The agent's command line for one message: the template with its
// placeholders filled (each value quoted as one shell word) and the unused
// attachment options removed. A second attachment alone is sent as the
// only one.
std::string linea_agente(const est_correo_ajustes& ajustes,
                         const est_envio& envio);

// The entries the agent's environment gets on top of this process's: the
// password as NOMINA_CORREO_PASSWORD, and LC_ALL set to a UTF-8 locale of
// this machine when the locale the environment names is not one.
std::vector<std::string> entorno_agente(const std::string& password);

// Runs the line through /bin/sh -c under ejecutar_supervisado and fills
// *resultado: status, fate, output, whether the limit ended it.
void ejecutar_agente(const std::string& linea,
                     const std::vector<std::string>& entorno,
                     unsigned int segundos, est_envio_resultado* resultado);

// The fate of an agent run of status `estado` (as correo returns it).
DestinoEnvio destino_de(int estado, bool vencido);

}  // namespace nomina::detail

#endif  // NOMINA_MAIL_INTERNAL_AGENTE_H
