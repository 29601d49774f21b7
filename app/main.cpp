// tarelk_07: converts an employee extract into the XML document.
//
//   tarelk_07 extracto.txt empleados.xml
//
// Exit status: 1 when a path is missing, 2 when the document could not be
// read or written completely, 0 otherwise (the opening errors included,
// which are reported on standard output).
#include <cstdio>

#include "genera_xml.h"

// The program identifier of the converter within the suite (what a suite
// program writes as NOMINA_PROGRAMA("tarelk_07"); the converter includes
// nothing of the process context, so it writes the definition itself).
extern const char idp[] = "tarelk_07";

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf(
        "ERROR :: USO :: %s ubicacion_y_nombre_del_archivo_origen "
        "ubicacion_y_nombre_del_archivo_destino\n",
        argc > 0 ? argv[0] : "tarelk_07");
    std::fflush(stdout);
    return 1;
  }
  switch (genera_xml(argv[1], argv[2])) {
    case 0:
      std::puts("Proceso concluido.");
      std::fflush(stdout);
      return 0;
    case 1:
      return 0;
    default:
      return 2;
  }
}
