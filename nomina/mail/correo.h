// Mail dispatch through an external mail agent: a command-line template,
// stored per company, is filled with the mail server's settings, the
// recipient, the subject, the body and the attachments, and run through the
// command interpreter. Many messages at once: nomina/mail/lote.h.
//
//   int r = correo(1, "", "", "", "", "", "", "administrador",
//                  "\"Cierre\"", "\"Se ejecuto el proceso\"", "", "");
//   // 0 sent, 1004 mail not configured, 1001-1003 settings unreadable,
//   // anything else the agent's exit status
//
// How the agent runs: /bin/sh -c with the filled line, standard input from
// /dev/null, in a process group of its own, and
//   - in a UTF-8 locale whatever the caller's environment (cron, a web
//     server, env -i): when the locale the environment names for LC_CTYPE
//     (LC_ALL, else LC_CTYPE, else LANG) is not a UTF-8 one this machine
//     has, LC_ALL is set to C.UTF-8 (or another UTF-8 locale found) for the
//     agent only; the command line is not changed;
//   - with the password in its environment as NOMINA_CORREO_PASSWORD, so
//     that a template can hand it over without putting it in any argument
//     list (which every local user can read); for s-nail:
//       -X'wysh set password="$NOMINA_CORREO_PASSWORD"'
//   - within a time limit: NOMINA_CORREO_SEGUNDOS seconds when that
//     environment variable holds a whole number from 1 to 86400, else 120;
//     at the limit its whole process group is killed;
//   - with its standard output and error captured (the first 8 KiB of
//     each), never written to this process's standard output: they come
//     back in est_envio_resultado.
#ifndef NOMINA_MAIL_CORREO_H
#define NOMINA_MAIL_CORREO_H

#include <string>

// What became of one message.
enum class DestinoEnvio {
  kEnviado,  // the agent exited with 0
  kFallido,  // not sent: a non-zero exit, the agent could not be started,
             // nothing was run (a result of 1001 to 1004), or it was killed
             // at the time limit (with every process it started)
  kIncierto  // the agent was killed by a signal that did not come from the
             // time limit (or its shell reported 128 + a signal): it may
             // have sent it
};

struct est_envio_resultado {
  DestinoEnvio destino = DestinoEnvio::kFallido;
  // What correo returns: the agent's exit code, 128 + the signal number
  // when one ended it, -1 when it could not be started, 1001 to 1004 when
  // nothing was run.
  int estado = -1;
  bool vencido = false;  // killed at the time limit
  std::string salida;    // the agent's standard output (at most 8 KiB)
  std::string errores;   // the agent's standard error (at most 8 KiB)
  double segundos = 0;   // how long the agent ran
};

// The time limit of one agent run, in seconds: NOMINA_CORREO_SEGUNDOS when
// it holds a whole number from 1 to 86400, else 120. Read at each call.
unsigned int segundos_correo();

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
// killed (also by the time limit), -1 when the interpreter could not be
// started. The password never appears in a message. When `resultado` is
// not null it receives the fate, the status and the agent's output.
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
//
// The password also reaches the line where a template writes $password
// (the older way, kept for the templates that use it); such a template puts
// it in the argument list of the shell and of the agent while they run.
int correo(int modo, std::string agente, std::string servidor,
           std::string puerto, std::string usuario, std::string password,
           std::string remitente, std::string destinatario, std::string asunto,
           std::string cuerpo, std::string archivo1, std::string archivo2,
           est_envio_resultado* resultado = nullptr);

#endif  // NOMINA_MAIL_CORREO_H
