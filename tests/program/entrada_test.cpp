// entrar against the test database server: every refusal of its table, the
// two ways the parameters arrive, and the checks by process number. Each call
// runs in a child process, so the records and the message counter start
// empty and the exact bytes written can be compared; the child dumps the
// records to standard error for the checks below.
#include "nomina/program/entrada.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "nomina/context/contexto.h"
#include "nomina/database/sql.h"
#include "nomina/database/tablas.h"
#include "nomina/text/cadenas.h"
#include "support/hijo.h"
#include "support/servidor_prueba.h"
#include "support/temporal.h"

namespace {

const char kBase[] = "t6_entrada";
const char kCabecera[] = "Content-type: text/html\n\n";
// In the CGI form (one argument) the header is followed by the start of an
// HTML5 document.
const char kDocumento[] =
    "<!DOCTYPE html>\n<html lang=\"es\">\n<head><meta charset=\"utf-8\">"
    "<title>tarelk_07</title></head>\n<body>\n";

// What a refusal writes: in the CGI form the header and the document's
// start, then the line; from the command line the line alone.
std::string salida_de(bool cgi, const std::string& mensaje) {
  return (cgi ? std::string(kCabecera) + kDocumento : std::string()) + mensaje +
         "\n";
}

// Server users of these tests: name, server password, and their rows in the
// company tables (r1 PASSWORD and SESION; whether a privilege row for this
// program exists). Users without an r1 password have no r1 row.
struct Usuario {
  std::string nombre;
  std::string clave;
  const char* password_r1;  // nullptr: no row in 01_36_usuarios_r1
  int sesion;
  bool privilegios;
  bool solo_r1;  // may read 01_36_usuarios_r1 and nothing else
};

const std::vector<Usuario>& usuarios() {
  static const std::vector<Usuario> lista = {
      {"t6_ana", "Clave1", "Clave1", 1, true, false},
      {"t6_caso", "clave", "CLAVE", 0, true, false},  // r1 differs in case only
      {"t6_sinfila", "clave", nullptr, 0, false, false},
      {"t6_sinpriv", "clave", "clave", 1, false, false},
      {"t6_solo_r1", "clave", "clave", 1, true, true},
      {"t6_vacio", "", "", 1, true, false},
      {"t6_o'b\\x", "clave", "clave", 1, true, false},
      {"t6_x' OR '1'='1", "clave", nullptr, 0, false, false},
  };
  return lista;
}

// Seeds the company tables and the server users. Idempotent, so that the
// test processes that CTest runs side by side may all call it.
std::string sembrar() {
  std::string s =
      "create database if not exists " + sql_identificador(kBase) + ";" +
      si_no_existe(CL005_TABLAS::tb_generales(kBase, "01_36_usuarios_r1")) +
      ";" +
      si_no_existe(CL005_TABLAS::tb_generales(kBase, "01_36_usuarios_r2")) +
      ";";
  const std::string r1 = sql_tabla(kBase, "01_36_usuarios_r1");
  const std::string r2 = sql_tabla(kBase, "01_36_usuarios_r2");
  for (const Usuario& u : usuarios()) {
    const std::string cuenta = sql_literal(u.nombre) + "@'%'";
    s += "create user if not exists " + cuenta + " identified by " +
         sql_literal(u.clave) + ";";
    if (u.solo_r1)
      s += "grant select on " + r1 + " to " + cuenta + ";";
    else
      s += "grant select on " + sql_identificador(kBase) + ".* to " + cuenta +
           ";";
    if (u.password_r1 != nullptr)
      s += "insert ignore into " + r1 +
           " (ID_TIPO, ID_USUARIO, PASSWORD, NOMBRE, SESION) " +
           "values ('U', " + sql_literal(u.nombre) + ", " +
           sql_literal(u.password_r1) + ", 'Usuario de prueba', " +
           std::to_string(u.sesion) + ");";
    // A row for another program never grants this one.
    s += "insert ignore into " + r2 + " values ('U', " + sql_literal(u.nombre) +
         ", 'otro_programa', 1, 1, 1, '', '', '', '');";
    if (u.privilegios)
      s += "insert ignore into " + r2 + " values ('U', " +
           sql_literal(u.nombre) +
           ", 'tarelk_07', 1, 0, 1, 'Q01,Q02', 'AREA1', 'CAMPO1', 'PROC1');";
  }
  return ejecutar_admin(s);
}

// The installation's list of servers for these tests: the test server and
// the hosts that the cases without a database name.
const char kSinLista[] = "/nonexistent/nomina/servidores";

class Entrar : public ::testing::Test {
 public:
  static const std::string& lista() { return lista_; }

 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(servidor_prueba(&servidor_));
    ASSERT_EQ(sembrar(), "");
    dir_ = new DirectorioTemporal;
    lista_ = dir_->ruta() + "/servidores";
    ASSERT_TRUE(escribir_archivo(lista_, servidor_.host + " " +
                                             std::to_string(servidor_.puerto) +
                                             "\nsrv\nsrv 3310\n"));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // A connection string of 11 fields for the test server.
  static std::string conexion(const std::string& usuario,
                              const std::string& clave,
                              const std::string& base = kBase) {
    return servidor_.host + "|" + usuario + "|" + clave + "|" +
           std::to_string(servidor_.puerto) + "|" + base +
           "|d6|d7|t6_historica|d9|d10|d11|";
  }

