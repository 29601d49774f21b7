/*
 * Turns one clock reading into a sortable text by reordering the date's pieces and appending the
 * time.
 */
#include "nomina/program/identificador.h"

#include "nomina/dates/fechas.h"
#include "nomina/dates/internal/reloj.h"
#include "nomina/text/cadenas.h"

std::string identificador_procesos() {
  using C = CL002_CADENAS;
  std::tm ahora = nomina::detail::leer_reloj();
  std::string fecha = CL004_FECHAS::hoy('F', ahora);
  // Positions count from 1, so "31/01/2024" yields "2024", "01", "31".
  std::string id = C::subcadena(fecha, 7, 4) + C::subcadena(fecha, 4, 2) +
                   C::subcadena(fecha, 1, 2) + "_" +
                   CL004_FECHAS::hoy('H', ahora);
  // Turns "20240131_14:25:30" into "20240131_142530".
  return C::reemplazar(id, ":", "");
}
