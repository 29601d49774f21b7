// recibos_nomina: the payslips of a payroll, the whole library working
// together on the catalogue's own tables. For the payroll reference it is
// given, it
//   1. enters (entrar: parameters, user and privileges of "recibos_nomina");
//   2. reads the payroll in the index 01_26_indice_nom (type, period, state);
//   3. selects the payroll's employees (qry_empleados, the current or the
//      historical employee table);
//   4. reads their movements from the payroll's movement table, named by
//      ID_TABLA_NOM (in the historical database bd.historica when the payroll
//      is closed, ESTADO "C", otherwise in the company database), joined to
//      the concepts of 01_03_conceptos_nom: ID_CONCEPTO_TIPO "P" are
//      perceptions and "D" deductions; other kinds are not printed;
//   5. prints one PDF payslip per employee (company, employee, perceptions,
//      deductions, totals, the net amount in figures and in words, the
//      company's logo: the PNG named by ADICIONAL_01 of 01_11_id_empresa) in
//      a working directory under TEMPORALES_DIR, and mails it to the
//      employee's first address in CORREOS through the company's mail agent
//      template (correo);
//   6. reports progress in a process-monitor file when one is named
//      (archivo_mensajes), copies the payslips to DOCUMENTOS_DIR<reference>/
//      when the company keeps documents, empties and removes the working
//      directory (directorio_vaciar), and records the run in the audit log
//      with the notice to the administrator (bitacora).
//
// Parameters (command line, or '&'-terminated fields of the query string):
//   1  connection string   servidor|usuario|password|puerto|empresa|||historica||||
//   2  process string      |numero|
//   3  payroll reference   ID_TABLA_NOM of 01_26_indice_nom
//   4  options             modo|archivo|correo|
//        modo     1 active employees (when empty), 2 those who left within
//                 the payroll's period, 3 both
//        archivo  a process-monitor file in TEMPORALES_DIR (a plain name)
//        correo   0 prints and keeps the payslips without mailing them
//
//   recibos_nomina '127.0.0.1|operador|clave|3306|qelvar_demo|||qelvar_demo_hist||||'
//                  '|150|' 2024Q0101 '1|recibos.txt||'
//
// From the command line it prints one line per employee,
// "ID|nombre|neto|estado|", and "Recibos: N, enviados: M"; as a CGI program
// the same as an HTML table. Failures are numbered messages; the exit status
// is 0 when every payslip was printed and every mail sent, 1 otherwise.
// With NOMINA_RECIBOS_TIEMPOS set it also writes to standard error how long
// each phase took (reading, payslips, mail, closing), for the benchmark.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "nomina/nomina.h"

NOMINA_PROGRAMA("recibos_nomina");

namespace {

const char kAyuda[] =
    "Uso: recibos_nomina CADENA_CONEXION CADENA_PROCESO NOMINA [OPCIONES]\n"
    "     recibos_nomina --help | --version\n"
    "\n"
    "Imprime los recibos de una nómina en PDF, los envía por correo a cada\n"
    "empleado y registra la ejecución en la bitácora. Como programa CGI (un\n"
    "solo argumento) toma los parámetros de QUERY_STRING, cada uno seguido de\n"
    "'&', y escribe una página HTML.\n"
    "\n"
    "Parámetros:\n"
    "  CADENA_CONEXION  servidor|usuario|password|puerto|empresa|||historica||||\n"
    "  CADENA_PROCESO   |numero|\n"
    "  NOMINA           ID_TABLA_NOM de 01_26_indice_nom\n"
    "  OPCIONES         modo|archivo|correo|\n"
    "\n"
    "Ejemplo:\n"
    "  recibos_nomina '127.0.0.1|operador|clave|3306|qelvar_demo|||qelvar_demo_hist||||' \\\n"
    "                 '|150|' 2024Q0101 '1|recibos.txt||'\n"
    "\n"
    "Estado de salida:\n"
    "  0  todos los recibos impresos y enviados\n"
    "  1  algún recibo o correo falló\n"
    "\n"
    "Más información: man recibos_nomina\n";

}  // namespace

