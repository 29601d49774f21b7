// The audit log: one row per recorded event in `01_91_bitacora_mov` of the
// company's audit database, and, when asked, an end-of-process notice mailed
// to the company's administrator.
//
//   bitacora("Calculo de nomina", "Quincena 12", idp_proceso, 1);
#ifndef NOMINA_LOGS_BITACORA_H
#define NOMINA_LOGS_BITACORA_H

#include <string>

// Inserts the row (sgbd.usuario, today's date YYYY-MM-DD, the time HH:MM:SS,
// entorno.ip_cliente, idprog, movimiento, descripcion) into the audit
// database, bd.nombre with every "qelvar" replaced by "zd". Every value is
// stored exactly as given. Date and time are read once, before the session
// opens. The table's key is user, date and time: when that second is taken
// for the user (another run in the same second), the row takes the next
// free second, trying up to 60 seconds on; the row's date and time then
// serve the notice.
//
// avisar non-zero, once the row is written: mails through correo in mode 1
// to "administrador", subject `movimiento`, and the body
//   "Se ejecuto el proceso: " + movimiento + " :::: " + descripcion +
//   " :::: Usuario: " + user + ", Fecha: " + date + ", Hora: " + time +
//   ", IP: " + address + ", ID Proceso: " + id_proceso
// A result other than 0 and 1004 (mail not configured) writes three lines,
//   " "
//   "AVISO :::: No fue posible enviar correo de fin de proceso al administrador, error: " + the result
//   " "
// and one line on standard error with the start of what the agent wrote
// there. The agent's output never reaches standard output.
//
// Returns 0 when the row was written, whatever became of the mail; 1 after
// "300: ERROR -> bitacora() :: Establece conexiones con sgbd :: " + the
// session's text, or "300: ERROR -> bitacora() :: Actualiza bitacora ::
// No es posible registrar el movimiento   >>   Mensaje del SGBD: " + the
// server's text (the statement itself goes only to standard error, never
// into a message that may reach a page). No mail is sent when the row was
// not written.
int bitacora(std::string movimiento, std::string descripcion,
             std::string id_proceso, int avisar);

#endif  // NOMINA_LOGS_BITACORA_H
