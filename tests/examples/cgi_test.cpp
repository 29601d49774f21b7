// The example program lista_empleados as a CGI program under a real web
// server: lighttpd with mod_cgi on 127.0.0.1 and a free port, configured in a
// temporary directory, and HTTP requests whose query strings carry the
// connection and process strings escaped the way a browser sends them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "nomina/database/sql.h"
#include "nomina/database/tablas.h"
#include "support/ajustes_prueba.h"
#include "support/empresa_prueba.h"
#include "support/hijo.h"
#include "support/lighttpd.h"
#include "support/servidor_prueba.h"
#include "support/sumidero.h"
#include "support/temporal.h"

namespace {

// Every page starts as a whole HTML5 document that declares UTF-8.
const std::string kDocumento =
    "<!DOCTYPE html>\n<html lang=\"es\">\n<head><meta charset=\"utf-8\">"
    "<title>lista_empleados</title></head>\n<body>\n";

// The payslip run's demo company and user (empresa_demo), one of each per
// test process, since CTest runs the tests of this suite side by side.
const std::string kDemo = "t6_qelvar_web" + std::to_string(getpid());
const std::string kUsuarioDemo = "t6_web" + std::to_string(getpid());
const std::string kAjustesDemo = "t6_zd_web" + std::to_string(getpid());

// The web server's user; the accented name travels as %C3%B1.
const char kUsuario[] =
    "t6_pe\xC3\xB1"
    "a";
const char kClave[] = "Clave 1";
// The demo's SMTP password, its own: the sink accepts only this login.
const char kClaveCorreo[] = "Correo-Web-5e1c";
const char kSinPrivilegios[] = "t6_cgi_sinpriv";

std::string sembrar_usuarios() {
  const std::string r1 = sql_tabla(kEmpresa, "01_36_usuarios_r1");
  const std::string r2 = sql_tabla(kEmpresa, "01_36_usuarios_r2");
  std::string s =
      si_no_existe(CL005_TABLAS::tb_generales(kEmpresa, "01_36_usuarios_r1")) +
      ";" +
      si_no_existe(CL005_TABLAS::tb_generales(kEmpresa, "01_36_usuarios_r2")) +
      ";";
  for (const char* usuario : {kUsuario, kSinPrivilegios}) {
    const std::string cuenta = sql_literal(usuario) + "@'%'";
    s += "create user if not exists " + cuenta + " identified by " +
         sql_literal(kClave) + ";" + "grant select on " +
         sql_identificador(kEmpresa) + ".* to " + cuenta + ";" +
         "grant select on " + sql_identificador(kHistorica) + ".* to " +
         cuenta + ";" + "insert ignore into " + r1 +
         " (ID_TIPO, ID_USUARIO, PASSWORD, SESION) values ('U', " +
         sql_literal(usuario) + ", " + sql_literal(kClave) + ", 1);";
  }
  s += "insert ignore into " + r2 +
       " (ID_TIPO, ID_USUARIO, ID_PROGRAMA) values ('U', " +
       sql_literal(kUsuario) + ", 'lista_empleados');";
  return ejecutar_admin(s);
}

class ServidorWeb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(servidor_prueba(&bd_));
    ASSERT_EQ(sembrar_empresas(), "");
    ASSERT_EQ(sembrar_usuarios(), "");