namespace {

const char kRutina[] = "recibos_nomina()";
const std::string kError = "300: ERROR -> recibos_nomina() :: ";

// ---- Amounts -------------------------------------------------------------
//
// Amounts are read from the server's decimal text and added as integers of
// hundred-thousandths (the catalogue's decimal(14,5)), never through binary
// floating point: a payslip's totals are exact.

using Cienmilesimos = long long;

Cienmilesimos leer_importe(const std::string& texto) {
  Cienmilesimos entero = 0, fraccion = 0;
  std::size_t i = 0;
  const bool negativo = !texto.empty() && texto[0] == '-';
  if (negativo) ++i;
  for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i)
    entero = entero * 10 + (texto[i] - '0');
  int decimales = 0;
  if (i < texto.size() && texto[i] == '.')
    for (++i; i < texto.size() && texto[i] >= '0' && texto[i] <= '9' &&
              decimales < 5;
         ++i, ++decimales)
      fraccion = fraccion * 10 + (texto[i] - '0');
  for (; decimales < 5; ++decimales) fraccion *= 10;
  const Cienmilesimos valor = entero * 100000 + fraccion;
  return negativo ? -valor : valor;
}

// "12,345.67": rounded half up to cents, thousands separated by commas.
std::string con_miles(Cienmilesimos valor) {
  const bool negativo = valor < 0;
  Cienmilesimos centavos = ((negativo ? -valor : valor) + 500) / 1000;
  std::string enteros = CL001_NUMEROS::conver_str(centavos / 100);
  for (int p = static_cast<int>(enteros.size()) - 3; p > 0; p -= 3)
    enteros.insert(static_cast<std::size_t>(p), ",");
  return (negativo ? "-" : "") + enteros + "." +
         CL001_NUMEROS::conver_justificar(static_cast<int>(centavos % 100), 2,
                                          '0');
}

// "12345.67000", the form numtxt_importe reads.
std::string decimal(Cienmilesimos valor) {
  const bool negativo = valor < 0;
  const Cienmilesimos v = negativo ? -valor : valor;
  return (negativo ? "-" : "") + CL001_NUMEROS::conver_str(v / 100000) + "." +
         CL001_NUMEROS::conver_justificar(static_cast<int>(v % 100000), 5, '0');
}

// ---- What a payslip holds ------------------------------------------------

struct Movimiento {
  std::string codigo;
  std::string descripcion;
  Cienmilesimos importe = 0;
};

struct Empleado {
  std::string id, nombre, rfc, seguridad_social, puesto, area, correo;
  std::vector<Movimiento> percepciones, deducciones;
  Cienmilesimos total_percepciones = 0, total_deducciones = 0;
  Cienmilesimos neto() const { return total_percepciones - total_deducciones; }
};

struct Nomina {
  std::string referencia, tipo, descripcion, inicio, fin, estado;
};

struct Empresa {
  std::string razon_social, rfc, domicilio, temporales, documentos, logo;
  std::string agente, servidor, puerto, usuario, password, remitente;
};

// The first address of a CORREOS value that may list several.
std::string primera_direccion(const std::string& correos) {
  const std::size_t fin = correos.find_first_of(",; ");
  return CL002_CADENAS::quitar_espacios(correos.substr(0, fin), 0);
}

// ---- Reading -------------------------------------------------------------