  static ServidorPrueba servidor_;
  static DirectorioTemporal* dir_;
  static std::string lista_;
};

ServidorPrueba Entrar::servidor_;
DirectorioTemporal* Entrar::dir_ = nullptr;
std::string Entrar::lista_;

struct Llamada {
  int resultado = -1;
  std::string salida;                         // what entrar wrote to stdout
  std::map<std::string, std::string> campos;  // the records afterwards
};

// Runs entrar(argv) in a child; `consulta` is QUERY_STRING (nullptr: unset).
// The CGI variables other than QUERY_STRING are set whenever it is.
// NOMINA_SERVIDORES is `servidores`; by default the tests' list in the CGI
// form and a file that does not exist from the command line.
Llamada llamar(const std::vector<std::string>& argumentos,
               const char* consulta = nullptr,
               const std::string& servidores = std::string()) {
  Hijo h = en_hijo([&] {
    const std::string lista = !servidores.empty()      ? servidores
                              : argumentos.size() == 2 ? Entrar::lista()
                                                       : std::string(kSinLista);
    setenv("NOMINA_SERVIDORES", lista.c_str(), 1);
    unsetenv("QUERY_STRING");
    if (consulta != nullptr) {
      setenv("QUERY_STRING", consulta, 1);
      setenv("REQUEST_METHOD", "GET", 1);
      setenv("REMOTE_ADDR", "192.0.2.7", 1);
      setenv("HTTP_USER_AGENT", "Navegador/1.0", 1);
    }
    std::vector<char*> argv;
    for (const std::string& a : argumentos)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int r = entrar(static_cast<int>(argumentos.size()), argv.data());
    std::ostringstream o;
    o << "resultado=" << r << "\nt_apl=" << t_apl
      << "\nconsulta=" << entorno.consulta << "\nmetodo=" << entorno.metodo
      << "\nip_cliente=" << entorno.ip_cliente
      << "\nagente_usuario=" << entorno.agente_usuario
      << "\ncadena_conexion=" << parametros.cadena_conexion
      << "\ncadena_proceso=" << parametros.cadena_proceso
      << "\nparametro3=" << parametros.parametro3
      << "\nparametro4=" << parametros.parametro4
      << "\nparametro5=" << parametros.parametro5
      << "\nservidor=" << sgbd.servidor << "\nusuario=" << sgbd.usuario
      << "\npassword=" << sgbd.password << "\npuerto=" << sgbd.puerto
      << "\nnombre=" << bd.nombre << "\ndato6=" << bd.dato6
      << "\ndato7=" << bd.dato7 << "\nhistorica=" << bd.historica
      << "\ndato9=" << bd.dato9 << "\ndato10=" << bd.dato10
      << "\ndato11=" << bd.dato11 << "\nnumero=" << proceso.numero
      << "\ninsertar=" << permisos.insertar
      << "\nactualizar=" << permisos.actualizar
      << "\nborrar=" << permisos.borrar << "\ntipos_nom=" << permisos.tipos_nom
      << "\nareas=" << permisos.areas << "\ncampos=" << permisos.campos
      << "\nprocesos=" << permisos.procesos << "\n";
    std::fputs(o.str().c_str(), stderr);
    return 0;
  });
  Llamada l;
  l.salida = h.salida;
  std::istringstream lineas(h.errores);
  for (std::string linea; std::getline(lineas, linea);) {
    const auto igual = linea.find('=');
    if (igual != std::string::npos)
      l.campos[linea.substr(0, igual)] = linea.substr(igual + 1);
  }
  l.resultado = std::atoi(l.campos["resultado"].c_str());
  return l;
}

using Campos = std::vector<std::pair<std::string, std::string>>;

const Campos kPermisosVacios = {{"insertar", "0"},
                                {"actualizar", "0"},
                                {"borrar", "0"},
                                {"tipos_nom", ""},
                                {"procesos", ""}};
const Campos kPermisosAna = {{"insertar", "1"},    {"actualizar", "0"},
                             {"borrar", "1"},      {"tipos_nom", "Q01,Q02"},
                             {"areas", "AREA1"},   {"campos", "CAMPO1"},
                             {"procesos", "PROC1"}};

void comprobar_campos(const Llamada& l, const Campos& esperados) {
  for (const auto& [campo, valor] : esperados) {
    auto it = l.campos.find(campo);
    ASSERT_NE(it, l.campos.end()) << campo;
    EXPECT_EQ(it->second, valor) << campo;
  }
}

// How the parameters are read: no database is involved (process number 50
// needs no check, and the refusals come first).
TEST_F(Entrar, LeeLosParametros) {
  const std::string c11 = "srv|usu|cla||base|d6|d7|hist|d9|d10|d11|";
  const std::string sin_fin = c11 + "&|50|";
  const std::string dos = c11 + "&|50|&despues";
  struct Caso {
    const char* nombre;
    std::vector<std::string> argv;
    const char* consulta;
    int resultado;
    std::string mensaje;  // the one line written, "" for none
    Campos campos;
  };
  const std::vector<Caso> casos = {
      {"sin parametros",
       {"prog"},
       nullptr,
       1,
       "100: ERROR -> Se requieren parametros de entrada: cadena de conexion y "
       "cadena de proceso.",
       {{"t_apl", "2"}, {"cadena_conexion", ""}, {"puerto", "0"}}},
      // The CGI form writes its messages HTML-escaped ("->" as "-&gt;").
      {"un argumento sin QUERY_STRING",
       {"prog", "x"},
       nullptr,
       1,
       "110: ERROR -&gt; Se requiere cadena de conexion.",
       {{"consulta", ""}, {"t_apl", "2"}}},
      {"cgi sin &",
       {"prog", "x"},
       "a|b%20c|",
       1,
       "110: ERROR -&gt; Se requiere cadena de conexion.",
       {{"consulta", "a|b c|"},
        {"metodo", "GET"},
        {"ip_cliente", "192.0.2.7"},
        {"agente_usuario", "Navegador/1.0"}}},
      {"cgi con un &",
       {"prog", "x"},
       " srv|u| &",
       1,
       "120: ERROR -&gt; Se requiere cadena de proceso.",
       {{"cadena_conexion", "srv|u|"}, {"cadena_proceso", ""}}},
      {"cgi: parametro 2 sin su &",
       {"prog", "x"},
       sin_fin.c_str(),
       1,
       "120: ERROR -&gt; Se requiere cadena de proceso.",
       {{"cadena_conexion", c11}}},
      {"cgi con dos &",
       {"prog", "x"},
       dos.c_str(),
       0,
       "",
       {{"cadena_proceso", "|50|"},
        {"parametro3", ""},
        {"numero", "50"},
        {"t_apl", "2"},
        {"servidor", "srv"},
        {"puerto", "3306"},
        {"historica", "hist"},
        {"dato11", "d11"}}},
      // Decoding comes before splitting: %C3%B1 and %20 are decoded, an
      // escaped ampersand stays escaped inside its parameter.
      {"cgi con cinco & y uno de mas",
       {"prog", "x"},
       "srv|pe%C3%B1a|cla|3310|base|||hist||||&x|50|&Q%2601&ref%20uno&"
       "3|01/01/2024|&sexto&",
       0,
       "",
       {{"usuario",
         "pe\xC3\xB1"
         "a"},
        {"puerto", "3310"},
        {"parametro3", "Q%2601"},
        {"parametro4", "ref uno"},
        {"parametro5", "3|01/01/2024|"},
        {"dato6", ""}}},
      {"diez barras",
       {"prog", "srv|u|p|1|b|6|7|8|9|10", "|50|"},
       nullptr,
       1,
       "111: ERROR -> La cadena de conexion no esta completa.",
       {{"cadena_conexion", "srv|u|p|1|b|6|7|8|9|10"},
        {"t_apl", "1"},
        {"servidor", ""}}},
      {"cadena de proceso con una barra",
       {"prog", c11, "50|", "p3"},
       nullptr,
       1,
       "121: ERROR -> La cadena de proceso no esta completa.",
       {{"cadena_proceso", "50|"},
        {"parametro3", "p3"},
        {"servidor", ""},
        {"numero", "0"}}},
      {"texto tras la barra 11",
       {"prog", "s|u|p|3307|b|6|7|8|9|10|11|basura|x", "|50|"},
       nullptr,
       0,
       "",
       {{"puerto", "3307"}, {"dato11", "11"}}},
      {"puerto 0",
       {"prog", "s|u|p|0|b|6|7|8|9|10|11|", "|50|"},
       nullptr,
       0,
       "",
       {{"puerto", "3306"}}},
      {"puerto no numerico",
       {"prog", "s|u|p|abc|b|6|7|8|9|10|11|", "|50|"},
       nullptr,
       0,
       "",
       {{"puerto", "3306"}}},
      {"puerto enorme",
       {"prog", "s|u|p|99999999999|b|6|7|8|9|10|11|", "|50|"},
       nullptr,
       0,
       "",
       {{"puerto", "2147483647"}}},
      // So many digits on both sides of the point that the reading is not a
      // number at all: taken as 0, never cast to int as it stands.
      {"puerto sin valor numerico",
       {"prog",
        "s|u|p|" + std::string(400, '9') + "." + std::string(400, '9') +
            "|b|6|7|8|9|10|11|",
        "|50|"},
       nullptr,
       0,
       "",
       {{"puerto", "3306"}}},
      {"proceso sin valor numerico",
       {"prog", "s||||b|6|7|8|9|10|11|",
        "|" + std::string(400, '9') + "." + std::string(400, '9') + "|"},
       nullptr,
       1,
       "114: ERROR -> El usuario no es valido.",
       {{"numero", "0"}}},
      {"seis argumentos",
       {"prog", c11, "|50|", "a3", "a4", "a5", "a6"},
       nullptr,
       0,
       "",
       {{"t_apl", "1"},
        {"parametro3", "a3"},
        {"parametro5", "a5"},
        {"consulta", ""}}},
      // 1 to 99 need no check at all, not even a user name.
      {"proceso 50 sin usuario",
       {"prog", "s||||b|6|7|8|9|10|11|", "|50|"},
       nullptr,
       0,
       "",
       kPermisosVacios},
      {"proceso 99 sin usuario",
       {"prog", "s||||b|6|7|8|9|10|11|", "x|99.9|"},
       nullptr,
       0,
       "",
       {{"numero", "99"}}},
      {"proceso 0 sin usuario",
       {"prog", "s||||b|6|7|8|9|10|11|", "|0|"},
       nullptr,
       1,
       "114: ERROR -> El usuario no es valido.",
       kPermisosVacios},
      {"proceso no numerico sin usuario",
       {"prog", "s||||b|6|7|8|9|10|11|", "|abc|"},
       nullptr,
       1,
       "114: ERROR -> El usuario no es valido.",
       {{"numero", "0"}}},
      {"proceso 150 sin usuario",
       {"prog", "s||p||b|6|7|8|9|10|11|", "|150|"},
       nullptr,
       1,
       "114: ERROR -> El usuario no es valido.",
       {}},
      // Refused before any connection: port 1 on loopback has no server.
      {"proceso 150 sin password",
       {"prog", "127.0.0.1|u||1|b|6|7|8|9|10|11|", "|150|"},
       nullptr,
       1,
       "115: ERROR -> El password no es valido.",
       {{"password", ""}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Llamada l = llamar(c.argv, c.consulta);
    EXPECT_EQ(l.resultado, c.resultado);
    EXPECT_EQ(l.salida, c.mensaje.empty()
                            ? ""
                            : salida_de(c.argv.size() == 2, c.mensaje));
    comprobar_campos(l, c.campos);
  }
}

// The server named in the connection string against the installation's
// list, before anything else: process number 50 asks for no other check, so
// a case that passes the list is accepted.
TEST_F(Entrar, SoloServidoresDeLaLista) {
  const std::string lista = dir_->ruta() + "/lista_casos";
  ASSERT_TRUE(escribir_archivo(lista,
                               "# Servidores de la nomina\n"
                               "srv   # el puerto 3306\n"
                               "\tServidor.Interno 3310\r\n"
                               "grande 99999\n"
                               "malo x\n"
                               "tres campos 3306 mas\n"));
  const std::string directorio = dir_->ruta();
  auto cadena = [](const std::string& servidor, const std::string& puerto) {
    return servidor + "|u|p|" + puerto + "|b|6|7|8|9|10|11|";
  };
  auto no_autorizado = [](const std::string& servidor, int puerto) {
    return "112: ERROR -> El servidor de base de datos no esta autorizado en "
           "esta instalacion: " +
           servidor + ", puerto " + std::to_string(puerto) + ".";
  };
  struct Caso {
    const char* nombre;
    bool cgi;
    std::string servidor, puerto, proceso;
    std::string lista;    // NOMINA_SERVIDORES
    std::string mensaje;  // "" when accepted
  };
  const std::vector<Caso> casos = {
      {"listed, port left out", true, "srv", "", "|50|", lista, ""},
      {"listed, other case", true, "SRV", "3306", "|50|", lista, ""},
      {"listed with its port", true, "servidor.interno", "3310", "|50|", lista,
       ""},
      {"listed host, other port", true, "srv", "3307", "|50|", lista,
       no_autorizado("srv", 3307)},
      {"listed host, port left out", true, "servidor.interno", "", "|50|",
       lista, no_autorizado("servidor.interno", 3306)},
      {"a longer name", true, "srv.otro.example", "", "|50|", lista,
       no_autorizado("srv.otro.example", 3306)},
      {"part of a name", true, "sr", "", "|50|", lista,
       no_autorizado("sr", 3306)},
      {"no host", true, "", "", "|50|", lista, no_autorizado("", 3306)},
      {"lines that name nothing", true, "malo", "", "|50|", lista,
       no_autorizado("malo", 3306)},
      {"before the user's checks", true, "otro", "", "|150|", lista,
       no_autorizado("otro", 3306)},
      {"no list", true, "srv", "", "|50|", kSinLista,
       "113: ERROR -> No es posible leer la lista de servidores de base de "
       "datos autorizados: " +
           std::string(kSinLista)},
      {"a directory for a list", true, "srv", "", "|50|", directorio,
       "113: ERROR -> No es posible leer la lista de servidores de base de "
       "datos autorizados: " +
           directorio},
      {"command line, no list", false, "otro", "", "|50|", kSinLista, ""},
      {"command line, listed", false, "srv", "", "|50|", lista, ""},
      {"command line, not listed", false, "otro", "", "|50|", lista,
       no_autorizado("otro", 3306)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string conexion = cadena(c.servidor, c.puerto);
    const std::string consulta = conexion + "&" + c.proceso + "&";
    const Llamada l =
        c.cgi ? llamar({"prog", "x"}, consulta.c_str(), c.lista)
              : llamar({"prog", conexion, c.proceso}, nullptr, c.lista);
    EXPECT_EQ(l.resultado, c.mensaje.empty() ? 0 : 1);
    std::string mensaje = c.mensaje;
    if (c.cgi) mensaje = CL002_CADENAS::reemplazar(mensaje, "->", "-&gt;");
    EXPECT_EQ(l.salida, c.mensaje.empty() ? "" : salida_de(c.cgi, mensaje));
  }
}

// The checks against the server, with real users and passwords.
TEST_F(Entrar, ValidaUsuarioYPrivilegios) {
  struct Caso {
    const char* nombre;
    std::string usuario;
    std::string clave;
    std::string proceso;
    int resultado;
    std::string mensaje;
    Campos campos;
    std::string base = kBase;
  };
  const std::vector<Caso> casos = {
      {"150 aceptado", "t6_ana", "Clave1", "|150|", 0, "", kPermisosAna},
      {"250 con sesion", "t6_ana", "Clave1", "|250|", 0, "", kPermisosAna},
      {"150 PASSWORD distinto solo en mayusculas", "t6_caso", "clave", "|150|",
       1,
       "134: ERROR -> El password del usuario es correcto en el sgbd pero en "
       "la base de datos "
       "de la empresa ( sistema ) es diferente o no esta actualizado.",
       kPermisosVacios},
      {"0 no compara PASSWORD ni SESION",
       "t6_caso",
       "clave",
       "|0|",
       0,
       "",
       {{"insertar", "1"}, {"procesos", "PROC1"}}},
      {"negativo", "t6_caso", "clave", "|-5|", 0, "", {{"numero", "-5"}}},
      {"no numerico como 0",
       "t6_caso",
       "clave",
       "|abc|",
       0,
       "",
       {{"numero", "0"}}},
      {"250 sin sesion", "t6_caso", "clave", "|250|", 1,
       "133: ERROR -> El usuario no tiene ninguna sesion abierta.",
       kPermisosVacios},
      {"250 con password vacio lo decide el servidor",
       "t6_vacio",
       "",
       "|250|",
       0,
       "",
       {{"insertar", "1"}}},
      {"sin fila de usuario",
       "t6_sinfila",
       "clave",
       "|150|",
       1,
       "132: ERROR -> El identificador de usuario esta activo en el sgbd pero "
       "no existe o no tiene privilegios en la base de datos de la empresa.",
       {}},
      {"sin privilegios para el programa", "t6_sinpriv", "clave", "|-1|", 1,
       "100: ERROR -> Privilegios insuficientes para acceder a este programa.",
       kPermisosVacios},
      {"comillas y barra invertida literales", "t6_o'b\\x", "clave", "|150|", 0,
       "", kPermisosAna},
      {"un usuario que parece SQL no encuentra filas ajenas",
       "t6_x' OR '1'='1",
       "clave",
       "|0|",
       1,
       "132: ERROR -> El identificador de usuario esta activo en el sgbd pero "
       "no existe o no tiene privilegios en la base de datos de la empresa.",
       {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Llamada l =
        llamar({"prog", conexion(c.usuario, c.clave, c.base), c.proceso});
    EXPECT_EQ(l.resultado, c.resultado);
    EXPECT_EQ(l.salida, c.mensaje.empty() ? "" : salida_de(false, c.mensaje));
    comprobar_campos(l, c.campos);
  }
}

// Refusals that carry the session's own failure text. A lookup that the
// server refused also says, last, what that means for the company's
// database: missing or out of the user's reach, or the table unreadable.
TEST_F(Entrar, FallasDeLaSesion) {
  struct Caso {
    const char* nombre;
    std::string usuario;
    std::string clave;
    std::string base;
    std::string prefijo;
    std::string contiene;
    bool cgi = false;  // the strings come in QUERY_STRING, percent-escaped
    std::string detalle = "";  // the end of the line, after " :: "
  };
  const std::vector<Caso> casos = {
      {"password rechazado por el servidor", "t6_ana", "Secreta-No-Mostrar",
       kBase,
       "130: ERROR -> itp() :: Establece conexion con sgbd :: No es posible "
       "conectar al SGBD",
       "Usuario: t6_ana, Password: ********, Puerto: "},
      {"base de la empresa inexistente", "t6_ana", "Clave1", "t6_noexiste",
       "131: ERROR -> itp() :: Busca usuario en bd :: "
       "No es posible ejecutar la instruccion: [ select * from `t6_noexiste`.`01_36_usuarios_r1`",
       "   >>   Mensaje del SGBD: ", false,
       "La base de datos de la empresa [ t6_noexiste ] no existe o el usuario "
       "no tiene acceso a ella."},
      {"sin base de la empresa", "t6_ana", "Clave1", "",
       "131: ERROR -> itp() :: Busca usuario en bd :: "
       "No es posible ejecutar la instruccion: [ select * from ``.`01_36_usuarios_r1`",
       "   >>   Mensaje del SGBD: ", false,
       "La cadena de conexion no indica la base de datos de la empresa "
       "(campo 5)."},
      {"sin acceso a la tabla de privilegios", "t6_solo_r1", "clave", kBase,
       "131: ERROR -> itp() :: Verifica sesion abierta :: No es posible "
       "ejecutar la "
       "instruccion: [ select * from `t6_entrada`.`01_36_usuarios_r2`",
       "ID_PROGRAMA = 'tarelk_07'", false,
       "La tabla 01_36_usuarios_r2 de la base de datos de la empresa [ "
       "t6_entrada ] no existe o el usuario no tiene acceso a ella."},
      // In the CGI form request text echoed in the line is HTML-escaped: a
      // user name refused before any login, a database name in the echoed
      // SELECT and in the explanation.
      {"cgi: usuario con marcado", "<img src=x onerror=alert(1)>",
       "Secreta-No-Mostrar", kBase,
       "130: ERROR -&gt; itp() :: Establece conexion con sgbd :: No es "
       "posible conectar al SGBD con la cadena de conexion -&gt; ",
       "Usuario: &lt;img src=x onerror=alert(1)&gt;, Password: ********", true},
      {"cgi: base con marcado", "t6_ana", "Clave1", "t6_<b>'",
       "131: ERROR -&gt; itp() :: Busca usuario en bd :: No es posible "
       "ejecutar la instruccion: [ select * from "
       "`t6_&lt;b&gt;&#39;`.`01_36_usuarios_r1` where ID_TIPO = &#39;U&#39;",
       "   &gt;&gt;   Mensaje del SGBD: ", true,
       "La base de datos de la empresa [ t6_&lt;b&gt;&#39; ] no existe o el "
       "usuario no tiene acceso a ella."},
  };
  // As a browser sends them: the characters that mode 1 decodes.
  auto escapar = [](const std::string& texto) {
    std::string salida;
    for (char ch : texto) {
      if (ch == '<')
        salida += "%3C";
      else if (ch == '>')
        salida += "%3E";
      else if (ch == '\'')
        salida += "%27";
      else if (ch == ' ')
        salida += "%20";
      else
        salida += ch;
    }
    return salida;
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string cadena = conexion(c.usuario, c.clave, c.base);
    const std::string consulta = escapar(cadena) + "&|150|&";
    const Llamada l = c.cgi ? llamar({"prog", "x"}, consulta.c_str())
                            : llamar({"prog", cadena, "|150|"});
    EXPECT_EQ(l.resultado, 1);
    const std::string inicio =
        c.cgi ? std::string(kCabecera) + kDocumento : std::string();
    ASSERT_EQ(l.salida.rfind(inicio + c.prefijo, 0), 0u) << l.salida;
    EXPECT_NE(l.salida.find(c.contiene), std::string::npos) << l.salida;
    EXPECT_EQ(l.salida.find(c.clave), std::string::npos)
        << "the password was shown";
    EXPECT_EQ(l.salida.back(), '\n');
    EXPECT_EQ(l.salida.find('\n', inicio.size()), l.salida.size() - 1)
        << "one line";
    if (!c.detalle.empty()) {
      EXPECT_THAT(l.salida, ::testing::EndsWith(" :: " + c.detalle + "\n"));
    }
    comprobar_campos(l, kPermisosVacios);
  }
}

}  // namespace
