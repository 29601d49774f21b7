// The process monitor's message file: a plain text file in which a process
// reports its progress, one line per call, under a header written when the
// file is created.
//
//   archivo_mensajes(1, 1, "nomina_701.txt", "Calculo de nomina", 10, 3,
//                    "Empleado 00012");
//   // <TEMPORALES_DIR>nomina_701.txt:
//   //   "Calculo de nomina\n\n000000003 de 000000010 :::: Empleado 00012\n"
#ifndef NOMINA_LOGS_ARCHIVO_MENSAJES_H
#define NOMINA_LOGS_ARCHIVO_MENSAJES_H

#include <string>

// escribir non-zero: appends `linea` and a line end to the file; a file that
// did not exist first gets `encabezado` and two line ends. When total +
// actual is not 0 the line starts with `actual` and `total`, nine digits each
// with leading zeros, as "000000003 de 000000010 :::: ". escribir zero:
// removes the file; a missing file is no failure.
//
// con_temporales non-zero: `archivo` is relative to the company's temporary
// directory, TEMPORALES_DIR of the first row of `01_11_id_empresa` in the
// settings database, trimmed of surrounding blanks and joined to `archivo`
// with nothing between (so it ends with its own '/'). con_temporales zero:
// `archivo` is the path and no database is touched.
//
// The file is opened without following a final symbolic link and without
// waiting on a pipe. A new file is created with O_EXCL (it alone gets the
// header); an existing one is appended to only when it is a regular file
// owned by the process's effective user. Anything else under the name (a
// link, a pipe, another user's file, as someone may plant in a temporary
// directory that others write in) is left untouched and refused with
// "200: ERROR -> El archivo de mensajes ( monitor de procesos ) ya existe y
// no es un archivo propio de este proceso, no se escribe en el: " + path.
//
// Returns 0, or 1 after one message:
//   "300: ERROR -> archivo_mensajes() :: Establece conexiones con sgbd :: " + the session's text
//   "300: ERROR -> archivo_mensajes() :: Obtiene directorio temporal :: " + the session's text
//   "300: ERROR -> No se encuentra referencia de empresa ( tabla vacia )."
//   the 200 message naming the path when the file cannot be opened,
//   written or removed.
// Nothing is written to the file when the settings cannot be read.
int archivo_mensajes(int escribir, int con_temporales, std::string archivo,
                     std::string encabezado, int total, int actual,
                     std::string linea);

#endif  // NOMINA_LOGS_ARCHIVO_MENSAJES_H
