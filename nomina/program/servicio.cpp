#include "nomina/program/servicio.h"

#include <string>

#include "nomina/context/contexto.h"
#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "nomina/numbers/numeros.h"
#include "nomina/program/empresas.h"

namespace {

// The company's ID_EMPRESA as the companies file names it (the number of
// the line that holds the company database's name), or -1 when the file
// names none.
int id_empresa() {
  const std::string numero = nbd_empresa(bd.nombre);
  if (numero.empty() || numero.size() > 3 ||
      numero.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stoi(numero);
}

}  // namespace

int conectar_con_sgbd(CL005_BD_MYSQL& sesion) {
  return sesion.conectar_sgbd(sgbd.servidor, sgbd.usuario, sgbd.password,
                              sgbd.puerto);
}

bool abrir_sesion(CL005_BD_MYSQL& sesion, int numero, const char* rutina,
                  const char* paso) {
  if (conectar_con_sgbd(sesion) == 1) return true;
  mensajes(CL001_NUMEROS::conver_justificar(numero, 3, '0') + ": ERROR -> " +
           rutina + " :: " + paso + " :: " + sesion.mensaje);
  return false;
}

Ajustes leer_ajustes_empresa(CL005_BD_MYSQL& sesion) {
  const std::string tabla = sql_tabla(bd_ajustes(), "01_11_id_empresa");
  const int id = id_empresa();
  std::string consulta = "select * from " + tabla;
  if (id >= 0)
    consulta += " where ID_EMPRESA = " + CL001_NUMEROS::conver_str(id);
  if (sesion.ejecutar_isql(1, consulta) == 0) return Ajustes::kFallaConsulta;
  if (sesion.num_registros == 0) return Ajustes::kSinFilas;
  if (sesion.num_registros == 1) return Ajustes::kLeidos;
  // Which of several rows is the company's cannot be told: none is used,
  // and the session is left holding none of them.
  const std::string filas = CL001_NUMEROS::conver_str(sesion.num_registros);
  sesion.ejecutar_isql(1, "select * from " + tabla + " limit 0");
  if (id >= 0)
    sesion.mensaje = "Hay " + filas + " filas con ID_EMPRESA = " +
                     CL001_NUMEROS::conver_str(id) + " en " + tabla +
                     ": no se lee ninguna.";
  else
    sesion.mensaje = "Hay " + filas + " filas en " + tabla +
                     " y el archivo de empresas " + nomina::kArchivoEmpresas +
                     " no da el ID_EMPRESA de la base " + bd.nombre +
                     ": no se lee ninguna.";
  return Ajustes::kFallaConsulta;
}
