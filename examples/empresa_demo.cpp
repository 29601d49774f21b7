// empresa_demo: creates a demo company on a database server with the
// library's own catalogue, for the suite's examples, the demo and the
// benchmarks: the company and its settings, a user with the privileges of the
// examples, payroll types and concepts, employees, and a closed payroll with
// its movements and its historical employee table.
//
//   export NOMINA_DEMO_ADMIN_CLAVE=... NOMINA_DEMO_CLAVE=...
//   empresa_demo 127.0.0.1 3306 administrador --empleados 20
//
// Arguments: the server, its port and an administrator who may create
// databases and users; the administrator's password comes from
// NOMINA_DEMO_ADMIN_CLAVE and the demo user's from NOMINA_DEMO_CLAVE (at most
// 16 characters, the width of PASSWORD in 01_36_usuarios_r1), never from the
// command line. The mail server's password of the settings, the demo's own,
// comes from NOMINA_DEMO_CORREO_CLAVE (at most 50 characters); without it a
// random one is made. Options:
//   --empleados N      employees (20)
//   --movimientos M    movements of each employee in the payroll (8, at
//                      most 24: half perceptions, half deductions)
//   --base NOMBRE      the company database (qelvar_demo); the settings and
//                      audit database is its name with "qelvar" replaced by
//                      "zd", the historical one its name and "_hist"
//   --usuario NOMBRE   the demo user (operador), made a server login that
//                      reads the three databases and adds to the audit
//                      log, and cannot write the settings
//   --correo-servidor H, --correo-puerto P   the SMTP server of the settings
//   --temporales DIR, --documentos DIR        TEMPORALES_DIR, DOCUMENTOS_DIR
//   --logo ARCHIVO     ADICIONAL_01: the logo of the payslips (a PNG)
// Whatever existed under those database names is dropped first. Prints the
// connection string of the demo user (password shown as ********) and ends
// with 0, or prints the failing statement's text and ends with 1.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "nomina/nomina.h"

NOMINA_PROGRAMA("empresa_demo");

