// recibos_nomina: the payslips of a payroll, printed, kept and mailed, the
// whole library working together on the catalogue's own tables. For the
// payroll reference it is given, it
//   1. enters (entrar: parameters, user and privileges of "recibos_nomina"),
//      refusing the process numbers 1 to 99, which check nobody;
//   2. reads the payroll in the index 01_26_indice_nom, its employees
//      (qry_empleados) and their movements (lectura.h);
//   3. takes the payroll's lock and reads its journal (diario.h), in the
//      payroll's directory DOCUMENTOS_DIR<reference>/ (archivos.h); the rest
//      of the run is corrida.h;
//   4. prints one PDF per employee (recibo.h) in a private working directory
//      under TEMPORALES_DIR, several at a time, keeps a copy in the payroll's
//      directory, and records each in the journal;
//   5. mails each payslip to the employee's first address in CORREOS
//      through the company's mail agent template (envio.h), unless the
//      journal says an earlier run did;
//   6. reports each employee as it finishes (salida.h) and in the
//      process-monitor file when one is named, removes the working directory
//      and records the run in the audit log (bitacora).
//
// Parameters (command line, or '&'-terminated fields of the query string):
//   1  connection string   servidor|usuario|password|puerto|empresa|||historica||||
//   2  process string      |numero|   (100 and up, or 0 and below)
//   3  payroll reference   ID_TABLA_NOM of 01_26_indice_nom (a plain name)
//   4  options             modo|archivo|correo|reenviar|
//        modo      1 active employees (when empty), 2 those who left within
//                  the payroll's period, 3 both
//        archivo   a process-monitor file in TEMPORALES_DIR (a plain name)
//        correo    0 prints and keeps the payslips without mailing them
//        reenviar  1 mails every employee again, also those an earlier run
//                  mailed or whose mail is of unknown fate
//
//   recibos_nomina '127.0.0.1|operador|clave|3306|qelvar_demo|||qelvar_demo_hist||||'
//                  '|150|' 2024Q0101 '1|recibos.txt||'
//
// Exit status: 0 every payslip done (now or by an earlier run), 1 some
// failed or are of unknown fate, or a closing step failed (the journal shows
// what was done), 2 refused before starting (nothing was done). As a CGI
// program a GET only shows what a POST to the same address would do.
// With NOMINA_RECIBOS_TIEMPOS set it also writes to standard error how long
// each phase took (reading, payslips, mail, closing), for the benchmark.#include <string>
#include <vector>

#include "archivos.h"
#include "corrida.h"
#include "diario.h"
#include "lectura.h"
#include "modelo.h"
#include "nomina/nomina.h"
#include "salida.h"

NOMINA_PROGRAMA("recibos_nomina");