// The payroll's row of the index, or false after a message.
bool leer_nomina(const std::string& referencia, Nomina* n) {
  CL005_BD_MYSQL s;
  if (!abrir_sesion(s, 300, kRutina)) return false;
  bool hecho =
      s.ejecutar_isql(
          1, "select * from " + sql_tabla(bd.nombre, "01_26_indice_nom") +
                 " where ID_TABLA_NOM = " + s.literal(referencia)) == 1;
  if (!hecho) {
    mensajes(kError + "Busca la nomina en el indice :: " + s.mensaje);
  } else if (s.num_registros == 0) {
    mensajes(kError + "No existe la nomina " + referencia +
             " en el indice de nominas.");
    hecho = false;
  } else {
    n->referencia = referencia;
    n->tipo = s.valor_campo("ID_TIPO_NOMINA", 1);
    n->descripcion = s.valor_campo("DESCRIPCION", 1);
    n->inicio =
        CL004_FECHAS::conver_fmto_fecha(s.valor_campo("FECHA_INICIO", 1), '/');
    n->fin =
        CL004_FECHAS::conver_fmto_fecha(s.valor_campo("FECHA_FIN", 1), '/');
    n->estado = s.valor_campo("ESTADO", 1);
  }
  s.desconectar_sgbd();
  return hecho;
}

bool leer_empresa(Empresa* e) {
  CL005_BD_MYSQL s;
  if (!abrir_sesion(s, 300, kRutina)) return false;
  const Ajustes leidos = leer_ajustes_empresa(s);
  if (leidos == Ajustes::kFallaConsulta)
    mensajes(kError + "Obtiene los datos de la empresa :: " + s.mensaje);
  if (leidos == Ajustes::kSinFilas)
    mensajes(
        "300: ERROR -> No se encuentra referencia de empresa ( tabla vacia ).");
  if (leidos == Ajustes::kLeidos) {
    auto campo = [&s](const char* c) {
      const std::string v = s.valor_campo(c, 1);
      return v == "NULL" ? std::string() : CL002_CADENAS::quitar_espacios(v, 0);
    };
    e->razon_social = campo("RAZON_SOCIAL");
    e->rfc = campo("RFC");
    e->domicilio = campo("DIRECCION") + ", " + campo("COLONIA") + ", " +
                   campo("MUNICIPIO") + ", " + campo("CIUDAD") + ", C.P. " +
                   campo("CPOSTAL");
    e->temporales = campo("TEMPORALES_DIR");
    e->documentos = campo("DOCUMENTOS_DIR");
    e->logo = campo("ADICIONAL_01");
    e->agente = campo("CORREO_AGENTE");
    e->servidor = campo("CORREO_SERVIDOR");
    e->puerto = campo("CORREO_PUERTO");
    e->usuario = campo("CORREO_USUARIO");
    e->password = campo("CORREO_PASSWORD");
    e->remitente = campo("CORREO_REMITENTE");
  }
  s.desconectar_sgbd();
  return leidos == Ajustes::kLeidos;
}

