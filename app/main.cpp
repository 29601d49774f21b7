// tarelk_07: converts an employee extract into the XML document.
//
//   tarelk_07 extracto.txt empleados.xml
//   tarelk_07 --help | --version
//
// The exit status is genera_xml()'s outcome (0 done, 2 to 8 for the
// others), 1 when a path is missing. When done, "Proceso concluido." goes to
// standard output and the summary line to standard error.
#include <clocale>
#include <cstdio>
#include <cstring>

#include "genera_xml.h"

// The program identifier of the converter within the suite (what a suite
// program writes as NOMINA_PROGRAMA("tarelk_07"); the converter includes
// nothing of the process context, so it writes the definition itself).
extern const char idp[] = "tarelk_07";

namespace {

// What --help prints after the usage line.
constexpr char kAyuda[] =
    "\n"
    "Convierte el extracto de empleados (un registro por l\xC3\xADnea, de 123 "
    "campos\n"
    "terminados en '|') en el documento XML de los empleados.\n"
    "\n"
    "Par\xC3\xA1metros:\n"
    "  ubicacion_y_nombre_del_archivo_origen   el extracto, en UTF-8, "
    "ISO-8859-15 o\n"
    "                                          UTF-16 con marca de orden de "
    "bytes\n"
    "  ubicacion_y_nombre_del_archivo_destino  el documento XML; uno que ya "
    "existe\n"
    "                                          s\xC3\xB3lo se reemplaza por "
    "uno "
    "completo\n"
    "  --help                                  muestra esta ayuda\n"
    "  --version                               muestra la versi\xC3\xB3n\n"
    "\n"
    "Ejemplo:\n"
    "  tarelk_07 extracto.txt empleados.xml\n"
    "\n"
    "Estado de salida:\n"
    "  0  documento escrito (y con --help o --version)\n"
    "  1  falta una de las dos rutas\n"
    "  2  fall\xC3\xB3 la lectura del extracto o la escritura del documento\n"
    "  3  no fue posible abrir el extracto\n"
    "  4  no fue posible crear el documento\n"
    "  5  no hubo memoria suficiente\n"
    "  6  documento escrito sin empleados: ninguna l\xC3\xADnea es un "
    "registro\n"
    "  7  el extracto no es texto; no se escribe nada\n"
    "  8  no fue posible respaldar el documento que se escribe en su lugar\n"
    "  129, 130, 143  interrumpido por SIGHUP, SIGINT o SIGTERM\n"
    "Salvo con 0 y 6, un documento anterior queda como estaba.\n"
    "\n"
    "M\xC3\xA1s en el manual: man tarelk_07\n";

}  // namespace

int main(int argc, char** argv) {
  // The system's reasons in the detail lines, in the user's language.
  std::setlocale(LC_MESSAGES, "");
  const char* programa = argc > 0 ? argv[0] : "tarelk_07";
  constexpr char kUsoTexto[] =
      "USO :: %s ubicacion_y_nombre_del_archivo_origen "
      "ubicacion_y_nombre_del_archivo_destino\n";
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf(kUsoTexto, programa);
    std::fputs(kAyuda, stdout);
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
  // Chosen before the conversion, as genera_xml() chooses its own: once the
  // document is replaced, a standard output opened on it no longer names it.
  std::FILE* mensajes = flujo_de_mensajes(argv[2]);
  Resumen resumen;
  const Estado estado = genera_xml(argv[1], argv[2], &resumen);
  if (estado == kHecho || estado == kSinRegistros) {
    std::fputs("Proceso concluido.\n", mensajes);
    std::fflush(mensajes);
    std::fprintf(stderr, "%s\n", linea_resumen(resumen).data());
  }
  return estado;
}
