/*
 * Writes a run's output as HTML through pagina_html or as plain lines on standard output, a form
 * fixed when Salida is built. comenzar goes first, then empleado as each employee finishes, then
 * terminar, which in the CGI form closes the table that comenzar opened. empleado advances the
 * counters that progreso reads for its line on standard error. Salida keeps a reference to the
 * Nomina, which must outlive it. pagina_previa needs no Salida and shares only the small text
 * helpers.
 */
#include "salida.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "nomina/context/html.h"
#include "nomina/context/mensajes.h"

namespace recibos {
namespace {

std::string titulo(const Nomina& n) {
  return "Recibos de nomina " + n.referencia;
}

std::string cifra(long long n) { return std::to_string(n); }

}  // namespace

// mostrado_ copies inicio_, so inicio_ must stay declared before it: members are initialized in
// declaration order.
Salida::Salida(bool cgi, const Nomina& n, int total)
    : cgi_(cgi),
      terminal_(!cgi && isatty(STDERR_FILENO) == 1),
      nomina_(n),
      total_(total),
      inicio_(std::chrono::steady_clock::now()),
      mostrado_(inicio_) {}

void Salida::comenzar() {
  if (cgi_)
    pagina_html("<h1>" + html_texto(titulo(nomina_)) + "</h1>\n<p>" +
                html_texto(nomina_.descripcion + ", del " + nomina_.inicio +
                           " al " + nomina_.fin) +
                "</p>\n<table>\n<tr><th>Empleado</th><th>Nombre</th>"
                "<th>Neto</th><th>Estado</th></tr>\n");
  progreso(false);
}

void Salida::empleado(const Empleado& e, const std::string& neto,
                      const std::string& estado, bool falla) {
  // Counted before progreso runs, so the line includes this employee; a failed one counts as done
  // too.
  ++hechos_;
  if (falla) ++fallidos_;
  if (cgi_) {
    pagina_html("<tr><td>" + html_texto(e.id) + "</td><td>" +
                html_texto(e.nombre) + "</td><td>" + html_texto(neto) +
                "</td><td>" + html_texto(estado) + "</td></tr>\n");
  } else {
    std::cout << e.id << "|" << e.nombre << "|" << neto << "|" << estado
              << "|\n"
              << std::flush;
  }
  progreso(false);
}

void Salida::terminar(const std::string& resumen) {
  progreso(true);
  if (cgi_)
    pagina_html("</table>\n<p>" + html_texto(resumen) + "</p>\n");
  else
    std::cout << resumen << "\n" << std::flush;
}

void Salida::progreso(bool final) {
  if (!terminal_) return;
  const auto ahora = std::chrono::steady_clock::now();
  // Redraws at most every 100 ms, except for the opening line, the last employee and the final
  // call, which must not be skipped.
  if (!final && hechos_ > 0 && hechos_ < total_ &&
      ahora - mostrado_ < std::chrono::milliseconds(100))
    return;
  mostrado_ = ahora;
  const double pasados = std::chrono::duration<double>(ahora - inicio_).count();
  // Goes back to the first column and erases the line, so a shorter text leaves no remains of a
  // longer one.
  std::string linea = "\r\033[K" + titulo(nomina_) + ": " + cifra(hechos_) +
                      " de " + cifra(total_) + ", fallidos " +
                      cifra(fallidos_) + ", " +
                      cifra(static_cast<long long>(pasados)) + " s";
  // Needs hechos_ above zero for the division. With 10 of 40 done in 30 s, 30 / 10 * 30 gives 90 s
  // left; the 0.5 makes the cast round to nearest.
  if (hechos_ > 0 && hechos_ < total_)
    linea += ", faltan " +
             cifra(static_cast<long long>(
                 pasados / hechos_ * (total_ - hechos_) + 0.5)) +
             " s";
  if (final) linea += "\n";
  std::fputs(linea.c_str(), stderr);
  std::fflush(stderr);
}

void pagina_previa(const Nomina& n, const Opciones& o, int empleados,
                   int enviados_antes, int inciertos_antes) {
  std::string p =
      "<h1>" + html_texto(titulo(n)) + "</h1>\n<p>" +
      html_texto(n.descripcion + ", del " + n.inicio + " al " + n.fin) +
      "</p>\n<ul>\n<li>Empleados: " + cifra(empleados) + "</li>\n";
  if (o.enviar) {
    p += "<li>Enviados antes: " + cifra(enviados_antes) + "</li>\n";
    p += "<li>Correos inciertos antes: " + cifra(inciertos_antes) + "</li>\n";
    // Uncertain mails are left out like sent ones: 50 employees, 30 sent and 2 uncertain leave 18,
    // while a full resend counts all 50.
    p += "<li>Por enviar: " +
         cifra(o.reenviar ? empleados
                          : empleados - enviados_antes - inciertos_antes) +
         (o.reenviar ? " (reenvio completo)" : "") + "</li>\n";
  } else {
    p += "<li>Se imprimen sin enviar por correo.</li>\n";
  }
  // An empty action posts to this same address, query string included.
  p += "</ul>\n<form method=\"post\"><button type=\"submit\" "
       "name=\"ejecutar\" value=\"1\">Ejecutar</button></form>\n";
  pagina_html(p);
}

}  // namespace recibos