namespace {

// The payroll that the demo closed, and its employee table.
const char kNomina[] = "2024Q0101";
const char kTablaEmpleados[] = "e2024q0101";
const char kTipo[] = "Q01";

// The programs of the suite that the demo user may run.
const char* const kProgramas[] = {"lista_empleados", "recibos_nomina",
                                  "recibo_pdf"};

struct Concepto {
  const char* tipo;  // P perception, D deduction
  const char* codigo;
  const char* descripcion;
};
constexpr Concepto kConceptos[] = {
    {"P", "001", "Sueldo"},
    {"P", "002", "Horas extra dobles"},
    {"P", "003", "Premio de asistencia"},
    {"P", "004", "Premio de puntualidad"},
    {"P", "005", "Vales de despensa"},
    {"P", "006", "Prima vacacional"},
    {"P", "007", "Ayuda para transporte"},
    {"P", "008",
     "Compensaci\xC3\xB3n por antig\xC3\xBC"
     "edad"},
    {"P", "009", "Bono de productividad"},
    {"P", "010", "Aguinaldo proporcional"},
    {"P", "011",
     "D\xC3\xAD"
     "a festivo laborado"},
    {"P", "012", "Prima dominical"},
    {"D", "001", "Impuesto sobre la renta"},
    {"D", "002", "Cuota obrera del seguro social"},
    {"D", "003", "Fondo de ahorro"},
    {"D", "004", "Pr\xC3\xA9stamo personal"},
    {"D", "005",
     "Cr\xC3\xA9"
     "dito para vivienda"},
    {"D", "006", "Pensi\xC3\xB3n alimenticia"},
    {"D", "007", "Cuota sindical"},
    {"D", "008", "Seguro de vida"},
    {"D", "009", "Comedor"},
    {"D", "010", "Faltas"},
    {"D", "011", "Retardos"},
    {"D", "012", "Anticipo de sueldo"},
};
constexpr int kPorTipo = 12;

const char* const kNombres[] = {
    "Mar\xC3\xAD"
    "a Jos\xC3\xA9",
    "Juan",
    "Luc\xC3\xAD"
    "a",
    "Jos\xC3\xA9",
    "Ana Sof\xC3\xAD"
    "a",
    "Ra\xC3\xBAl",
    "In\xC3\xA9s",
    "\xC3\x81ngel",
    "Roc\xC3\xAD"
    "o",
    "Andr\xC3\xA9s",
    "Bego\xC3\xB1"
    "a",
    "Rub\xC3\xA9n"};
const char* const kApellidos[] = {
    "Ib\xC3\xA1\xC3\xB1"
    "ez",
    "Pe\xC3\xB1"
    "a",
    "Mu\xC3\xB1"
    "oz",
    "N\xC3\xBA\xC3\xB1"
    "ez",
    "Ord\xC3\xB3\xC3\xB1"
    "ez",
    "Garc\xC3\xAD"
    "a",
    "Rodr\xC3\xAD"
    "guez",
    "L\xC3\xB3"
    "pez",
    "Hern\xC3\xA1"
    "ndez",
    "Mart\xC3\xAD"
    "nez",
    "G\xC3\xB3"
    "mez",
    "D\xC3\xAD"
    "az"};

const char kAyuda[] =
    "Uso: empresa_demo SERVIDOR PUERTO ADMINISTRADOR [OPCIONES]\n"
    "     empresa_demo --help | --version\n"
    "\n"
    "Crea una empresa de demostración en el servidor de bases de datos, con "
    "el\n"
    "catálogo de la biblioteca: la empresa y sus ajustes, un usuario con los\n"
    "privilegios de los ejemplos, tipos de nómina, conceptos, empleados y una\n"
    "nómina cerrada con sus movimientos. ANTES BORRA lo que hubiera con esos\n"
    "nombres de base de datos: úselo solo en un servidor de pruebas.\n"
    "\n"
    "La clave de ADMINISTRADOR (que debe poder crear bases y usuarios) va en\n"
    "NOMINA_DEMO_ADMIN_CLAVE, la del usuario de la demostración en\n"
    "NOMINA_DEMO_CLAVE (hasta 16 caracteres); nunca en la línea de órdenes.\n"
    "\n"
    "Opciones:\n"
    "  --empleados N       empleados (20)\n"
    "  --movimientos M     movimientos de cada empleado (8, hasta 24)\n"
    "  --base NOMBRE       base de la empresa (qelvar_demo)\n"
    "  --usuario NOMBRE    usuario de la demostración (operador)\n"
    "  --correo-servidor H, --correo-puerto P   servidor SMTP de los ajustes\n"
    "  --temporales DIR, --documentos DIR       TEMPORALES_DIR, "
    "DOCUMENTOS_DIR\n"
    "  --logo ARCHIVO      el logotipo (PNG) de los recibos\n"
    "\n"
    "Ejemplo:\n"
    "  NOMINA_DEMO_ADMIN_CLAVE=... NOMINA_DEMO_CLAVE=... \\\n"
    "      empresa_demo 127.0.0.1 3306 administrador --empleados 20\n"
    "\n"
    "Estado de salida:\n"
    "  0  la empresa quedó creada (escribe la cadena de conexión del usuario)\n"
    "  1  argumentos no válidos, o falló una instrucción (la escribe)\n";

struct Opciones {
  std::string servidor, administrador, clave_admin, clave;
  int puerto = 0;
  int empleados = 20;
  int movimientos = 8;
  std::string base = "qelvar_demo";
  std::string usuario = "operador";
  std::string correo_servidor = "127.0.0.1";
  std::string correo_puerto = "25";
  std::string correo_clave;
  std::string temporales, documentos, logo;
};

// A password of 16 letters and digits from the system's random source.
std::string clave_al_azar() {
  static const char kSignos[] =
      "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  std::random_device azar;
  std::uniform_int_distribution<std::size_t> signo(0, sizeof kSignos - 2);
  std::string clave;
  for (int i = 0; i < 16; ++i) clave += kSignos[signo(azar)];
  return clave;
}

std::string entorno_o(const char* variable) {
  const char* v = std::getenv(variable);
  return v == nullptr ? std::string() : std::string(v);
}

bool leer(int argc, char** argv, Opciones* o) {
  if (argc < 4) return false;
  o->servidor = argv[1];
  o->puerto = static_cast<int>(CL002_CADENAS::conver_num(argv[2]));
  o->administrador = argv[3];
  o->clave_admin = entorno_o("NOMINA_DEMO_ADMIN_CLAVE");
  o->clave = entorno_o("NOMINA_DEMO_CLAVE");
  o->correo_clave = entorno_o("NOMINA_DEMO_CORREO_CLAVE");
  if (o->correo_clave.empty()) o->correo_clave = clave_al_azar();
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string opcion = argv[i], valor = argv[i + 1];
    if (opcion == "--empleados")
      o->empleados = static_cast<int>(CL002_CADENAS::conver_num(valor));
    else if (opcion == "--movimientos")
      o->movimientos = static_cast<int>(CL002_CADENAS::conver_num(valor));
    else if (opcion == "--base")
      o->base = valor;
    else if (opcion == "--usuario")
      o->usuario = valor;
    else if (opcion == "--correo-servidor")
      o->correo_servidor = valor;
    else if (opcion == "--correo-puerto")
      o->correo_puerto = valor;
    else if (opcion == "--temporales")
      o->temporales = valor;
    else if (opcion == "--documentos")
      o->documentos = valor;
    else if (opcion == "--logo")
      o->logo = valor;
    else
      return false;
  }
  return (argc - 4) % 2 == 0 && o->puerto > 0 && o->empleados >= 1 &&
         o->movimientos >= 1 && o->movimientos <= 2 * kPorTipo &&
         !o->clave.empty() && o->clave.size() <= 16 &&  // PASSWORD varchar(16)
         o->correo_clave.size() <= 50;  // CORREO_PASSWORD varchar(50)
}

