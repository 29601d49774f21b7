// Conversion of an employee extract (one record of 123 '|'-terminated fields
// per line) into the XML document with one `empleado` element per record.
//
//   Resumen r;
//   if (genera_xml("extracto.txt", "empleados.xml", &r) == kHecho) {
//     std::fputs(linea_resumen(r).data(), stderr);
//   }
//
// Whatever the bytes of the extract, a document written is well-formed XML
// 1.0 in UTF-8: a record that is not UTF-8 is read as ISO-8859-15, and a
// character XML cannot carry is written as U+FFFD. Memory does not depend on
// the length of the lines or of the extract.
#ifndef NOMINA_APP_GENERA_XML_H
#define NOMINA_APP_GENERA_XML_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

// The outcome of a run, which is the program's exit status.
enum Estado : int {
  kHecho = 0,         // the document was written
  kUso = 1,           // a path is missing (the entry point's business)
  kIncompleto = 2,    // reading the extract or writing the document failed
  kSinOrigen = 3,     // the extract could not be opened
  kSinDestino = 4,    // the document could not be created
  kSinMemoria = 5,    // memory ran out
  kSinRegistros = 6,  // the document was written, without employees: the
                      // extract has lines, and none is a record
  kNoEsTexto = 7,     // the extract is not text: nothing is written
  kSinRespaldo = 8,   // the document would be written in place, and no
                      // backup copy of it can be made: it is left untouched
};

// How many times something happened, and on which line of the extract the
// first time (0 when never).
struct Cuenta {
  std::uint64_t veces = 0;
  std::uint64_t primera = 0;
  void anotar(std::uint64_t linea, std::uint64_t n = 1) {
    if (n > 0 && veces == 0) primera = linea;
    veces += n;
  }
};

// What a conversion did besides writing the employees.
struct Resumen {
  std::uint64_t empleados = 0;  // employee elements written
  Cuenta omitidas;     // lines with fewer than 123 fields (empty lines aside)
  Cuenta latinas;      // records read as ISO-8859-15
  Cuenta sustituidos;  // characters written as U+FFFD
};

// Converts the extract at `origen` into the XML document at `destino` and
// returns the outcome. On kHecho and kSinRegistros nothing is printed and
// *resumen (when not null) says what happened; on any other one ERROR line,
// flushed, goes to the messages' stream (flujo_de_mensajes()), followed on
// standard error by one line naming the file and the reason:
//   kSinOrigen    "ERROR: No existe el archivo de origen." (missing,
//                 unreadable or a directory; no destination is created)
//   kSinDestino   "ERROR: No fue posible crear archivo de salida " (or it is
//                 the extract itself)
//   kIncompleto   "ERROR: No fue posible leer completo el archivo de origen.",
//                 "ERROR: No fue posible escribir completo el archivo de
//                 salida." or "ERROR: No fue posible guardar una línea larga
//                 del extracto en el directorio temporal."
//   kSinMemoria   "ERROR: No hay memoria suficiente para la conversión."
//   kNoEsTexto    "ERROR: El archivo de origen no es un extracto de texto."
//   kSinRespaldo  "ERROR: No fue posible respaldar el archivo de salida;
//                 queda como estaba."
// A document that was there stays as it was on every failure, and no
// temporary file is left (destino.h says how it is replaced). Installs the
// signal handlers of destino.h.
Estado genera_xml(const std::string& origen, const std::string& destino,
                  Resumen* resumen = nullptr);

// Where the messages of a conversion into `destino` go: standard output,
// or standard error when the document itself goes to standard output.
std::FILE* flujo_de_mensajes(const std::string& destino);

// True when the extract had lines and none was a record.
bool sin_registros(const Resumen& r);

// The summary line, without its line end:
//   "Resumen: empleados escritos: 3; líneas omitidas por tener menos de 123
//   campos: 1 (primera: línea 2); líneas leídas como ISO-8859-15: 0;
//   caracteres sustituidos: 2 (primero: línea 3)."
// (one line; the "(primera: ...)" part only after a count that is not 0;
// when sin_registros(), it ends with " Ninguna línea es un registro: el
// documento no tiene empleados.").
std::array<char, 512> linea_resumen(const Resumen& r);

#endif  // NOMINA_APP_GENERA_XML_H