    dir_ = new DirectorioTemporal;
    // The payslip run's demo company, its mail going to a sink.
    sumidero_ = new Sumidero("nomina", kClaveCorreo);
    ASSERT_TRUE(sumidero_->activo());
    const Hijo demo =
        ejecutar({NOMINA_EMPRESA_DEMO, bd_.host, std::to_string(bd_.puerto),
                  bd_.usuario, "--base", kDemo, "--usuario", kUsuarioDemo,
                  "--empleados", "12", "--correo-puerto", sumidero_->puerto(),
                  "--temporales", dir_->ruta() + "/"},
                 {"NOMINA_DEMO_ADMIN_CLAVE=" + bd_.password,
                  std::string("NOMINA_DEMO_CLAVE=") + kClave,
                  std::string("NOMINA_DEMO_CORREO_CLAVE=") + kClaveCorreo});
    ASSERT_EQ(demo.estado, 0) << demo.salida;
    // The installation's list of database servers: the test server.
    const std::string servidores = dir_->ruta() + "/servidores";
    ASSERT_TRUE(escribir_archivo(
        servidores, bd_.host + " " + std::to_string(bd_.puerto) + "\n"));
    web_ = new Lighttpd(dir_->ruta(),
                        {{"lista.nom", NOMINA_LISTA_EMPLEADOS},
                         {"recibos.nom", NOMINA_RECIBOS}},
                        {{"NOMINA_SERVIDORES", servidores}});
    ASSERT_TRUE(web_->activo())
        << "lighttpd did not start: " << web_->registro();
  }

  static void TearDownTestSuite() {
    delete sumidero_;
    sumidero_ = nullptr;
    for (const std::string& b : {kDemo, kAjustesDemo, kDemo + "_hist"})
      ejecutar_admin("drop database if exists " + b);
    ejecutar_admin("drop user if exists '" + kUsuarioDemo + "'@'%'");
    delete web_;
    web_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }

  // GET /lista.nom?<consulta> over HTTP/1.0; the whole answer.
  static RespuestaHttp pedir(const std::string& consulta) {
    return web_->pedir("/lista.nom?" + consulta);
  }

  // The query string of a call: connection string, process string and the
  // example's three parameters, each followed by '&', escaped by the browser.
  static std::string consulta(const std::string& usuario,
                              const std::string& clave,
                              const std::string& resto) {
    return como_navegador(bd_.host + "|" + usuario + "|" + clave + "|" +
                          std::to_string(bd_.puerto) + "|" + kEmpresa + "|||" +
                          kHistorica + "||||&|150|&" + resto);
  }

  // The demo company's employee list with a monitor file, so that the page
  // records its audit row and mails the notice through the demo's s-nail
  // template, under the web server's environment (no locale).
  static std::string lista_demo() {
    return como_navegador(bd_.host + "|" + kUsuarioDemo + "|" + kClave + "|" +
                          std::to_string(bd_.puerto) + "|" + kDemo + "|||" +
                          kDemo +
                          "_hist||||&|150|&Q01&2024Q0101&1|||monitor.txt|&");
  }

  // The page at `ruta` as headless Chromium built it.
  static std::string en_el_navegador(const std::string& ruta) {
    return ::en_el_navegador(NOMINA_CHROMIUM, *web_, ruta);
  }

  static ServidorPrueba bd_;
  static Sumidero* sumidero_;
  static DirectorioTemporal* dir_;
  static Lighttpd* web_;
};

ServidorPrueba ServidorWeb::bd_;
DirectorioTemporal* ServidorWeb::dir_ = nullptr;
Sumidero* ServidorWeb::sumidero_ = nullptr;
Lighttpd* ServidorWeb::web_ = nullptr;

TEST_F(ServidorWeb, ListaLosEmpleadosDeLaNomina) {
  const std::string q =
      consulta(kUsuario, kClave, "Q01&2024Q0102&3|01/01/2024|15/01/2024|&");
  ASSERT_NE(q.find("t6_pe%C3%B1a|Clave%201|"), std::string::npos) << q;
  const RespuestaHttp r = pedir(q);
  EXPECT_EQ(r.estado, "HTTP/1.0 200 OK");
  EXPECT_NE(r.cabeceras.find("content-type: text/html"), std::string::npos)
      << r.cabeceras;
  EXPECT_EQ(
      r.cuerpo,
      kDocumento +
          "<table>\n"
          "<tr><th>ID_EMPLEADO</th><th>APELLIDO_PATERNO</th>"
          "<th>APELLIDO_MATERNO</th><th>NOMBRE</th></tr>\n"
          "<tr><td>00000001</td><td>LOPEZ</td><td>RUIZ</td><td>ANA</td></tr>\n"
          "<tr><td>00000002</td><td>PE\xC3\x91"
          "A</td><td>SOTO</td><td>JUAN</td></tr>\n"
          "<tr><td>00000005</td><td>VEGA</td><td></td><td>PIA</td></tr>\n"
          "<tr><td>00000006</td><td>CANO</td><td></td><td>LEO</td></tr>\n"
          "</table>\n"
          "<p>Empleados: 4</p>\n"
          "<p>Cliente: 127.0.0.1</p>\n");

  // A closed payroll, mode left to its default (1, active employees).
  const RespuestaHttp cerrada =
      pedir(consulta(kUsuario, kClave, "Q01&2024Q0101&&"));
  EXPECT_NE(cerrada.cuerpo.find("<tr><td>00000101</td><td>ROJO</td>"),
            std::string::npos)
      << cerrada.cuerpo;
  EXPECT_NE(cerrada.cuerpo.find("<p>Empleados: 1</p>"), std::string::npos)
      << cerrada.cuerpo;
}

