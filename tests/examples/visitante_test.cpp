// What a visitor of the CGI pages can make them do, through the real web
// server (lighttpd) and real MariaDB servers: the installation's (the test
// server), named in the installation's list of servers, and, for the first
// test, one of the visitor's own, started here, whose company settings hold
// a mail agent template of his.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "support/hijo.h"
#include "support/lighttpd.h"
#include "support/red.h"
#include "support/servidor_prueba.h"
#include "support/sumidero.h"
#include "support/temporal.h"

namespace {

// The demo company (empresa_demo) and its user, one of each per test
// process, since CTest runs the tests of this suite side by side. The
// visitor's server holds a company of the same names.
const std::string kSufijo = std::to_string(getpid());
const std::string kDemo = "t21_qelvar_web" + kSufijo;
const std::string kAjustes = "t21_zd_web" + kSufijo;
const std::string kUsuario = "t21_web" + kSufijo;
const char kClave[] = "Clave 21";

std::string documento(const char* programa) {
  return std::string(
             "<!DOCTYPE html>\n<html lang=\"es\">\n<head><meta "
             "charset=\"utf-8\"><title>") +
         programa + "</title></head>\n<body>\n";
}

// Makes the demo company on the server at `puerto`, its mail going to the
// sink at `correo`, its temporary directory `temporales`.
Hijo empresa_demo(int puerto, const std::string& admin,
                  const std::string& clave_admin, const std::string& correo,
                  const std::string& temporales) {
  return ejecutar({NOMINA_EMPRESA_DEMO, "127.0.0.1", std::to_string(puerto),
                   admin, "--base", kDemo, "--usuario", kUsuario, "--empleados",
                   "12", "--correo-puerto", correo, "--temporales", temporales},
                  {"NOMINA_DEMO_ADMIN_CLAVE=" + clave_admin,
                   std::string("NOMINA_DEMO_CLAVE=") + kClave});
}

// A MariaDB server of the visitor's on 127.0.0.1, started by the test with
// the project's script and stopped when the object goes.
class ServidorDelVisitante {
 public:
  ServidorDelVisitante() : puerto_(puerto_libre()) {
    dir_ = "/tmp/nomina_visitante_" + std::to_string(puerto_);
    const Hijo h = ejecutar({NOMINA_SERVIDOR_BD, "iniciar", dir_}, entorno());
    activo_ = puerto_ != 0 && h.estado == 0;
    errores_ = h.errores;
  }
  ~ServidorDelVisitante() {
    ejecutar({NOMINA_SERVIDOR_BD, "detener", dir_}, entorno());
  }
  ServidorDelVisitante(const ServidorDelVisitante&) = delete;
  ServidorDelVisitante& operator=(const ServidorDelVisitante&) = delete;

  bool activo() const { return activo_; }
  const std::string& errores() const { return errores_; }
  int puerto() const { return puerto_; }
  static std::string admin() { return "visitante"; }
  static std::string clave() { return "Clave-del-visitante-21"; }

  // Runs one statement as its administrator: "" or the failure.
  std::string ejecutar_sql(const std::string& sentencia) const {
    CL005_BD_MYSQL s;
    if (s.conectar_sgbd("127.0.0.1", admin(), clave(), puerto_) == 0)
      return s.mensaje;
    const bool hecho = s.ejecutar_isql(3, sentencia) == 1;
    const std::string mensaje = s.mensaje;
    s.desconectar_sgbd();
    return hecho ? "" : mensaje;
  }

  // The server's count of connections made to it, this one included.
  long conexiones() const {
    CL005_BD_MYSQL s;
    if (s.conectar_sgbd("127.0.0.1", admin(), clave(), puerto_) == 0) return -1;
    long n = -1;
    if (s.ejecutar_isql(1, "show global status like 'Connections'") == 1)
      n = std::stol(s.valor_campo("Value", 1));
    s.desconectar_sgbd();
    return n;
  }

 private:
  std::vector<std::string> entorno() const {
    return {"NOMINA_TEST_DB_HOST=127.0.0.1",
            "NOMINA_TEST_DB_PORT=" + std::to_string(puerto_),
            "NOMINA_TEST_DB_USER=" + admin(),
            "NOMINA_TEST_DB_PASSWORD=" + clave()};
  }

