#include "nomina/program/entrada.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "nomina/context/contexto.h"
#include "nomina/context/internal/forma_cgi.h"
#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "nomina/numbers/numeros.h"
#include "nomina/program/internal/entrada.h"
#include "nomina/program/servicio.h"
#include "nomina/text/cadenas.h"

namespace {

// The refusals of entrar, in the order of its steps. Those that end with
// " :: " are followed by the session's failure text.
constexpr const char* kSinParametros =
    "100: ERROR -> Se requieren parametros de entrada: cadena de conexion y "
    "cadena de proceso.";
constexpr const char* kSinIdentificador =
    "101: ERROR -> El programa no tiene identificador: falta "
    "NOMINA_PROGRAMA(\"nombre_del_programa\") en su codigo.";
constexpr const char* kSinConexion =
    "110: ERROR -> Se requiere cadena de conexion.";
constexpr const char* kSinProceso =
    "120: ERROR -> Se requiere cadena de proceso.";
constexpr const char* kConexionIncompleta =
    "111: ERROR -> La cadena de conexion no esta completa.";
constexpr const char* kProcesoIncompleto =
    "121: ERROR -> La cadena de proceso no esta completa.";
constexpr const char* kServidorNoAutorizado =
    "112: ERROR -> El servidor de base de datos no esta autorizado en esta "
    "instalacion: ";
constexpr const char* kSinListaServidores =
    "113: ERROR -> No es posible leer la lista de servidores de base de datos "
    "autorizados: ";
constexpr const char* kUsuarioVacio = "114: ERROR -> El usuario no es valido.";
constexpr const char* kPasswordVacio =
    "115: ERROR -> El password no es valido.";
constexpr const char* kFallaUsuario =
    "131: ERROR -> itp() :: Busca usuario en bd :: ";
constexpr const char* kUsuarioInexistente =
    "132: ERROR -> El identificador de usuario esta activo en el sgbd pero no "
    "existe o no tiene privilegios en la base de datos de la empresa.";
constexpr const char* kPasswordDiferente =
    "134: ERROR -> El password del usuario es correcto en el sgbd pero en la "
    "base de datos de la empresa ( sistema ) es diferente o no esta "
    "actualizado.";
constexpr const char* kSinSesion =
    "133: ERROR -> El usuario no tiene ninguna sesion abierta.";
constexpr const char* kFallaPrivilegios =
    "131: ERROR -> itp() :: Verifica sesion abierta :: ";
constexpr const char* kSinPrivilegios =
    "100: ERROR -> Privilegios insuficientes para acceder a este programa.";

constexpr int kPuertoPredeterminado = 3306;

// The installation's list of the database servers that programs may
// connect to, unless NOMINA_SERVIDORES names another file.
constexpr char kServidoresPredeterminado[] = "/etc/nomina/servidores";

// The number at the start of the text truncated toward zero; values beyond
// the range of int stop at its ends instead of overflowing, and a reading
// that is not a number (NaN, from hundreds of digits on both sides of the
// point) gives 0, as a text without a number does.
int entero(const std::string& texto) {
  const double valor = CL002_CADENAS::conver_num(texto);
  if (std::isnan(valor)) return 0;
  if (valor >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (valor <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(valor);
}

std::string variable(const char* nombre) {
  const char* valor = std::getenv(nombre);
  return valor == nullptr ? std::string() : std::string(valor);
}

// At least `n` occurrences of `separador` in the text.
bool tiene(const std::string& texto, const char* separador, int n) {
  return CL002_CADENAS::buscar_secuencia(separador, texto, 9999) >= n;
}

// The CGI form: the parameters are the '&'-terminated fields of the query
// string. Returns the refusal, or nullptr.
const char* leer_consulta() {
  nomina::detail::tomar_forma_cgi();  // messages go into a page from now on
  entorno.consulta = CL002_CADENAS::conver_char(variable("QUERY_STRING"), 1);
  entorno.metodo = variable("REQUEST_METHOD");
  entorno.ip_cliente = variable("REMOTE_ADDR");
  entorno.agente_usuario = variable("HTTP_USER_AGENT");

  // The query string holds no NUL byte (it comes from the environment), so
  // its '&'-terminated fields are exactly as many as its '&'.
  const std::vector<std::string> campos =
      CL002_CADENAS::campos_c(entorno.consulta, '&');
  std::string* destinos[] = {&parametros.cadena_conexion,
                             &parametros.cadena_proceso, &parametros.parametro3,
                             &parametros.parametro4, &parametros.parametro5};
  for (std::size_t k = 0; k < 5 && k < campos.size(); ++k)
    *destinos[k] = campos[k];
  if (campos.size() < 1) return kSinConexion;
  if (campos.size() < 2) return kSinProceso;
  return nullptr;
}

// The command line form: arguments 1 to 5, as given.
void leer_argumentos(int argc, char** argv) {
  t_apl = 1;
  std::string* destinos[] = {&parametros.cadena_conexion,
                             &parametros.cadena_proceso, &parametros.parametro3,
                             &parametros.parametro4, &parametros.parametro5};
  for (int k = 1; k <= 5 && k < argc; ++k) *destinos[k - 1] = argv[k];
}

void repartir_cadenas() {
  const std::vector<std::string> campos =
      CL002_CADENAS::campos_c(parametros.cadena_conexion, '|');
  auto campo = [&campos](std::size_t k) {
    return k <= campos.size() ? campos[k - 1] : std::string();
  };
  sgbd.servidor = campo(1);
  sgbd.usuario = campo(2);
  sgbd.password = campo(3);
  sgbd.puerto = entero(campo(4));
  if (sgbd.puerto == 0) sgbd.puerto = kPuertoPredeterminado;
  bd.nombre = campo(5);
  bd.dato6 = campo(6);
  bd.dato7 = campo(7);
  bd.historica = campo(8);
  bd.dato9 = campo(9);
  bd.dato10 = campo(10);
  bd.dato11 = campo(11);
  proceso.numero =
      entero(CL002_CADENAS::token_c(parametros.cadena_proceso, '|', 2));
}

std::string archivo_servidores() {
  // Not taken from the environment of a set-user-ID or set-group-ID process,
  // whose caller does not choose what it may reach.
  const char* ruta = secure_getenv("NOMINA_SERVIDORES");
  return ruta != nullptr && *ruta != '\0' ? ruta : kServidoresPredeterminado;
}

bool igual_sin_mayusculas(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// Whether a line of the list ("host [port]", the port 3306 when left out)
// names `servidor` on `puerto`. A line that is not of that shape names
// nothing.
bool nombra(const std::string& linea, const std::string& servidor, int puerto) {
  std::istringstream campos(linea.substr(0, linea.find('#')));
  std::string host, numero, resto;
  if (!(campos >> host)) return false;
  int suyo = kPuertoPredeterminado;
  if (campos >> numero) {
    if (campos >> resto || numero.size() > 5 ||
        numero.find_first_not_of("0123456789") != std::string::npos)
      return false;
    suyo = std::stoi(numero);
  }
  return suyo == puerto && igual_sin_mayusculas(host, servidor);
}

enum class Lista { kAutorizado, kNoAutorizado, kNoExiste, kIlegible };

Lista buscar_en_lista(const std::string& ruta) {
  std::FILE* f = std::fopen(ruta.c_str(), "re");
  if (f == nullptr)
    return errno == ENOENT ? Lista::kNoExiste : Lista::kIlegible;
  Lista resultado = Lista::kNoAutorizado;
  char* linea = nullptr;
  std::size_t capacidad = 0;
  for (ssize_t n; resultado == Lista::kNoAutorizado &&
                  (n = getline(&linea, &capacidad, f)) >= 0;) {
    if (nombra(std::string(linea, static_cast<std::size_t>(n)), sgbd.servidor,
               sgbd.puerto))
      resultado = Lista::kAutorizado;
  }
  std::free(linea);
  if (std::ferror(f)) resultado = Lista::kIlegible;
  std::fclose(f);
  return resultado;
}

// The server named in the connection string against the installation's
// list, before anything connects to it: in the CGI form the list must be
// there and name it; from the command line it is checked only when the
// installation has one. Returns the refusal, or the empty text.
std::string servidor_autorizado() {
  const std::string ruta = archivo_servidores();
  switch (buscar_en_lista(ruta)) {
    case Lista::kAutorizado:
      return std::string();
    case Lista::kNoAutorizado:
      return kServidorNoAutorizado + sgbd.servidor + ", puerto " +
             CL001_NUMEROS::conver_str(sgbd.puerto) + ".";
    case Lista::kNoExiste:
      if (t_apl == 1) return std::string();
      return kSinListaServidores + ruta;
    case Lista::kIlegible:
      break;
  }
  return kSinListaServidores + ruta;
}

// What a refused lookup of `tabla` means for the company's database, said
// after the session's own text: the server's "SELECT command denied" or
// "Incorrect database name" does not tell an operator that the company is
// wrong. The schema catalogue shows a user only what the user may reach, so
// a missing database and one out of reach read the same. Empty when the
// catalogue cannot be asked either.
std::string detalle_base(CL005_BD_MYSQL& sesion, const char* tabla) {
  const std::string base = "[ " + bd.nombre + " ]";
  if (bd.nombre.empty())
    return " :: La cadena de conexion no indica la base de datos de la "
           "empresa (campo 5).";
  if (sesion.existe(1, bd.nombre, "", "") == 0)
    return sesion.mensaje.empty()
               ? " :: La base de datos de la empresa " + base +
                     " no existe o el usuario no tiene acceso a ella."
               : std::string();
  if (sesion.existe(2, bd.nombre, tabla, "") == 0)
    return sesion.mensaje.empty()
               ? std::string(" :: La tabla ") + tabla +
                     " de la base de datos de la empresa " + base +
                     " no existe o el usuario no tiene acceso a ella."
               : std::string();
  return std::string(" :: El usuario no puede leer la tabla ") + tabla +
         " de la base de datos de la empresa " + base + ".";
}

// The refusal of a failed lookup of `tabla`: the message, the session's text
// and what it means for the company's database.
std::string falla_consulta(CL005_BD_MYSQL& sesion, const char* mensaje,
                           const char* tabla) {
  const std::string texto = mensaje + sesion.mensaje;  // before it changes
  return texto + detalle_base(sesion, tabla);
}

// The lookups of the user and of the user's privileges on an open session.
// Returns the refusal to write, or the empty text when the user may go on.
std::string validar_usuario(CL005_BD_MYSQL& sesion) {
  const std::string usuario = sesion.literal(sgbd.usuario);
  const int numero = proceso.numero;

  if (sesion.ejecutar_isql(1, "select * from " +
                                  sql_tabla(bd.nombre, "01_36_usuarios_r1") +
                                  " where ID_TIPO = " + sesion.literal("U") +
                                  " and ID_USUARIO = " + usuario) == 0)
    return falla_consulta(sesion, kFallaUsuario, "01_36_usuarios_r1");
  if (sesion.num_registros == 0) return kUsuarioInexistente;
  if (numero >= 100 && numero <= 199 &&
      sesion.valor_campo("PASSWORD", 1) != sgbd.password)
    return kPasswordDiferente;
  if (numero >= 200 && sesion.valor_campo("SESION", 1) == "0")
    return kSinSesion;

  if (sesion.ejecutar_isql(
          1, "select * from " + sql_tabla(bd.nombre, "01_36_usuarios_r2") +
                 " where ID_TIPO = " + sesion.literal("U") +
                 " and ID_USUARIO = " + usuario +
                 " and ID_PROGRAMA = " + sesion.literal(idprog)) == 0)
    return falla_consulta(sesion, kFallaPrivilegios, "01_36_usuarios_r2");
  if (sesion.num_registros == 0) return kSinPrivilegios;

  permisos.insertar = entero(sesion.valor_campo("INSERTAR", 1));
  permisos.actualizar = entero(sesion.valor_campo("ACTUALIZAR", 1));
  permisos.borrar = entero(sesion.valor_campo("BORRAR", 1));
  permisos.tipos_nom = sesion.valor_campo("TIPOSNOM", 1);
  permisos.areas = sesion.valor_campo("AREAS", 1);
  permisos.campos = sesion.valor_campo("CAMPOS", 1);
  permisos.procesos = sesion.valor_campo("PROCESOS", 1);
  return std::string();
}

int rechazar(const std::string& mensaje) {
  mensajes(mensaje);
  return 1;
}

}  // namespace

int nomina::detail::leer_entrada(int argc, char** argv, bool* validar) {
  *validar = false;
  if (argc < 2) return rechazar(kSinParametros);
  if (argc == 2) {
    if (const char* rechazo = leer_consulta()) return rechazar(rechazo);
  } else {
    leer_argumentos(argc, argv);
  }

  if (!tiene(parametros.cadena_conexion, "|", 11))
    return rechazar(kConexionIncompleta);
  if (!tiene(parametros.cadena_proceso, "|", 2))
    return rechazar(kProcesoIncompleto);
  repartir_cadenas();
  const std::string rechazo = servidor_autorizado();
  if (!rechazo.empty()) return rechazar(rechazo);

  const int numero = proceso.numero;
  if (numero >= 1 && numero <= 99) return 0;
  if (sgbd.usuario.empty()) return rechazar(kUsuarioVacio);
  if (numero >= 100 && numero <= 199 && sgbd.password.empty())
    return rechazar(kPasswordVacio);
  *validar = true;
  return 0;
}

int entrar(int argc, char** argv) {
  // A program that never named itself could not be granted nor audited.
  if (idprog.empty()) return rechazar(kSinIdentificador);
  bool validar = false;
  if (nomina::detail::leer_entrada(argc, argv, &validar) != 0) return 1;
  if (!validar) return 0;

  CL005_BD_MYSQL sesion;
  if (!abrir_sesion(sesion, 130, "itp()", "Establece conexion con sgbd"))
    return 1;
  const std::string rechazo = validar_usuario(sesion);
  sesion.desconectar_sgbd();
  if (!rechazo.empty()) return rechazar(rechazo);
  return 0;
}