// The employees of the selection and their movements, in employee order.
bool leer_empleados(const Nomina& n, const std::string& desde,
                    std::vector<Empleado>* empleados) {
  CL005_BD_MYSQL s;
  if (!abrir_sesion(s, 300, kRutina)) return false;
  bool hecho =
      s.ejecutar_isql(1,
                      "select ID_EMPLEADO, APELLIDO_PATERNO, APELLIDO_MATERNO, "
                      "NOMBRE, RFC, SEGURIDAD_SOCIAL, PUESTO, AREA, CORREOS "
                      "from " +
                          desde + " order by ID_EMPLEADO") == 1;
  if (!hecho) mensajes(kError + "Consulta empleados :: " + s.mensaje);
  for (int r = 1; hecho && r <= s.num_registros; ++r) {
    Empleado e;
    e.id = s.valor_campo("ID_EMPLEADO", r);
    e.nombre = CL002_CADENAS::quitar_espacios(
        s.valor_campo("NOMBRE", r) + " " +
            s.valor_campo("APELLIDO_PATERNO", r) + " " +
            s.valor_campo("APELLIDO_MATERNO", r),
        2);
    e.rfc = s.valor_campo("RFC", r);
    e.seguridad_social = s.valor_campo("SEGURIDAD_SOCIAL", r);
    e.puesto = s.valor_campo("PUESTO", r);
    e.area = s.valor_campo("AREA", r);
    e.correo = primera_direccion(s.valor_campo("CORREOS", r));
    empleados->push_back(std::move(e));
  }

  const std::string base = n.estado == "C" ? bd.historica : bd.nombre;
  hecho = hecho &&
          s.ejecutar_isql(
              1,
              "select m.ID_EMPLEADO, m.ID_CONCEPTO_TIPO, m.ID_CONCEPTO_CODIGO, "
              "c.DESCRIPCION, m.IMPORTE from " +
                  sql_tabla(base, n.referencia) + " m join " +
                  sql_tabla(bd.nombre, "01_03_conceptos_nom") +
                  " c on c.ID_CONCEPTO_TIPO = m.ID_CONCEPTO_TIPO and "
                  "c.ID_CONCEPTO_CODIGO = m.ID_CONCEPTO_CODIGO where "
                  "m.ID_CONCEPTO_TIPO in ('P', 'D') order by m.ID_EMPLEADO, "
                  "m.ID_CONCEPTO_TIPO desc, m.ID_CONCEPTO_CODIGO, "
                  "m.CONSECUTIVO") == 1;
  if (!hecho && s.conectado == 1 && !s.mensaje.empty())
    mensajes(kError + "Consulta movimientos de la nomina :: " + s.mensaje);
  // Both results are in employee order: one walk pairs them.
  std::size_t e = 0;
  for (int r = 1; hecho && r <= s.num_registros; ++r) {
    const std::string id = s.valor_campo("ID_EMPLEADO", r);
    while (e < empleados->size() && (*empleados)[e].id < id) ++e;
    if (e == empleados->size()) break;
    Empleado& emp = (*empleados)[e];
    if (emp.id != id) continue;  // not among the selected employees
    Movimiento m{s.valor_campo("ID_CONCEPTO_CODIGO", r),
                 s.valor_campo("DESCRIPCION", r),
                 leer_importe(s.valor_campo("IMPORTE", r))};
    if (s.valor_campo("ID_CONCEPTO_TIPO", r) == "P") {
      emp.total_percepciones += m.importe;
      emp.percepciones.push_back(std::move(m));
    } else {
      emp.total_deducciones += m.importe;
      emp.deducciones.push_back(std::move(m));
    }
  }
  s.desconectar_sgbd();
  return hecho;
}

// ---- The payslip ---------------------------------------------------------

constexpr float kIzquierda = 30;
constexpr float kDerecha = 582;
constexpr float kMitad = 306;

// Text whose right edge stands at `x`.
void a_la_derecha(CL007_IMPRESION& pdf, const std::string& texto, float x,
                  float y, const char* fuente, float tamano) {
  pdf.imprimir_derecha(texto, 1, x, y, fuente, tamano);
}

