// Mail dispatch through an external mail agent: a command-line template,
// stored per company, is filled with the mail server's settings, the
// recipient, the subject, the body and the attachments, and run through the
// command interpreter.
//
//   int r = correo(1, "", "", "", "", "", "", "administrador",
//                  "\"Cierre\"", "\"Se ejecuto el proceso\"", "", "");
//   // 0 sent, 1004 mail not configured, 1001-1003 settings unreadable,
//   // anything else the agent's exit status
#ifndef NOMINA_MAIL_CORREO_H
#define NOMINA_MAIL_CORREO_H

#include <string>

// Sends one message and returns the agent's exit status (0: sent).
//
// modo 1 reads the template and the five server settings from the first row
// of `01_11_id_empresa` of the settings database (CORREO_AGENTE,
// CORREO_SERVIDOR, CORREO_PUERTO, CORREO_USUARIO, CORREO_PASSWORD,
// CORREO_REMITENTE; an SQL NULL reads as "NULL"), ignoring what was passed
// for them, and the recipient exactly "administrador" becomes the row's
// CORREO. Any other mode uses every argument as given and touches no database.
//
// Results: 1001 no database session ("400: ERROR -> correo() :: Establece
// conexiones con sgbd :: " + the session's text), 1002 settings query failed
// ("400: ERROR -> correo() :: Busca referencia empresa :: " + text), 1003 the
// table has no row (no message), 1004 template, server, port, user, password,
// sender or recipient empty (no message, nothing run). Otherwise the exit
// code of the command line: the agent's, 128 + the signal number when it was
// killed, -1 when the interpreter could not be started. The password never
// appears in a message.
//
// The template names the values by placeholders written bare, outside any
// quotes of its own: $servidor $puerto $usuario $password $remitente
// $destinatario $asunto $cuerpo $archivo1 $archivo2. Each value reaches the
// agent as exactly one argument (or one part of the argument its placeholder
// stands in) with its bytes unchanged, whatever it holds; see comillas_shell.
// A value enclosed in a pair of double quotes ("\"Cierre\"") arrives without
// that pair.
//
// Placeholders inside values are filled in this order: server, port, user,
// password, sender, recipient, subject, body, then the attachments. A value
// receives the values that come after its own in that order (a subject
// holding "$cuerpo" receives the body), never its own or an earlier one (a
// subject holding "$asunto" or "$servidor" keeps that text). It receives
// them as the agent does: a subject "\"Asunto $cuerpo\"" with the body
// "\"texto\"" arrives as "Asunto texto". The attachment
// step below reaches into the values too, as it reaches the whole line.
//
// Attachments, by which file names are given:
//   both           $archivo1 and $archivo2 become the two names
//   only the first $archivo1 becomes it; every "-a $archivo2" and
//                  ",$archivo2" is removed
//   only the second  sent as the only attachment, as if it were the first
//   neither        every "-a $archivo1 -a $archivo2" and
//                  "-attach $archivo1,$archivo2" is removed
// so one template serves for either syntax: "-a F1 -a F2", "-a F1 " or
// nothing; "-attach F1,F2", "-attach F1" or nothing.
int correo(int modo, std::string agente, std::string servidor,
           std::string puerto, std::string usuario, std::string password,
           std::string remitente, std::string destinatario, std::string asunto,
           std::string cuerpo, std::string archivo1, std::string archivo2);

#endif  // NOMINA_MAIL_CORREO_H
