#include "nomina/context/mensajes.h"

#include <cstdio>
#include <cstdlib>

#include "nomina/context/contexto.h"
#include "nomina/context/html.h"
#include "nomina/context/internal/forma_cgi.h"

int c_msj = 0;

namespace {

// The CGI header goes out once per process, in front of whatever is written
// first: a message or the program's page.
bool cabecera_escrita = false;

// Whether entrar took the CGI form.
bool forma_cgi = false;

bool escapar() {
  if (t_apl == 1) return false;
  return forma_cgi || std::getenv("GATEWAY_INTERFACE") != nullptr;
}

void cabecera() {
  if (cabecera_escrita) return;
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