// Prints the payslip; false (with pdf.mensaje) when the file was not made.
bool imprimir_recibo(const Empresa& empresa, const Nomina& n, const Empleado& e,
                     const std::string& ruta, std::string* falla) {
  CL007_IMPRESION pdf;
  if (pdf.abrir_documento(0, 0, 1, "Helvetica", 9, ruta) != 0) {
    *falla = pdf.mensaje;
    return false;
  }
  pdf.informacion_documento(
      "Recibo de n\xC3\xB3mina " + n.referencia + " " + e.id,
      empresa.razon_social, "recibos_nomina");
  pdf.agregar_pagina();
  if (!empresa.logo.empty())
    pdf.imprimir_imagen(empresa.logo, 1, 110, 48, kIzquierda, 724);
  pdf.imprimir_texto(empresa.razon_social, 1, 150, 758, "Helvetica-Bold", 12);
  pdf.imprimir_texto("RFC: " + empresa.rfc, 1, 150, 744, "", 0);
  pdf.imprimir_texto(empresa.domicilio, 1, 150, 732, "", 0);
  a_la_derecha(pdf, "RECIBO DE N\xC3\x93MINA", kDerecha, 758, "Helvetica-Bold",
               12);
  a_la_derecha(pdf, n.descripcion, kDerecha, 744, "", 0);
  a_la_derecha(pdf, "Periodo del " + n.inicio + " al " + n.fin, kDerecha, 732,
               "", 0);

  pdf.imprimir_linea(1, kIzquierda, 712, kDerecha, 712, 0, 16, 0);
  pdf.imprimir_texto("Empleado: " + e.id + "  " + e.nombre, 1, kIzquierda + 4,
                     709, "Helvetica-Bold", 10);
  pdf.imprimir_texto("RFC: " + e.rfc, 1, kIzquierda + 4, 692, "", 0);
  pdf.imprimir_texto("Puesto: " + e.puesto, 1, 200, 692, "", 0);
  pdf.imprimir_texto("\xC3\x81rea: " + e.area, 1, 400, 692, "", 0);

  pdf.imprimir_linea(1, kIzquierda, 668, kDerecha, 668, 0, 14, 0);
  pdf.imprimir_texto("PERCEPCIONES", 1, kIzquierda + 4, 665, "Helvetica-Bold",
                     9);
  pdf.imprimir_texto("DEDUCCIONES", 1, kMitad + 6, 665, "Helvetica-Bold", 9);
  float y = 648;
  const std::size_t filas =
      std::max(e.percepciones.size(), e.deducciones.size());
  for (std::size_t i = 0; i < filas; ++i, y -= 13) {
    if (i < e.percepciones.size()) {
      const Movimiento& m = e.percepciones[i];
      pdf.imprimir_texto(m.codigo + "  " + m.descripcion, 1, kIzquierda + 4, y,
                         "", 0);
      a_la_derecha(pdf, con_miles(m.importe), kMitad - 6, y, "", 0);
    }
    if (i < e.deducciones.size()) {
      const Movimiento& m = e.deducciones[i];
      pdf.imprimir_texto(m.codigo + "  " + m.descripcion, 1, kMitad + 6, y, "",
                         0);
      a_la_derecha(pdf, con_miles(m.importe), kDerecha - 4, y, "", 0);
    }
  }
  y -= 4;
  pdf.imprimir_linea(1, kIzquierda, y + 9, kDerecha, y + 9, 0, 0, 0);
  pdf.imprimir_texto("Total de percepciones", 1, kIzquierda + 4, y - 2,
                     "Helvetica-Bold", 9);
  a_la_derecha(pdf, con_miles(e.total_percepciones), kMitad - 6, y - 2,
               "Helvetica-Bold", 9);
  pdf.imprimir_texto("Total de deducciones", 1, kMitad + 6, y - 2,
                     "Helvetica-Bold", 9);
  a_la_derecha(pdf, con_miles(e.total_deducciones), kDerecha - 4, y - 2,
               "Helvetica-Bold", 9);

  y -= 30;
  pdf.imprimir_linea(1, kMitad, y + 4, kDerecha, y + 4, 0, 18, 0);
  pdf.imprimir_texto("NETO A PAGAR", 1, kMitad + 6, y, "Helvetica-Bold", 11);
  a_la_derecha(pdf, "$ " + con_miles(e.neto()), kDerecha - 4, y,
               "Helvetica-Bold", 11);
  pdf.imprimir_texto(
      "(" + CL001_NUMEROS::numtxt_importe(decimal(e.neto()), 1) + ")", 1,
      kIzquierda + 4, y - 22, "", 8);

  pdf.imprimir_linea(1, 380, y - 80, kDerecha, y - 80, 0, 0, 0);
  pdf.imprimir_texto("Recib\xC3\xAD de conformidad", 1, 440, y - 92, "", 8);
  pdf.cerrar_documento();
  if (!pdf.guardado || pdf.fallos > 0) {
    *falla = pdf.mensaje;
    return false;
  }
  return true;
}

// ---- The run -------------------------------------------------------------

struct Opciones {
  std::string modo = "1";
  std::string monitor;
  bool enviar = true;
};

