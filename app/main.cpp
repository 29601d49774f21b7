// tarelk_07: converts an employee extract into the XML document.
//
//   tarelk_07 extracto.txt empleados.xml
//   tarelk_07 --help | --version
//
// The exit status is genera_xml()'s outcome (0 done, 2 to 5 for each ERROR
// line), 1 when a path is missing. When done, "Proceso concluido." goes to
// standard output and the summary line to standard error.
#include <cstdio>
#include <cstring>

#include "genera_xml.h"

// The program identifier of the converter within the suite (what a suite
// program writes as NOMINA_PROGRAMA("tarelk_07"); the converter includes
// nothing of the process context, so it writes the definition itself).
extern const char idp[] = "tarelk_07";

int main(int argc, char** argv) {
  const char* programa = argc > 0 ? argv[0] : "tarelk_07";
  constexpr char kUsoTexto[] =
      "USO :: %s ubicacion_y_nombre_del_archivo_origen "
      "ubicacion_y_nombre_del_archivo_destino\n";
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf(kUsoTexto, programa);
    return kHecho;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("tarelk_07 %s\n", NOMINA_VERSION_CONVERSOR);
    return kHecho;
  }
  if (argc < 3) {
    std::fputs("ERROR :: ", stdout);
    std::printf(kUsoTexto, programa);
    std::fflush(stdout);
    return kUso;
  }
  Resumen resumen;
  const Estado estado = genera_xml(argv[1], argv[2], &resumen);
  if (estado == kHecho) {
    std::puts("Proceso concluido.");
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", linea_resumen(resumen).data());
  }
  return estado;
}