// Runs the statements one by one; the first failure is printed.
class Sembrador {
 public:
  explicit Sembrador(CL005_BD_MYSQL& sesion) : sesion_(sesion) {}
  bool operator()(const std::string& sentencia) {
    if (!ok_) return false;
    ok_ = sesion_.ejecutar_isql(3, sentencia) == 1;
    if (!ok_) std::printf("%s\n", sesion_.mensaje.c_str());
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  CL005_BD_MYSQL& sesion_;
  bool ok_ = true;
};

std::string cifras(int n, int ancho) {
  return CL001_NUMEROS::conver_justificar(n, ancho, '0');
}

// An amount with two decimals, from cents.
std::string importe(long centavos) {
  return CL001_NUMEROS::conver_str(centavos / 100) + "." +
         CL001_NUMEROS::conver_justificar(static_cast<int>(centavos % 100), 2,
                                          '0');
}

std::string valores_empleado(CL005_BD_MYSQL& s, int i) {
  const std::string id = cifras(i, 8);
  const std::string nombre = kNombres[i % 12];
  const std::string paterno = kApellidos[i % 12];
  const std::string materno = kApellidos[(i / 12 + 5) % 12];
  const long sueldo = 800000 + (i % 37) * 25000;  // cents, monthly
  return "(" + s.literal(id) + ", " + s.literal(paterno) + ", " +
         s.literal(materno) + ", " + s.literal(nombre) + ", " +
         s.literal(i % 2 == 0 ? "F" : "M") + ", " +
         s.literal("DEMO" + cifras(i, 6) + "XX0") + ", " +
         s.literal("DEMO" + cifras(i, 6) + "HDFXXX0" + std::to_string(i % 10)) +
         ", " + s.literal("9" + cifras(i, 10)) + ", " +
         s.literal(i % 3 == 0 ? "B" : "A") + ", 'N', " +
         s.literal("10 Ventas y cobranza") + ", " +
         s.literal("200 Auxiliar administrativo") + ", " + importe(sueldo) +
         ", " + s.literal("empleado" + cifras(i, 4) + "@demo.prueba") + ")";
}

bool sembrar(CL005_BD_MYSQL& s, const Opciones& o) {
  const std::string empresa = o.base;
  const std::string ajustes = bd_ajustes(empresa);
  const std::string historica = o.base + "_hist";
  Sembrador ejecutar(s);

  for (const std::string& b : {empresa, ajustes, historica}) {
    ejecutar("drop database if exists " + sql_identificador(b));
    ejecutar("create database " + sql_identificador(b) +
             " default character set utf8mb4");
  }
  // 01_16_empleados_r2 needs the suite's innodb_strict_mode=OFF.
  ejecutar("set session innodb_strict_mode = OFF");
  for (const std::string& t : CL005_TABLAS::tablas_fijas()) {
    const bool de_ajustes =
        t == "01_11_id_empresa" || t == "01_91_bitacora_mov";
    ejecutar(CL005_TABLAS::tb_fija(de_ajustes ? ajustes : empresa, t));
  }
  ejecutar(CL005_TABLAS::tb_empleados(empresa, "01_16_empleados_r1"));
  ejecutar(CL005_TABLAS::tb_empleados(historica, kTablaEmpleados));
  ejecutar(CL005_TABLAS::tb_nominas(historica, kNomina));

  // The company and its settings. The mail agent is s-nail, in its current
  // syntax; it reads the password from its environment, where correo puts
  // it, so that no argument list ever shows it. The password is the demo's
  // own, not a database user's.
  const std::string agente =
      "printf '%s\\n' $cuerpo | s-nail -:/ -Sv15-compat -Snosave"
      " -Smta=smtp://$servidor:$puerto -Ssmtp-auth=plain -Suser=$usuario"
      " -X'wysh set password=\"$NOMINA_CORREO_PASSWORD\"'"
      " -r $remitente -s $asunto -a $archivo1 -a $archivo2 -. $destinatario";
  ejecutar(
      "insert into " + sql_tabla(ajustes, "01_11_id_empresa") +
      " (ID_EMPRESA, RAZON_SOCIAL, RFC, DIRECCION, COLONIA, MUNICIPIO, "
      "CIUDAD, CPOSTAL, TELEFONOS, CORREO, DOCUMENTOS_DIR, TEMPORALES_DIR, "
      "CORREO_AGENTE, CORREO_SERVIDOR, CORREO_PUERTO, CORREO_USUARIO, "
      "CORREO_PASSWORD, CORREO_REMITENTE, ADICIONAL_01) values (1, " +
      s.literal("Comercializadora \xC3\x91"
                "and\xC3\xBA, S.A. de C.V.") +
      ", 'CNA900101AB1', " + s.literal("Av. Ju\xC3\xA1rez 1024") + ", " +
      s.literal("Centro") + ", " + s.literal("Cuauht\xC3\xA9moc") + ", " +
      s.literal("Ciudad de M\xC3\xA9xico") + ", '06000', '55 5555 0100', " +
      s.literal("administracion@demo.prueba") + ", " + s.literal(o.documentos) +
      ", " + s.literal(o.temporales) + ", " + s.literal(agente) + ", " +
      s.literal(o.correo_servidor) + ", " + s.literal(o.correo_puerto) + ", " +
      s.literal("nomina") + ", " + s.literal(o.correo_clave) + ", " +
      s.literal("nomina@demo.prueba") + ", " + s.literal(o.logo) + ")");

  // The user: a server login with the rights the examples need and no more
  // (reading the three databases, adding rows to the audit log; never
  // writing the settings, whose mail agent template every program runs),
  // its rows in the company's user tables and a privilege row per program.
  const std::string cuenta = s.literal(o.usuario) + "@'%'";
  ejecutar("drop user if exists " + cuenta);
  ejecutar("create user " + cuenta + " identified by " + s.literal(o.clave));
  for (const std::string& b : {empresa, historica, ajustes})
    ejecutar("grant select on " + sql_identificador(b) + ".* to " + cuenta);
  ejecutar("grant insert on " + sql_tabla(ajustes, "01_91_bitacora_mov") +
           " to " + cuenta);
  ejecutar("insert into " + sql_tabla(empresa, "01_36_usuarios_r1") +
           " (ID_TIPO, ID_USUARIO, PASSWORD, NOMBRE, SESION) values ('U', " +
           s.literal(o.usuario) + ", " + s.literal(o.clave) + ", " +
           s.literal("Operador de n\xC3\xB3mina") + ", 1)");
  for (const char* programa : kProgramas)
    ejecutar("insert into " + sql_tabla(empresa, "01_36_usuarios_r2") +
             " (ID_TIPO, ID_USUARIO, ID_PROGRAMA, INSERTAR, ACTUALIZAR, "
             "BORRAR, TIPOSNOM) values ('U', " +
             s.literal(o.usuario) + ", " + s.literal(programa) + ", 1, 1, 0, " +
             s.literal(kTipo) + ")");

  // Payroll type, concepts and the closed payroll in the index.
  ejecutar("insert into " + sql_tabla(empresa, "01_01_tipos_nom") +
           " (ID_TIPO_NOMINA, DESCRIPCION, DIAS_HORAS, CLASIFICADORES) "
           "values ('Q01', 'Quincenal', 15, 'AB')");
  std::string conceptos;
  for (const Concepto& c : kConceptos)
    conceptos += std::string(conceptos.empty() ? "" : ", ") + "(" +
                 s.literal(c.tipo) + ", " + s.literal(c.codigo) + ", " +
                 s.literal(c.descripcion) + ")";
  ejecutar("insert into " + sql_tabla(empresa, "01_03_conceptos_nom") +
           " (ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO, DESCRIPCION) values " +
           conceptos);
  ejecutar("insert into " + sql_tabla(empresa, "01_26_indice_nom") +
           " (ID_TABLA_NOM, ID_TABLA_EST, ID_TIPO_NOMINA, ANIO, MES, NUMERO, "
           "DESCRIPCION, FECHA_INICIO, FECHA_FIN, ESTADO) values (" +
           s.literal(kNomina) + ", " + s.literal(kTablaEmpleados) + ", " +
           s.literal(kTipo) + ", '2024', '01', '001', " +
           s.literal("Primera quincena de enero de 2024") +
           ", '2024-01-01', '2024-01-15', 'C')");

  // Employees (current and as the payroll kept them) and their movements,
  // in batches so that a thousand employees take a few statements.
  const std::string columnas =
      " (ID_EMPLEADO, APELLIDO_PATERNO, APELLIDO_MATERNO, NOMBRE, SEXO, RFC, "
      "CURP, SEGURIDAD_SOCIAL, CLASIFICADOR, BAJA, AREA, PUESTO, "
      "SUELDO_ACTUAL, CORREOS) values ";
  const std::string movimientos =
      " (ID_EMPLEADO, ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO, CONSECUTIVO, "
      "DESCRIPCION, IMPORTE) values ";
  const int kLote = 200;
  for (int desde = 1; desde <= o.empleados && ejecutar.ok(); desde += kLote) {
    std::string filas, movs;
    for (int i = desde; i < desde + kLote && i <= o.empleados; ++i) {
      filas += std::string(filas.empty() ? "" : ", ") + valores_empleado(s, i);
      const long sueldo = 800000 + (i % 37) * 25000;
      for (int m = 0; m < o.movimientos; ++m) {
        // Perceptions first, then deductions, each concept once.
        const int k = m % 2 == 0 ? m / 2 : kPorTipo + m / 2;
        const Concepto& c = kConceptos[k];
        const long centavos = m == 0   ? sueldo / 2
                              : m == 1 ? sueldo / 20
                                       : 1000 + ((i * 7 + m * 13) % 90) * 1111;
        movs += std::string(movs.empty() ? "" : ", ") + "(" +
                s.literal(cifras(i, 8)) + ", " + s.literal(c.tipo) + ", " +
                s.literal(c.codigo) + ", '001', " + s.literal(c.descripcion) +
                ", " + importe(centavos) + ")";
      }
    }
    ejecutar("insert into " + sql_tabla(empresa, "01_16_empleados_r1") +
             columnas + filas);
    ejecutar("insert into " + sql_tabla(historica, kTablaEmpleados) + columnas +
             filas);
    ejecutar("insert into " + sql_tabla(historica, kNomina) + movimientos +
             movs);
  }
  return ejecutar.ok();
}

}  // namespace

