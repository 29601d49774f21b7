#include "nomina/context/mensajes.h"

#include <cstdio>
#include <cstdlib>

#include "nomina/context/contexto.h"
#include "nomina/context/html.h"
#include "nomina/context/internal/forma_cgi.h"

int c_msj = 0;

namespace {

// The CGI header goes out once per process, in front of whatever is written
// first to a web server: a message or the program's page.
bool cabecera_escrita = false;

// Whether entrar took the CGI form.
bool forma_cgi = false;

// Whether what is written goes to a web server: it started the program
// (every CGI server sets GATEWAY_INTERFACE), or entrar took the CGI form.
// Otherwise a shell, cron or a service manager started it, and the lines go
// out plain, with no header.
bool para_servidor_web() {
  return forma_cgi || std::getenv("GATEWAY_INTERFACE") != nullptr;
}

// Whether the text lands in an HTML page, and must be escaped there.
bool escapar() { return t_apl != 1 && para_servidor_web(); }

void cabecera() {
  if (cabecera_escrita || !para_servidor_web()) return;
  cabecera_escrita = true;
  std::fputs("Content-type: text/html\n\n", stdout);
  // In the CGI form the page is a whole HTML5 document that declares its
  // encoding; body and html need no end tags.
  if (escapar())
    std::fputs(("<!DOCTYPE html>\n<html lang=\"es\">\n<head><meta "
                "charset=\"utf-8\"><title>" +
                html_texto(idprog) + "</title></head>\n<body>\n")
                   .c_str(),
               stdout);
  std::fflush(stdout);
}

}  // namespace

void nomina::detail::tomar_forma_cgi() { forma_cgi = true; }

void mensajes(std::string texto) {
  ++c_msj;
  cabecera();
  if (escapar()) texto = html_texto(texto);
  std::fwrite(texto.data(), 1, texto.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void pagina_html(const std::string& html) {
  cabecera();
  std::fwrite(html.data(), 1, html.size(), stdout);
  std::fflush(stdout);
}