namespace recibos {
namespace {

const char kAyuda[] =
    "Uso: recibos_nomina CADENA_CONEXION CADENA_PROCESO NOMINA [OPCIONES]\n"
    "     recibos_nomina --help | --version\n"
    "\n"
    "Imprime los recibos de una n\xC3\xB3mina en PDF, guarda una copia, los "
    "env\xC3\xAD"
    "a\n"
    "por correo a cada empleado y registra la ejecuci\xC3\xB3n en la "
    "bit\xC3\xA1"
    "cora. Un diario\n"
    "en el directorio de la n\xC3\xB3mina registra cada paso: al repetirla "
    "solo se\n"
    "env\xC3\xAD"
    "a lo que falta. Como programa CGI (un solo argumento) toma los\n"
    "par\xC3\xA1metros de QUERY_STRING, cada uno seguido de '&': un GET "
    "muestra lo\n"
    "que se har\xC3\xAD"
    "a y un POST lo hace.\n"
    "\n"
    "Par\xC3\xA1metros:\n"
    "  CADENA_CONEXION  "
    "servidor|usuario|password|puerto|empresa|||historica||||\n"
    "  CADENA_PROCESO   |numero|  (100 o mayor, o 0 o menor)\n"
    "  NOMINA           ID_TABLA_NOM de 01_26_indice_nom\n"
    "  OPCIONES         modo|archivo|correo|reenviar|\n"
    "                   correo 0: sin correo; reenviar 1: a todos otra vez\n"
    "\n"
    "Ejemplo:\n"
    "  recibos_nomina "
    "'127.0.0.1|operador|clave|3306|qelvar_demo|||qelvar_demo_hist||||' \\\n"
    "                 '|150|' 2024Q0101 '1|recibos.txt||'\n"
    "\n"
    "Estado de salida:\n"
    "  0  todos los recibos hechos, ahora o antes\n"
    "  1  alg\xC3\xBAn recibo o correo fall\xC3\xB3 o es incierto, o un paso "
    "final fall\xC3\xB3\n"
    "  2  rechazado antes de empezar: no se hizo nada\n"
    "\n"
    "M\xC3\xA1s informaci\xC3\xB3n: man recibos_nomina\n";

Opciones leer_opciones(const std::string& texto) {
  Opciones o;
  const std::string modo = CL002_CADENAS::token_c(texto, '|', 1);
  if (!modo.empty()) o.modo = modo;
  o.monitor = CL002_CADENAS::token_c(texto, '|', 2);
  o.enviar = CL002_CADENAS::token_c(texto, '|', 3) != "0";
  o.reenviar = CL002_CADENAS::token_c(texto, '|', 4) == "1";
  return o;
}

// The GET of the CGI form: what a POST would do, and nothing else.
int vista_previa(const Nomina& n, const Empresa& empresa, const Opciones& o,
                 const std::vector<Empleado>& empleados) {
  int enviados = 0, inciertos = 0;
  DirectorioNomina d;
  Diario diario;
  // Reading the journal takes its lock for a moment; a run in progress only
  // means the counts are those it has reached.
  if (d.abrir(empresa.documentos, empresa.temporales, bd.nombre, n.referencia,
              false) &&
      diario.abrir(d, n.referencia, false) == Diario::Apertura::kAbierto)
    for (const Empleado& e : empleados) {
      const Diario::Previo p = diario.previo(e.id);
      enviados += p == Diario::Previo::kEnviado;
      inciertos += p == Diario::Previo::kIncierto;
    }
  pagina_previa(n, o, static_cast<int>(empleados.size()), enviados, inciertos);
  return 0;
}

int principal(int argc, char** argv) {
  const int respuesta = ayuda_o_version(argc, argv, kAyuda);
  if (respuesta >= 0) return respuesta;
  if (entrar(argc, argv) != 0) return kRechazado;
  if (proceso.numero >= 1 && proceso.numero <= 99) {
    mensajes("100: ERROR -> recibos_nomina() :: El numero de proceso " +
             std::to_string(proceso.numero) +
             " no valida al usuario; este programa requiere un numero de "
             "proceso de 100 en adelante, o de 0 o menos.");
    return kRechazado;
  }
  const std::string referencia = parametros.parametro3;
  if (!nombre_simple(referencia)) {
    mensajes(
        "200: ERROR -> recibos_nomina() :: La referencia de nomina no es "
        "valida, debe ser un nombre sin directorio: " +
        referencia);
    return kRechazado;
  }
  const Opciones o = leer_opciones(parametros.parametro4);
  if (!o.monitor.empty() && !nombre_simple(o.monitor)) {
    mensajes(
        "200: ERROR -> recibos_nomina() :: El nombre del archivo de mensajes "
        "no es valido, debe ser un nombre de archivo sin directorio: " +
        o.monitor);
    return kRechazado;
  }
  Nomina n;
  if (!leer_nomina(referencia, &n)) return kRechazado;
  const std::string desde =
      qry_empleados(n.tipo, n.referencia, o.modo, n.inicio, n.fin);
  if (desde == "qry_error") return kRechazado;
  Empresa empresa;
  if (!leer_empresa(&empresa)) return kRechazado;
  std::vector<Empleado> empleados;
  if (!leer_empleados(n, desde, &empleados)) return kRechazado;
  if (t_apl == 2 && entorno.metodo != "POST")
    return vista_previa(n, empresa, o, empleados);
  return correr_nomina(n, empresa, o, empleados);
}

}  // namespace
}  // namespace recibos

int main(int argc, char** argv) { return recibos::principal(argc, argv); }