int main(int argc, char** argv) {
  const int respuesta = ayuda_o_version(argc, argv, kAyuda);
  if (respuesta >= 0) return respuesta;
  Opciones o;
  if (!leer(argc, argv, &o)) {
    std::puts(
        "ERROR :: USO :: empresa_demo servidor puerto administrador "
        "[--empleados N] [--movimientos M] [--base NOMBRE] [--usuario NOMBRE] "
        "[--correo-servidor H] [--correo-puerto P] [--temporales DIR] "
        "[--documentos DIR] [--logo ARCHIVO] "
        "(claves en NOMINA_DEMO_ADMIN_CLAVE y NOMINA_DEMO_CLAVE)");
    return 1;
  }
  CL005_BD_MYSQL sesion;
  if (sesion.conectar_sgbd(o.servidor, o.administrador, o.clave_admin,
                           o.puerto) == 0) {
    std::printf("%s\n", sesion.mensaje.c_str());
    return 1;
  }
  const bool hecho = sembrar(sesion, o);
  sesion.desconectar_sgbd();
  if (!hecho) return 1;
  std::printf("%s|%s|********|%d|%s|||%s_hist||||\n", o.servidor.c_str(),
              o.usuario.c_str(), o.puerto, o.base.c_str(), o.base.c_str());
  return 0;
}
