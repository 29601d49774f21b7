// lista_empleados: lists the employees of a payroll, the way every program of
// the suite is built on the library: entrar, then the employee selection,
// then the program's own SELECT with the selection after FROM.
//
// Parameters (command line, or '&'-terminated fields of the query string):
//
//   1  connection string   servidor|usuario|password|puerto|empresa|||historica||||
//   2  process string      |numero|
//   3  payroll type        ID_TIPO_NOMINA of 01_01_tipos_nom
//   4  payroll reference   ID_TABLA_NOM of 01_26_indice_nom
//   5  selection           modo|fecha_inicial|fecha_final|
//                          modo 1, 2 or 3 (1 when empty); dates DD/MM/YYYY
//                          for modes 2 and 3
//
//   lista_empleados '127.0.0.1|ana|clave|3306|empresa|||historica||||'
//       '|150|' Q01 2024Q0101 '3|01/01/2024|15/01/2024|'
//
// From the command line it prints one '|'-terminated line per employee; as a
// CGI program an HTML table after the header, and the client's address.
// `lista_empleados --help` prints the usage, `--version` the version.
//
// Parameter 5 may carry a fourth field, the name of a process-monitor file:
//   modo|fecha_inicial|fecha_final|archivo|
// Then, after the list, the program writes one progress line per employee
// to that file in the company's temporary directory, records the run in the
// audit log and mails the end-of-process notice to the administrator. The
// name comes from the caller, so it must be a plain file name: a name with a
// '/' (or "." and "..") could reach outside the temporary directory and is
// refused.
#include <iostream>
#include <string>

#include "nomina/nomina.h"

NOMINA_PROGRAMA("lista_empleados");

