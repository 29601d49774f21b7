// A program of the suite other than the converter: it runs, is granted and
// is audited under its own identifier.
#include <nomina/nomina.h>

#include <cstdio>

NOMINA_PROGRAMA("programa_propio");

int main(int argc, char** argv) {
  // idprog is the program's own before main() runs.
  std::printf("%s %s\n", idp, idprog.c_str());
  if (entrar(argc, argv) != 0) return 1;
  return bitacora("Prueba de identidad", "ejecucion del programa propio",
                  identificador_procesos(), 0);
}