TEST_F(ServidorWeb, Rechazos) {
  const std::string c11 = bd_.host + "|" + kUsuario + "|" + kClave + "|" +
                          std::to_string(bd_.puerto) + "|" + kEmpresa +
                          "|6|7|8|9|10|";
  enum class Forma { kExacto, kPrefijo, kFinal };  // how `cuerpo` is matched
  struct Caso {
    const char* nombre;
    std::string consulta;
    std::string cuerpo;
    Forma forma = Forma::kExacto;
  };
  // Messages land in the HTML page escaped: every text, the library's and
  // the request's alike ("->" arrives as "-&gt;").
  const std::vector<Caso> casos = {
      {"sin consulta", "",
       "110: ERROR -&gt; Se requiere cadena de conexion.\n"},
      {"sin ampersand", como_navegador(c11 + "|"),
       "110: ERROR -&gt; Se requiere cadena de conexion.\n"},
      {"sin cadena de proceso", como_navegador(c11 + "|&"),
       "120: ERROR -&gt; Se requiere cadena de proceso.\n"},
      {"diez barras", como_navegador(c11 + "&|150|&"),
       "111: ERROR -&gt; La cadena de conexion no esta completa.\n"},
      {"password rechazado", consulta(kUsuario, "Otra-Clave", "Q01&R&&"),
       "130: ERROR -&gt; itp() :: Establece conexion con sgbd :: No es posible "
       "conectar al SGBD con la cadena de conexion -&gt; Servidor: 127.0.0.1, "
       "Usuario: t6_pe\xC3\xB1"
       "a, Password: ********, Puerto: ",
       Forma::kPrefijo},
      // A user name that is markup, refused before any login, is shown as
      // text: no script reaches the page.
      {"usuario con marcado",
       consulta("<img src=x onerror=alert(1)>", "Otra-Clave", "Q01&R&&"),
       "130: ERROR -&gt; itp() :: Establece conexion con sgbd :: No es posible "
       "conectar al SGBD con la cadena de conexion -&gt; Servidor: 127.0.0.1, "
       "Usuario: &lt;img src=x onerror=alert(1)&gt;, Password: ********, "
       "Puerto: ",
       Forma::kPrefijo},
      {"sin privilegios", consulta(kSinPrivilegios, kClave, "Q01&R&&"),
       "100: ERROR -&gt; Privilegios insuficientes para acceder a este "
       "programa.\n"},
      {"tipo de nomina hostil",
       consulta(kUsuario, kClave, "Q01' or '1'='1&R&&"),
       "300: ERROR -&gt; qry_empleados() :: No existe el identificador del "
       "tipo de nomina: Q01&#39; or &#39;1&#39;=&#39;1 en la configuracion del "
       "sistema.\n"},
      {"tipo de nomina con marcado",
       consulta(kUsuario, kClave, "<script>alert(1)</script>&R&&"),
       "300: ERROR -&gt; qry_empleados() :: No existe el identificador del "
       "tipo de nomina: &lt;script&gt;alert(1)&lt;/script&gt; en la "
       "configuracion del sistema.\n"},
      {"modo invalido", consulta(kUsuario, kClave, "Q01&R&7|&"),
       "300: ERROR -&gt; qry_empleados() :: El modo de seleccion de empleados "
       "( 7 ) no es valido.\n"},
      // After the table, the program's own message about the monitor file.
      {"archivo de mensajes con marcado",
       consulta(kUsuario, kClave, "Q01&2024Q0102&1|||<b>x</b>|&"),
       "200: ERROR -&gt; lista_empleados() :: El nombre del archivo de "
       "mensajes no es valido, debe ser un nombre de archivo sin directorio: "
       "&lt;b&gt;x&lt;/b&gt;\n",
       Forma::kFinal},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const RespuestaHttp r = pedir(c.consulta);
    EXPECT_EQ(r.estado, "HTTP/1.0 200 OK");
    EXPECT_NE(r.cabeceras.find("content-type: text/html"), std::string::npos)
        << r.cabeceras;
    if (c.forma == Forma::kPrefijo)
      EXPECT_EQ(r.cuerpo.rfind(kDocumento + c.cuerpo, 0), 0u) << r.cuerpo;
    else if (c.forma == Forma::kFinal)
      EXPECT_TRUE(r.cuerpo.size() >= c.cuerpo.size() &&
                  r.cuerpo.compare(r.cuerpo.size() - c.cuerpo.size(),
                                   c.cuerpo.size(), c.cuerpo) == 0)
          << r.cuerpo;
    else
      EXPECT_EQ(r.cuerpo, kDocumento + c.cuerpo);
    EXPECT_EQ(r.cuerpo.find("Otra-Clave"), std::string::npos)
        << "the password was shown";
  }
}

