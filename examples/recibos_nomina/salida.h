// What the operator sees while the run goes: one line per employee on
// standard output as each finishes ("ID|nombre|neto|estado|"), and, when
// standard error is a terminal, a progress line updated in place (done of
// total, failed, elapsed, estimated time left); in the CGI form a page
// that grows by one table row per employee, each sent as it is written.
#ifndef RECIBOS_NOMINA_SALIDA_H
#define RECIBOS_NOMINA_SALIDA_H

#include <chrono>
#include <string>

#include "modelo.h"

namespace recibos {

class Salida {
 public:
  Salida(bool cgi, const Nomina& n, int total);

  void comenzar();
  void empleado(const Empleado& e, const std::string& neto,
                const std::string& estado, bool falla);
  void terminar(const std::string& resumen);

 private:
  void progreso(bool final);

  bool cgi_;
  bool terminal_;
  const Nomina& nomina_;
  int total_, hechos_ = 0, fallidos_ = 0;
  std::chrono::steady_clock::time_point inicio_, mostrado_;
};

// The CGI page of a GET: what a POST of the same address would do, and the
// form that sends it. Runs nothing.
void pagina_previa(const Nomina& n, const Opciones& o, int empleados,
                   int enviados_antes, int inciertos_antes);

}  // namespace recibos

#endif  // RECIBOS_NOMINA_SALIDA_H