Opciones leer_opciones(const std::string& texto) {
  Opciones o;
  const std::string modo = CL002_CADENAS::token_c(texto, '|', 1);
  if (!modo.empty()) o.modo = modo;
  o.monitor = CL002_CADENAS::token_c(texto, '|', 2);
  o.enviar = CL002_CADENAS::token_c(texto, '|', 3) != "0";
  return o;
}

bool nombre_simple(const std::string& nombre) {
  return nombre.find('/') == std::string::npos && nombre != "." &&
         nombre != "..";
}

// Where the run's time goes, when NOMINA_RECIBOS_TIEMPOS is set: one line on
// standard error at the end, the milliseconds of each phase.
class Tiempos {
 public:
  void marcar(const char* fase) {
    const auto ahora = std::chrono::steady_clock::now();
    texto_ += std::string(texto_.empty() ? "" : ", ") + fase + " " +
              CL001_NUMEROS::conver_str(static_cast<int>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(ahora -
                                                                        desde_)
                      .count())) +
              " ms";
    desde_ = ahora;
  }
  ~Tiempos() {
    if (std::getenv("NOMINA_RECIBOS_TIEMPOS") != nullptr)
      std::fprintf(stderr, "tiempos: %s\n", texto_.c_str());
  }

 private:
  std::chrono::steady_clock::time_point desde_ =
      std::chrono::steady_clock::now();
  std::string texto_;
};
Tiempos tiempos;

struct Resultado {
  std::string estado;  // what the list says of the employee
  bool fallo = false;
};

// The mail of one payslip, through the company's agent template.
int enviar(const Empresa& empresa, const Nomina& n, const Empleado& e,
           const std::string& pdf) {
  return correo(0, empresa.agente, empresa.servidor, empresa.puerto,
                empresa.usuario, empresa.password, empresa.remitente, e.correo,
                "\"Recibo de n\xC3\xB3mina " + n.referencia + "\"",
                "\"" + e.nombre +
                    ": se adjunta su recibo de n\xC3\xB3mina de la " +
                    n.descripcion + " (del " + n.inicio + " al " + n.fin +
                    "). Neto a pagar: $ " + con_miles(e.neto()) + ".\"",
                pdf, "");
}

// Each mail waits mostly on the agent and the mail server, so several go out
// at once: kEnvios child processes each take every kEnvios-th pending mail
// and report (index, result) to the parent, which calls `hecho` for each as
// it arrives. Without children (fork refused) the mails go one by one.
constexpr int kEnvios = 16;

struct Aviso {
  int indice;
  int codigo;
};

template <typename Hecho>
void enviar_todos(const Empresa& empresa, const Nomina& n,
                  const std::vector<Empleado>& empleados,
                  const std::vector<std::string>& pdfs,
                  const std::vector<int>& pendientes, Hecho hecho) {
  std::vector<pollfd> tubos;
  std::vector<pid_t> hijos;
  std::fflush(stdout);
  std::cout.flush();
  for (int k = 0; k < kEnvios && k < static_cast<int>(pendientes.size()); ++k) {
    int tubo[2];
    if (pipe(tubo) != 0) break;
    const pid_t pid = fork();
    if (pid < 0) {
      close(tubo[0]);
      close(tubo[1]);
      break;
    }
    if (pid == 0) {
      close(tubo[0]);
      for (std::size_t p = static_cast<std::size_t>(k); p < pendientes.size();
           p += kEnvios) {
        const auto i = static_cast<std::size_t>(pendientes[p]);
        const Aviso a{pendientes[p], enviar(empresa, n, empleados[i], pdfs[i])};
        if (write(tubo[1], &a, sizeof a) != sizeof a) _exit(1);
      }
      _exit(0);
    }
    close(tubo[1]);
    tubos.push_back({tubo[0], POLLIN, 0});
    hijos.push_back(pid);
  }
  if (hijos.empty()) {
    for (int i : pendientes) {
      const auto u = static_cast<std::size_t>(i);
      hecho(i, enviar(empresa, n, empleados[u], pdfs[u]));
    }
    return;
  }
  std::vector<bool> visto(empleados.size(), false);
  for (std::size_t abiertos = tubos.size(); abiertos > 0;) {
    if (poll(tubos.data(), tubos.size(), -1) < 0 && errno != EINTR) break;
    for (pollfd& t : tubos) {
      if (t.fd < 0 || t.revents == 0) continue;
      Aviso a;
      if (read(t.fd, &a, sizeof a) == sizeof a && a.indice >= 0 &&
          static_cast<std::size_t>(a.indice) < visto.size()) {
        visto[static_cast<std::size_t>(a.indice)] = true;
        hecho(a.indice, a.codigo);
      } else {
        close(t.fd);
        t.fd = -1;
        --abiertos;
      }
    }
  }
  for (pid_t pid : hijos) waitpid(pid, nullptr, 0);
  // A child that died takes its mails with it: they were not sent.
  for (int i : pendientes)
    if (!visto[static_cast<std::size_t>(i)]) hecho(i, -1);
}