// The pages as a browser shows them: the accented names decoded as UTF-8
// (the page declares it), the hostile values as text, never as markup.
TEST_F(ServidorWeb, ElNavegadorMuestraLoQueSeEscribio) {
  const std::string lista = en_el_navegador(
      "/lista.nom?" + consulta(kUsuario, kClave, "Q01&2024Q0102&1|&"));
  EXPECT_NE(lista.find("<meta charset=\"utf-8\">"), std::string::npos) << lista;
  EXPECT_NE(lista.find("<title>lista_empleados</title>"), std::string::npos);
  EXPECT_NE(lista.find("<td>PE\xC3\x91"
                       "A</td>"),
            std::string::npos)
      << lista;
  EXPECT_EQ(lista.find("\xC3\x83"), std::string::npos) << "read as Latin-1";

  const std::string hostil = en_el_navegador(
      "/lista.nom?" +
      consulta(kUsuario, kClave, "<script>alert(1)</script>&R&&"));
  EXPECT_NE(hostil.find("&lt;script&gt;alert(1)&lt;/script&gt;"),
            std::string::npos)
      << hostil;
  EXPECT_EQ(hostil.find("<script>"), std::string::npos) << hostil;
  const std::string imagen =
      en_el_navegador("/lista.nom?" + consulta("<img src=x onerror=alert(1)>",
                                               "Otra-Clave", "Q01&R&&"));
  EXPECT_NE(imagen.find("&lt;img src=x onerror=alert(1)&gt;"),
            std::string::npos)
      << imagen;
  EXPECT_EQ(imagen.find("<img"), std::string::npos) << imagen;

  // The payslip run of the demo company: a GET shows what a POST would do.
  const std::string recibos = en_el_navegador(
      "/recibos.nom?" +
      como_navegador(bd_.host + "|" + kUsuarioDemo + "|" + kClave + "|" +
                     std::to_string(bd_.puerto) + "|" + kDemo + "|||" + kDemo +
                     "_hist||||&|150|&2024Q0101&1||0|&"));
  EXPECT_NE(recibos.find("<title>recibos_nomina</title>"), std::string::npos)
      << recibos;
  EXPECT_NE(recibos.find("Primera quincena de enero de 2024"),
            std::string::npos)
      << recibos;
  EXPECT_NE(recibos.find("<li>Empleados: 12</li>"), std::string::npos);
  EXPECT_NE(recibos.find("Ejecutar</button>"), std::string::npos);
  EXPECT_EQ(sumidero_->recibidos(), 0);
}

