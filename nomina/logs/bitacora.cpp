#include "nomina/logs/bitacora.h"

#include <ctime>

#include "nomina/context/contexto.h"
#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "nomina/dates/fechas.h"
#include "nomina/dates/internal/reloj.h"
#include "nomina/mail/correo.h"
#include "nomina/numbers/numeros.h"
#include "nomina/program/servicio.h"

namespace {

const char kErrorInsertar[] =
    "300: ERROR -> bitacora() :: Actualiza bitacora :: ";
const char kAvisoCorreo[] =
    "AVISO :::: No fue posible enviar correo de fin de proceso al "
    "administrador, error: ";

}  // namespace

int bitacora(std::string movimiento, std::string descripcion,
             std::string id_proceso, int avisar) {
  // One reading of the clock for both: read apart, a call at midnight would
  // record the old day with the new day's time.
  const std::tm ahora = nomina::detail::leer_reloj();
  const std::string fecha =
      CL004_FECHAS::conver_fmto_fecha(CL004_FECHAS::hoy('F', ahora), '-');
  const std::string hora = CL004_FECHAS::hoy('H', ahora);

  CL005_BD_MYSQL sesion;
  if (!abrir_sesion(sesion, 300, "bitacora()")) return 1;

  const std::string insercion =
      "insert into " + sql_tabla(bd_ajustes(), "01_91_bitacora_mov") +
      " (ID_USUARIO, FECHA_MOV, HORA_MOV, IP_CLIENTE, ID_PROGRAMA, "
      "MOVIMIENTO, DESCRIPCION) values (" +
      sesion.literal(sgbd.usuario) + ", " + sesion.literal(fecha) + ", " +
      sesion.literal(hora) + ", " + sesion.literal(entorno.ip_cliente) + ", " +
      sesion.literal(idprog) + ", " + sesion.literal(movimiento) + ", " +
      sesion.literal(descripcion) + ")";
  if (sesion.ejecutar_isql(2, insercion) == 0) {
    mensajes(kErrorInsertar + sesion.mensaje);
    sesion.desconectar_sgbd();
    return 1;
  }

  if (avisar != 0) {
    const std::string texto =
        "Se ejecuto el proceso: " + movimiento + " :::: " + descripcion +
        " :::: Usuario: " + sgbd.usuario + ", Fecha: " + fecha +
        ", Hora: " + hora + ", IP: " + entorno.ip_cliente +
        ", ID Proceso: " + id_proceso;
    // Subject and body in double quotes: each stays one argument of the
    // agent's command, whatever it holds.
    const int r = correo(1, "", "", "", "", "", "", "administrador",
                         "\"" + movimiento + "\"", "\"" + texto + "\"", "", "");
    if (r != 0 && r != 1004) {
      mensajes(" ");
      mensajes(kAvisoCorreo + CL001_NUMEROS::conver_str(r));
      mensajes(" ");
    }
  }
  sesion.desconectar_sgbd();
  return 0;
}