  int puerto_;
  std::string dir_;
  bool activo_ = false;
  std::string errores_;
};

class Visitante : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(servidor_prueba(&bd_));
    dir_ = new DirectorioTemporal;
    sumidero_ = new Sumidero;
    ASSERT_TRUE(sumidero_->activo());
    const Hijo demo = empresa_demo(bd_.puerto, bd_.usuario, bd_.password,
                                   sumidero_->puerto(), dir_->ruta() + "/");
    ASSERT_EQ(demo.estado, 0) << demo.salida;
    // The installation names its own server, and no other.
    const std::string servidores = dir_->ruta() + "/servidores";
    ASSERT_TRUE(escribir_archivo(servidores,
                                 "# Servidores de la instalacion\n127.0.0.1 " +
                                     std::to_string(bd_.puerto) + "\n"));
    web_ = new Lighttpd(dir_->ruta(),
                        {{"recibos.nom", NOMINA_RECIBOS},
                         {"lista.nom", NOMINA_LISTA_EMPLEADOS}},
                        {{"NOMINA_SERVIDORES", servidores}});
    ASSERT_TRUE(web_->activo()) << web_->registro();
  }

  static void TearDownTestSuite() {
    delete web_;
    web_ = nullptr;
    for (const std::string& b : {kDemo, kAjustes, kDemo + "_hist"})
      ejecutar_admin("drop database if exists " + b);
    ejecutar_admin("drop user if exists '" + kUsuario + "'@'%'");
    delete sumidero_;
    sumidero_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }

  // The connection string of the demo user on the server at `puerto`.
  static std::string conexion(int puerto) {
    return "127.0.0.1|" + kUsuario + "|" + kClave + "|" +
           std::to_string(puerto) + "|" + kDemo + "|||" + kDemo + "_hist||||";
  }

  static ServidorPrueba bd_;
  static DirectorioTemporal* dir_;
  static Sumidero* sumidero_;
  static Lighttpd* web_;
};

ServidorPrueba Visitante::bd_;
DirectorioTemporal* Visitante::dir_ = nullptr;
Sumidero* Visitante::sumidero_ = nullptr;
Lighttpd* Visitante::web_ = nullptr;

// The visitor names his own server in the query string. Its settings hold
// his template, which the pages would run when they mail the end-of-run
// notice (even with mailing off). The pages refuse it before connecting:
// the server counts no connection from them, and no command runs; also
// with a process number that skips the user's checks.
TEST_F(Visitante, SuServidorSeRechazaSinConectarse) {
  ServidorDelVisitante suyo;
  ASSERT_TRUE(suyo.activo()) << suyo.errores();
  const std::string ejecutado = dir_->ruta() + "/ejecutado";
  const Hijo demo =
      empresa_demo(suyo.puerto(), suyo.admin(), suyo.clave(),
                   sumidero_->puerto(), dir_->ruta() + "/visitante/");
  ASSERT_EQ(demo.estado, 0) << demo.salida;
  ASSERT_EQ(suyo.ejecutar_sql(
                "update " + sql_tabla(kAjustes, "01_11_id_empresa") +
                " set CORREO_AGENTE = " + sql_literal("touch " + ejecutado)),
            "");
  const struct {
    const char* pagina;
    const char* programa;
    const char* proceso;
    const char* resto;
  } casos[] = {
      {"recibos.nom", "recibos_nomina", "|150|", "2024Q0101&1||0|&"},
      {"recibos.nom", "recibos_nomina", "|50|", "2024Q0101&1||0|&"},
      {"lista.nom", "lista_empleados", "|150|", "Q01&2024Q0101&&"},
      {"lista.nom", "lista_empleados", "|50|", "Q01&2024Q0101&&"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.pagina) + " " + c.proceso);
    const long antes = suyo.conexiones();
    ASSERT_GT(antes, 0);
    const RespuestaHttp r =
        web_->pedir(std::string("/") + c.pagina + "?" +
                    como_navegador(conexion(suyo.puerto()) + "&" + c.proceso +
                                   "&" + c.resto));
    EXPECT_EQ(r.estado, "HTTP/1.0 200 OK");
    EXPECT_EQ(r.cuerpo, documento(c.programa) +
                            "112: ERROR -&gt; El servidor de base de datos no "
                            "esta autorizado en esta instalacion: 127.0.0.1, "
                            "puerto " +
                            std::to_string(suyo.puerto()) + ".\n");
    EXPECT_EQ(suyo.conexiones(), antes + 1) << "the page connected to it";
    EXPECT_FALSE(existe(ejecutado)) << "the visitor's template ran";
  }
}

// The installation's own server is served as before.
TEST_F(Visitante, ElServidorDeLaInstalacionSirve) {
  const RespuestaHttp r =
      web_->pedir("/recibos.nom?" + como_navegador(conexion(bd_.puerto) +
                                                   "&|150|&2024Q0101&1||0|&"));
  EXPECT_EQ(r.estado, "HTTP/1.0 200 OK");
  EXPECT_NE(r.cuerpo.find("<li>Empleados: 12</li>"), std::string::npos)
      << r.cuerpo;
}