// Mail goes out from the page (s-nail used to find no UTF-8 locale there).
// Two loads at once, in the same second as like as not: both are recorded,
// the second in the next free second, and neither page shows SQL. No
// process's argument list shows the mail password meanwhile.
TEST_F(ServidorWeb, CorreoDesdeLaPaginaYRecargasSimultaneas) {
  VigiaDeOrdenes vigia(kClaveCorreo, "s-nail");
  RespuestaHttp r[2];
  std::thread otra([&] { r[1] = pedir(lista_demo()); });
  r[0] = pedir(lista_demo());
  otra.join();
  ASSERT_FALSE(sumidero_->correo(2).empty());
  vigia.detener();
  for (const RespuestaHttp& x : r) {
    EXPECT_EQ(x.estado, "HTTP/1.0 200 OK");
    EXPECT_NE(x.cabeceras.find("content-type: text/html"), std::string::npos);
    EXPECT_EQ(x.cuerpo.rfind(kDocumento + "<table>", 0), 0u) << x.cuerpo;
    for (const char* nunca : {"ERROR", "AVISO", "insert", "Duplicate"})
      EXPECT_EQ(x.cuerpo.find(nunca), std::string::npos) << x.cuerpo;
  }
  EXPECT_EQ(filas_bitacora(kAjustesDemo).size(), 2u);
  for (int n : {1, 2})
    EXPECT_EQ(leer_archivo(sumidero_->correo(n) + "/asunto"),
              "Lista de empleados");
  EXPECT_EQ(sumidero_->recibidos(), 2);
  EXPECT_GT(vigia.vistos(), 0);
  EXPECT_TRUE(vigia.con_secreto().empty()) << vigia.con_secreto()[0];
}

// Whatever the agent prints stays out of the response: the page keeps its
// header and shows only the numbered notice that the mail failed.
TEST_F(ServidorWeb, LaSalidaDelAgenteNoLlegaALaPagina) {
  ASSERT_EQ(
      ejecutar_admin("update " + sql_tabla(kAjustesDemo, "01_11_id_empresa") +
                     " set CORREO_AGENTE = " +
                     sql_literal("echo '<script>alert(1)</script>'; "
                                 "echo 'Agente-dice' >&2; exit 3 "
                                 "$servidor")),
      "");
  const RespuestaHttp r = pedir(lista_demo());
  EXPECT_EQ(r.estado, "HTTP/1.0 200 OK");
  EXPECT_NE(r.cabeceras.find("content-type: text/html"), std::string::npos)
      << r.cabeceras;
  EXPECT_EQ(r.cuerpo.rfind(kDocumento, 0), 0u) << r.cuerpo;
  EXPECT_NE(r.cuerpo.find("AVISO :::: No fue posible enviar correo de fin de "
                          "proceso al administrador, error: 3"),
            std::string::npos)
      << r.cuerpo;
  for (const char* nunca : {"script", "alert", "Agente-dice"})
    EXPECT_EQ(r.cuerpo.find(nunca), std::string::npos) << r.cuerpo;
}

// The same program from the command line: one '|'-terminated line per
// employee and no CGI header.
TEST(ListaEmpleados, DesdeLaLineaDeOrdenes) {
  ServidorPrueba bd;
  ASSERT_TRUE(servidor_prueba(&bd));
  ASSERT_EQ(sembrar_empresas(), "");
  ASSERT_EQ(sembrar_usuarios(), "");
  const std::string conexion = bd.host + "|" + kUsuario + "|" + kClave + "|" +
                               std::to_string(bd.puerto) + "|" + kEmpresa +
                               "|||" + kHistorica + "||||";
  const Hijo h =
      ejecutar({NOMINA_LISTA_EMPLEADOS, conexion, "|150|", "Q01", "2024Q0102"});
  EXPECT_EQ(h.estado, 0) << h.errores;
  EXPECT_EQ(h.salida,
            "00000001|LOPEZ|RUIZ|ANA|\n"
            "00000002|PE\xC3\x91"
            "A|SOTO|JUAN|\n"
            "Empleados: 2\n");

  const Hijo rechazo =
      ejecutar({NOMINA_LISTA_EMPLEADOS, conexion, "|150|", "Q99", "R"});
  EXPECT_EQ(rechazo.estado, 1);
  EXPECT_EQ(rechazo.salida,
            "300: ERROR -> qry_empleados() :: No existe el identificador del "
            "tipo de nomina: Q99 en la configuracion del sistema.\n");
}

}  // namespace
