#include "nomina/logs/bitacora.h"

#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cstdio>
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
    "300: ERROR -> bitacora() :: Actualiza bitacora :: No es posible "
    "registrar el movimiento   >>   Mensaje del SGBD: ";
const char kAvisoCorreo[] =
    "AVISO :::: No fue posible enviar correo de fin de proceso al "
    "administrador, error: ";

// Seconds tried for the row, from the call's own on.
constexpr int kSegundos = 60;
// Attempts in all, a few of them for transactions a cluster refused.
constexpr int kIntentos = kSegundos + 5;

// The moment one second later, by calendar arithmetic on the fields (no
// time zone, no daylight saving: the table holds the wall clock's text).
std::tm segundo_siguiente(std::tm t) {
  t.tm_sec += 1;
  const std::time_t serie = timegm(&t);
  std::tm siguiente{};
  gmtime_r(&serie, &siguiente);
  return siguiente;
}

// The first line of what the agent wrote to standard error, at most 200
// bytes of it.
std::string primera_linea(const std::string& texto) {
  return texto.substr(0, std::min<std::size_t>(texto.find('\n'), 200));
}

}  // namespace

int bitacora(std::string movimiento, std::string descripcion,
             std::string id_proceso, int avisar) {
  // One reading of the clock for both: read apart, a call at midnight would
  // record the old day with the new day's time.
  std::tm momento = nomina::detail::leer_reloj();
  std::string fecha, hora;

  CL005_BD_MYSQL sesion;
  if (!abrir_sesion(sesion, 300, "bitacora()")) return 1;

  // The key is user, date and time: a second another run of the user took
  // gives the next one. A transaction a cluster node aborted for a
  // concurrent write (a deadlock error) is tried again as it was.
  bool escrita = false;
  for (int intento = 0, segundos = 0; intento < kIntentos && !escrita;
       ++intento) {
    fecha =
        CL004_FECHAS::conver_fmto_fecha(CL004_FECHAS::hoy('F', momento), '-');
    hora = CL004_FECHAS::hoy('H', momento);
    const std::string insercion =
        "insert into " + sql_tabla(bd_ajustes(), "01_91_bitacora_mov") +
        " (ID_USUARIO, FECHA_MOV, HORA_MOV, IP_CLIENTE, ID_PROGRAMA, "
        "MOVIMIENTO, DESCRIPCION) values (" +
        sesion.literal(sgbd.usuario) + ", " + sesion.literal(fecha) + ", " +
        sesion.literal(hora) + ", " + sesion.literal(entorno.ip_cliente) +
        ", " + sesion.literal(idprog) + ", " + sesion.literal(movimiento) +
        ", " + sesion.literal(descripcion) + ")";
    if (sesion.ejecutar_isql(2, insercion) != 0) {
      escrita = true;
      break;
    }
    const unsigned int error = mysql_errno(sesion.conexion);
    const bool otro_segundo = error == ER_DUP_ENTRY && ++segundos < kSegundos;
    if (!otro_segundo && error != ER_LOCK_DEADLOCK) break;
    if (otro_segundo) momento = segundo_siguiente(momento);
  }
  if (!escrita) {
    // The statement only on standard error: a message may reach a page.
    mensajes(kErrorInsertar + std::string(mysql_error(sesion.conexion)));
    std::fprintf(stderr, "bitacora(): %s\n", sesion.mensaje.c_str());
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
    est_envio_resultado envio;
    const int r =
        correo(1, "", "", "", "", "", "", "administrador",
               "\"" + movimiento + "\"", "\"" + texto + "\"", "", "", &envio);
    if (r != 0 && r != 1004) {
      mensajes(" ");
      mensajes(kAvisoCorreo + CL001_NUMEROS::conver_str(r));
      mensajes(" ");
      // What the agent said, for the operator: never on standard output.
      if (!envio.errores.empty() || envio.vencido)
        std::fprintf(stderr, "bitacora(): agente de correo%s: %s\n",
                     envio.vencido ? " (tiempo agotado)" : "",
                     primera_linea(envio.errores).c_str());
    }
  }
  sesion.desconectar_sgbd();
  return 0;
}
