#include "nomina/program/servicio.h"

#include "nomina/context/contexto.h"
#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "nomina/numbers/numeros.h"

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
  if (sesion.ejecutar_isql(
          1, "select * from " + sql_tabla(bd_ajustes(), "01_11_id_empresa")) ==
      0)
    return Ajustes::kFallaConsulta;
  return sesion.num_registros == 0 ? Ajustes::kSinFilas : Ajustes::kLeidos;
}
