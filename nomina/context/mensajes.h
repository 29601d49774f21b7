// How the library reports a diagnostic: `mensajes` writes one numbered line
// to standard output, behind the CGI header when a web server reads it;
// `pagina_html` writes a page's own markup behind the same header; kError is
// the text result by which the companies-file lookups and the directory
// listing report failure.
//
//   mensajes("114: ERROR -> El usuario no es valido.");
//   // from a shell:         "114: ERROR -> ...\n"
//   // under a web server:   "Content-type: text/html\n\n<!DOCTYPE html>..."
//   //                       "114: ERROR -&gt; ...\n" (see mensajes)
//
// Threads: a program writes its messages from one thread; nothing here
// locks.
#ifndef NOMINA_CONTEXT_MENSAJES_H
#define NOMINA_CONTEXT_MENSAJES_H

#include <string>

// Messages written so far by mensajes.
extern int c_msj;

namespace nomina {
// The text result by which the companies file lookups and the directory
// listing report failure.
inline constexpr char kError[] = ":: error ::";
}  // namespace nomina

// Writes `texto` and a line end to standard output and flushes.
//
// The command-line form: a program that a shell, cron or a service manager
// started (GATEWAY_INTERFACE not set) writes the line alone, until entrar
// takes the CGI form (one argument). Where a web server reads the output,
// because it started the program (GATEWAY_INTERFACE set, as every CGI
// server sets it) or entrar took the CGI form, the first line or page of
// the process is preceded by "Content-type: text/html" and an empty line,
// written once.
//
// In the CGI form the line lands in an HTML page that shows request text
// (a user name, a payroll type), so it is written through html_texto:
// "114: ERROR -> <b>" arrives as "114: ERROR -&gt; &lt;b&gt;", which the
// browser shows as the text itself. The text goes out unchanged:
//   - in the command line form (t_apl 1, set by entrar);
//   - before entrar has decided the form (t_apl still 2), and in a program
//     that never calls entrar, unless a web server started the process
//     (GATEWAY_INTERFACE is set, as every CGI server sets it): then the
//     page is HTML already and the text is escaped.
// Once entrar takes the CGI form (one argument) the text is escaped for
// the rest of the process, while t_apl stays 2.
// Where the text is escaped, the header is followed by the start of a whole
// HTML5 document that declares its encoding, so a browser shows accented
// letters right:
//   <!DOCTYPE html>
//   <html lang="es">
//   <head><meta charset="utf-8"><title>IDPROG</title></head>
//   <body>
// (the end tags of body and html are optional and never written).
void mensajes(std::string texto);

// Writes `html`, markup the program built itself, to standard output as it
// stands (no line end added) and flushes; the header goes in front when
// nothing has been written yet and a web server reads the output, as for
// mensajes, and is never written twice.
// Every value in the markup must have gone through html_texto. Does not count
// as a message (c_msj).
//
//   pagina_html("<p>Cliente: " + html_texto(entorno.ip_cliente) + "</p>\n");
void pagina_html(const std::string& html);

#endif  // NOMINA_CONTEXT_MENSAJES_H
