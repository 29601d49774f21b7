#include "nomina/context/contexto.h"

#include <cstdio>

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

void mensajes(std::string texto) {
  ++c_msj;
  if (c_msj == 1) {
    std::fputs("Content-type: text/html\n\n", stdout);
    std::fflush(stdout);
  }
  std::fwrite(texto.data(), 1, texto.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
