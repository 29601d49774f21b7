#include "nomina/context/contexto.h"

#include <cstdio>
#include <cstdlib>

#include "nomina/context/html.h"
#include "nomina/text/cadenas.h"

est_entorno entorno;
est_parametros parametros;
est_sgbd sgbd;
est_bd bd;
est_proceso proceso;
est_permisos permisos;

// idp belongs to the program (NOMINA_PROGRAMA). It is a constant, set before
// any code runs, so idprog can copy it here whatever the order in which the
// program's and the library's globals are constructed.
std::string idprog = idp;
int t_apl = 2;
int c_msj = 0;

std::string bd_ajustes() {
  return CL002_CADENAS::reemplazar(bd.nombre, "qelvar", "zd");
}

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