namespace {

const char kAyuda[] =
    "Uso: lista_empleados CADENA_CONEXION CADENA_PROCESO TIPO_NOMINA NOMINA "
    "[SELECCION]\n"
    "     lista_empleados --help | --version\n"
    "\n"
    "Escribe los empleados de una nómina, uno por línea "
    "(\"ID|paterno|materno|nombre|\"),\n"
    "y su total. Como programa CGI (un solo argumento) toma los parámetros de\n"
    "QUERY_STRING, cada uno seguido de '&', y escribe una página HTML.\n"
    "\n"
    "Parámetros:\n"
    "  CADENA_CONEXION  servidor|usuario|password|puerto|empresa|||historica||||\n"
    "  CADENA_PROCESO   |numero|  (1 a 99: sin validar al usuario; 100 a 199: "
    "con su\n"
    "                   password; 200 o más: con sesión abierta)\n"
    "  TIPO_NOMINA      ID_TIPO_NOMINA de 01_01_tipos_nom\n"
    "  NOMINA           ID_TABLA_NOM de 01_26_indice_nom\n"
    "  SELECCION        modo|fecha_inicial|fecha_final|archivo|\n"
    "                   modo 1 activos (si va vacío), 2 bajas entre las dos "
    "fechas\n"
    "                   (DD/MM/AAAA), 3 ambos; archivo: un archivo de mensajes "
    "en el\n"
    "                   directorio temporal de la empresa (solo un nombre); con "
    "él\n"
    "                   también registra la ejecución en la bitácora y avisa por\n"
    "                   correo al administrador.\n"
    "\n"
    "Ejemplo:\n"
    "  lista_empleados '127.0.0.1|ana|clave|3306|empresa|||historica||||' "
    "'|150|' \\\n"
    "                  Q01 2024Q0101 '3|01/01/2024|15/01/2024|'\n"
    "\n"
    "Estado de salida:\n"
    "  0  la lista se escribió completa\n"
    "  1  la entrada se rechazó o un paso falló (lo dice el mensaje "
    "numerado)\n"
    "\n"
    "Más información: man lista_empleados\n";

const char* const kColumnas[] = {"ID_EMPLEADO", "APELLIDO_PATERNO",
                                 "APELLIDO_MATERNO", "NOMBRE"};

void imprimir(CL005_BD_MYSQL& sesion, bool cgi) {
  std::string texto;
  if (cgi) {
    texto += "<table>\n<tr>";
    for (const char* columna : kColumnas)
      texto += std::string("<th>") + columna + "</th>";
    texto += "</tr>\n";
  }
  for (int r = 1; r <= sesion.num_registros; ++r) {
    texto += cgi ? "<tr>" : "";
    for (const char* columna : kColumnas) {
      const std::string valor = sesion.valor_campo(columna, r);
      texto += cgi ? "<td>" + html_texto(valor) + "</td>" : valor + "|";
    }
    texto += cgi ? "</tr>\n" : "\n";
  }
  const std::string total =
      "Empleados: " + CL001_NUMEROS::conver_str(sesion.num_registros);
  if (cgi)
    texto += "</table>\n<p>" + total +
             "</p>\n<p>Cliente: " + html_texto(entorno.ip_cliente) + "</p>\n";
  else
    texto += total + "\n";
  if (cgi) {
    // The header goes in front unless a message already wrote it; every
    // value in the page went through html_texto.
    pagina_html(texto);
  } else {
    std::cout << texto << std::flush;
  }
}

// Progress in the monitor file `monitor`, then the audit row with the
// notice. 1 when either failed (the library has written why).
int informar(CL005_BD_MYSQL& sesion, const std::string& monitor) {
  if (monitor.find('/') != std::string::npos || monitor == "." ||
      monitor == "..") {
    mensajes(
        "200: ERROR -> lista_empleados() :: El nombre del archivo de mensajes "
        "no es valido, debe ser un nombre de archivo sin directorio: " +
        monitor);
    return 1;
  }
  const char kTitulo[] = "Lista de empleados";
  const int total = sesion.num_registros;
  for (int r = 1; r <= total; ++r) {
    if (archivo_mensajes(1, 1, monitor, kTitulo, total, r,
                         sesion.valor_campo("ID_EMPLEADO", r)) != 0)
      return 1;
  }
  if (archivo_mensajes(1, 1, monitor, kTitulo, 0, 0, "Proceso concluido.") != 0)
    return 1;
  const std::string descripcion =
      "Tipo de nomina " + parametros.parametro3 + ", nomina " +
      parametros.parametro4 +
      ", empleados: " + CL001_NUMEROS::conver_str(total);
  return bitacora(kTitulo, descripcion, identificador_procesos(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  const int respuesta = ayuda_o_version(argc, argv, kAyuda);
  if (respuesta >= 0) return respuesta;
  if (entrar(argc, argv) != 0) return 1;

  const std::string& seleccion = parametros.parametro5;
  std::string modo = CL002_CADENAS::token_c(seleccion, '|', 1);
  if (modo.empty()) modo = "1";
  const std::string desde =
      qry_empleados(parametros.parametro3, parametros.parametro4, modo,
                    CL002_CADENAS::token_c(seleccion, '|', 2),
                    CL002_CADENAS::token_c(seleccion, '|', 3));
  if (desde == "qry_error") return 1;

  CL005_BD_MYSQL sesion;
  if (sesion.conectar_sgbd(sgbd.servidor, sgbd.usuario, sgbd.password,
                           sgbd.puerto) == 0) {
    mensajes(
        "300: ERROR -> lista_empleados() :: Establece conexion con sgbd :: " +
        sesion.mensaje);
    return 1;
  }
  int estado = 0;
  const std::string consulta =
      "select ID_EMPLEADO, APELLIDO_PATERNO, APELLIDO_MATERNO, NOMBRE from " +
      desde + " order by ID_EMPLEADO";
  if (sesion.ejecutar_isql(1, consulta) == 0) {
    mensajes("300: ERROR -> lista_empleados() :: Consulta empleados :: " +
             sesion.mensaje);
    estado = 1;
  } else {
    imprimir(sesion, t_apl == 2);
    const std::string monitor = CL002_CADENAS::token_c(seleccion, '|', 4);
    if (!monitor.empty()) estado = informar(sesion, monitor);
  }
  sesion.desconectar_sgbd();
  return estado;
}