int correr(const Nomina& n, const Empresa& empresa, const Opciones& o,
           std::vector<Empleado>& empleados) {
  const std::string proceso = identificador_procesos();
  const std::string trabajo =
      empresa.temporales + "recibos_" + n.referencia + "_" + proceso + "/";
  std::error_code ec;
  std::filesystem::create_directories(trabajo, ec);
  if (ec) {
    mensajes(
        "200: ERROR -> recibos_nomina() :: No fue posible crear el "
        "directorio de trabajo: " +
        trabajo);
    return 1;
  }
  std::string archivo;
  if (!empresa.documentos.empty()) {
    archivo = empresa.documentos + n.referencia + "/";
    std::filesystem::create_directories(archivo, ec);
    if (ec) {
      mensajes(
          "200: ERROR -> recibos_nomina() :: No fue posible crear el "
          "directorio de documentos: " +
          archivo);
      return 1;
    }
  }
  const std::string titulo = "Recibos de nomina " + n.referencia;
  const int total = static_cast<int>(empleados.size());
  int enviados = 0, fallidos = 0, terminados = 0;
  bool monitor_ok = true;
  std::vector<Resultado> resultados(empleados.size());
  std::vector<std::string> pdfs(empleados.size());

  // One payslip is done: archive it and report its progress. The settings
  // were read once, so the monitor file is named by its whole path.
  auto terminar = [&](std::size_t i) {
    const Empleado& e = empleados[i];
    const Resultado& r = resultados[i];
    if (r.fallo) ++fallidos;
    if (!archivo.empty() && !r.fallo)
      std::filesystem::copy_file(
          pdfs[i], archivo + "recibo_" + e.id + ".pdf",
          std::filesystem::copy_options::overwrite_existing, ec);
    ++terminados;
    if (!o.monitor.empty() && monitor_ok)
      monitor_ok =
          archivo_mensajes(1, 0, empresa.temporales + o.monitor, titulo, total,
                           terminados, e.id + " " + r.estado) == 0;
  };

  std::vector<int> pendientes;
  for (std::size_t i = 0; i < empleados.size(); ++i) {
    const Empleado& e = empleados[i];
    Resultado& r = resultados[i];
    pdfs[i] = trabajo + "recibo_" + e.id + ".pdf";
    std::string falla;
    if (!imprimir_recibo(empresa, n, e, pdfs[i], &falla)) {
      mensajes(kError + "No fue posible imprimir el recibo del empleado " +
               e.id + " :: " + falla);
      r = {"recibo no impreso", true};
    } else if (!o.enviar) {
      r = {"impreso", false};
    } else if (e.correo.empty()) {
      r = {"sin correo", false};
    } else {
      pendientes.push_back(static_cast<int>(i));
      continue;
    }
    terminar(i);
  }
  tiempos.marcar("recibos");
  enviar_todos(empresa, n, empleados, pdfs, pendientes, [&](int i, int c) {
    const auto u = static_cast<std::size_t>(i);
    const Empleado& e = empleados[u];
    if (c == 0) {
      ++enviados;
      resultados[u] = {"enviado a " + e.correo, false};
    } else {
      mensajes(
          "400: ERROR -> recibos_nomina() :: No fue posible enviar el "
          "recibo del empleado " +
          e.id + " a " + e.correo + ", error: " + CL001_NUMEROS::conver_str(c));
      resultados[u] = {"correo no enviado", true};
    }
    terminar(u);
  });
  if (!o.monitor.empty() && monitor_ok)
    monitor_ok = archivo_mensajes(1, 0, empresa.temporales + o.monitor, titulo,
                                  0, 0, "Proceso concluido.") == 0;
  if (!monitor_ok) return 1;

  tiempos.marcar("correo");
  // The working directory held only this run's payslips.
  int estado = fallidos > 0 ? 1 : 0;
  if (directorio_vaciar(trabajo) != 0) estado = 1;
  std::filesystem::remove(trabajo, ec);

  const bool cgi = t_apl == 2;
  std::string texto;
  if (cgi)
    texto += "<h1>" + html_texto(titulo) +
             "</h1>\n<table>\n<tr><th>Empleado</th>"
             "<th>Nombre</th><th>Neto</th><th>Estado</th></tr>\n";
  for (std::size_t i = 0; i < empleados.size(); ++i) {
    const Empleado& e = empleados[i];
    if (cgi)
      texto += "<tr><td>" + html_texto(e.id) + "</td><td>" +
               html_texto(e.nombre) + "</td><td>" +
               html_texto(con_miles(e.neto())) + "</td><td>" +
               html_texto(resultados[i].estado) + "</td></tr>\n";
    else
      texto += e.id + "|" + e.nombre + "|" + con_miles(e.neto()) + "|" +
               resultados[i].estado + "|\n";
  }
  const std::string resumen =
      "Recibos: " + CL001_NUMEROS::conver_str(total) +
      ", enviados: " + CL001_NUMEROS::conver_str(enviados);
  if (cgi) {
    pagina_html(texto + "</table>\n<p>" + html_texto(resumen) + "</p>\n");
  } else {
    std::cout << texto << resumen << "\n" << std::flush;
  }

  const std::string descripcion =
      "Nomina " + n.referencia +
      ", recibos: " + CL001_NUMEROS::conver_str(total) +
      ", enviados: " + CL001_NUMEROS::conver_str(enviados) +
      ", fallidos: " + CL001_NUMEROS::conver_str(fallidos);
  if (bitacora("Recibos de nomina", descripcion, proceso, 1) != 0) estado = 1;
  tiempos.marcar("cierre");
  return estado;
}

}  // namespace

int main(int argc, char** argv) {
  const int respuesta = ayuda_o_version(argc, argv, kAyuda);
  if (respuesta >= 0) return respuesta;
  if (entrar(argc, argv) != 0) return 1;
  const std::string referencia = parametros.parametro3;
  const Opciones o = leer_opciones(parametros.parametro4);
  if (!o.monitor.empty() && !nombre_simple(o.monitor)) {
    mensajes(
        "200: ERROR -> recibos_nomina() :: El nombre del archivo de mensajes "
        "no es valido, debe ser un nombre de archivo sin directorio: " +
        o.monitor);
    return 1;
  }
  Nomina n;
  if (!leer_nomina(referencia, &n)) return 1;
  const std::string desde =
      qry_empleados(n.tipo, n.referencia, o.modo, n.inicio, n.fin);
  if (desde == "qry_error") return 1;
  Empresa empresa;
  if (!leer_empresa(&empresa)) return 1;
  std::vector<Empleado> empleados;
  if (!leer_empleados(n, desde, &empleados)) return 1;
  tiempos.marcar("lectura");
  return correr(n, empresa, o, empleados);
}