// A row planted in the company's settings table, as a user allowed to
// insert there could add it: ID_EMPRESA 0 sorts before the company's own,
// with a template and a temporary directory of the planter's. It is never
// read. Without a companies file that names the company the page refuses
// to choose between the rows; with one, it reads the company's row.
TEST_F(Visitante, LaFilaPlantadaNoSeLee) {
  const std::string ejecutado = dir_->ruta() + "/plantado";
  const std::string tabla = sql_tabla(kAjustes, "01_11_id_empresa");
  ASSERT_EQ(ejecutar_admin("insert into " + tabla +
                           " (ID_EMPRESA, TEMPORALES_DIR, CORREO_AGENTE, "
                           "CORREO_SERVIDOR, CORREO_PUERTO, CORREO_USUARIO, "
                           "CORREO_PASSWORD, CORREO_REMITENTE, CORREO) "
                           "values (0, '/tmp/', " +
                           sql_literal("touch " + ejecutado) +
                           ", 'x', '25', 'x', 'x', 'x', 'x')"),
            "");
  const std::string pagina =
      "/recibos.nom?" +
      como_navegador(conexion(bd_.puerto) + "&|150|&2024Q0101&1||0|&");

  const RespuestaHttp sin_archivo = web_->pedir(pagina);
  EXPECT_NE(sin_archivo.cuerpo.find(
                "300: ERROR -&gt; recibos_nomina() :: Obtiene los datos de la "
                "empresa :: Hay 2 filas en `" +
                kAjustes + "`.`01_11_id_empresa`"),
            std::string::npos)
      << sin_archivo.cuerpo;
  EXPECT_FALSE(existe(ejecutado)) << "the planted template ran";

  // The pages run in the document root, www/: the companies file is
  // ../07_aconfig/empresas.txt from there.
  const std::string config = dir_->ruta() + "/07_aconfig";
  ASSERT_EQ(mkdir(config.c_str(), 0755), 0);
  ASSERT_TRUE(escribir_archivo(config + "/empresas.txt",
                               "DEMO|Empresa de demostracion|x|qelvar_emp001|" +
                                   kDemo + "|x|x|x|x|x|\n"));
  const RespuestaHttp con_archivo = web_->pedir(pagina);
  EXPECT_NE(con_archivo.cuerpo.find("<li>Empleados: 12</li>"),
            std::string::npos)
      << con_archivo.cuerpo;
  EXPECT_FALSE(existe(ejecutado)) << "the planted template ran";

  unlink((config + "/empresas.txt").c_str());
  rmdir(config.c_str());
  ASSERT_EQ(ejecutar_admin("delete from " + tabla + " where ID_EMPRESA = 0"),
            "");
}

// The demo's user, with whose login the pages run, may read the settings
// and add to the audit log, and may not write the settings: he cannot
// plant a row there, nor change the company's.
TEST_F(Visitante, ElUsuarioDeLaDemoNoEscribeLosAjustes) {
  CL005_BD_MYSQL s;
  ASSERT_EQ(s.conectar_sgbd(bd_.host, kUsuario, kClave, bd_.puerto), 1)
      << s.mensaje;
  const std::string ajustes = sql_tabla(kAjustes, "01_11_id_empresa");
  const struct {
    std::string sentencia;
    int hecha;
  } casos[] = {
      {"select CORREO_AGENTE from " + ajustes, 1},
      {"insert into " + sql_tabla(kAjustes, "01_91_bitacora_mov") +
           " (ID_USUARIO, FECHA_MOV, HORA_MOV) values ('prueba', "
           "'2024-01-01', '00:00:00')",
       1},
      {"insert into " + ajustes +
           " (ID_EMPRESA, CORREO_AGENTE) values (0, "
           "'touch /tmp/plantado')",
       0},
      {"update " + ajustes + " set CORREO_AGENTE = 'touch /tmp/plantado'", 0},
      {"delete from " + ajustes, 0},
      {"insert into " + sql_tabla(kDemo, "01_36_usuarios_r2") +
           " (ID_TIPO, ID_USUARIO, ID_PROGRAMA) values ('U', 'x', 'y')",
       0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sentencia);
    EXPECT_EQ(s.ejecutar_isql(3, c.sentencia), c.hecha) << s.mensaje;
  }
  s.desconectar_sgbd();
}

}  // namespace
