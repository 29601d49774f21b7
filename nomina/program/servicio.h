// How a service of the library opens its database session and reads the
// company's settings, written once for all of them.
//
//   CL005_BD_MYSQL sesion;
//   if (!abrir_sesion(sesion, 300, "bitacora()")) return 1;
//   // on failure stdout had "300: ERROR -> bitacora() :: Establece
//   // conexiones con sgbd :: " followed by the session's text
//
// The connection data are those of the process context (sgbd).
#ifndef NOMINA_PROGRAM_SERVICIO_H
#define NOMINA_PROGRAM_SERVICIO_H

#include <string>

class CL005_BD_MYSQL;

// Connects `sesion` with the four fields of sgbd, writing nothing: 1
// connected, 0 not (the reason in sesion.mensaje).
int conectar_con_sgbd(CL005_BD_MYSQL& sesion);

// Connects `sesion` with the four fields of sgbd. When that fails, writes
// the line "NNN: ERROR -> RUTINA :: PASO :: " followed by the session's
// `mensaje` (NNN the three-digit `numero`) and gives false; the session is
// then not connected and needs no closing.
bool abrir_sesion(CL005_BD_MYSQL& sesion, int numero, const char* rutina,
                  const char* paso = "Establece conexiones con sgbd");

// Reads the company's row of `01_11_id_empresa` in the settings database
// (bd_ajustes()) on an open session: afterwards sesion.valor_campo(columna,
// 1) gives its columns. Writes nothing.
//
// The row is chosen by the company's own key, never by the order of the
// rows: when the companies file (nomina::kArchivoEmpresas) holds a line with
// the company database's name (bd.nombre), the row is the one whose
// ID_EMPRESA is that line's number (nbd_empresa, 1 to 3 digits); otherwise
// the table must hold exactly one row, which is then the company's. No row
// is kSinFilas; several (a table without its key, or rows added beside the
// company's when the file does not name it) are kFallaConsulta with
// sesion.mensaje saying so; the session then holds none of them.
enum class Ajustes {
  kLeidos,        // the company's row, the only one in the result
  kSinFilas,      // no row for the company
  kFallaConsulta  // the query failed, or several rows: sesion.mensaje says
};
Ajustes leer_ajustes_empresa(CL005_BD_MYSQL& sesion);

#endif  // NOMINA_PROGRAM_SERVICIO_H
