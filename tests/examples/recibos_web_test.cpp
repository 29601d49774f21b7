// The payslip run's page under a real web server: lighttpd with mod_cgi on
// 127.0.0.1 and a free port, the payroll's own demo company, its mail
// through s-nail to the SMTP sink. A GET only shows what a POST would do;
// the POST runs, mails, and sends its rows as it writes them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "examples/recibos_prueba.h"
#include "support/ajustes_prueba.h"
#include "support/lighttpd.h"
#include "support/sumidero.h"

namespace {

class PaginaRecibos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sumidero_.activo());
    ASSERT_TRUE(c_.sembrar(sumidero_.puerto(), 3));
    // The installation's list of database servers: the test server.
    const std::string servidores = c_.dir() + "/servidores";
    ASSERT_TRUE(escribir_archivo(
        servidores, c_.servidor().host + " " +
                        std::to_string(c_.servidor().puerto) + "\n"));
    // The page's rows reach the browser as the program writes them.
    web_.emplace(c_.dir(), Pares{{"recibos.nom", NOMINA_RECIBOS}},
                 Pares{{"NOMINA_SERVIDORES", servidores}},
                 Lighttpd::Entrega::kEnFlujo);
    ASSERT_TRUE(web_->activo())
        << "lighttpd did not start: " << web_->registro();
  }

  // The page with the demo user's connection string, process 150, the
  // demo's payroll and `opciones`, as a browser asks for it.
  std::string pagina(const std::string& opciones = "1|||") const {
    return "/recibos.nom?" + como_navegador(c_.conexion() + "&|150|&" +
                                            kNominaDemo + "&" + opciones + "&");
  }

  // No statement, server error or password ever reaches the page.
  static void sin_sql(const std::string& pagina) {
    std::string minusculas = pagina;
    for (char& c : minusculas)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* s : {"insert into", "select ", "duplicate entry",
                          "no es posible ejecutar la instruccion"})
      EXPECT_FALSE(contiene(minusculas, s)) << s << "\n" << pagina;
    EXPECT_FALSE(contiene(pagina, kClaveDemo)) << pagina;
  }

  Sumidero sumidero_;
  CompaniaRecibos c_;
  std::optional<Lighttpd> web_;  // stopped before the company goes
};

// A GET (and its reload) shows what a POST would do and a form, and runs
// nothing: no mail, no journal, no audit row.
TEST_F(PaginaRecibos, UnGetNoEjecutaNada) {
  for (int vez = 0; vez < 2; ++vez) {
    const RespuestaHttp r = web_->pedir(pagina());
    SCOPED_TRACE(r.cuerpo);
    EXPECT_EQ(r.estado.rfind("HTTP/1.0 200 OK", 0), 0u);
    EXPECT_TRUE(contiene(r.cuerpo, "<h1>Recibos de nomina 2024Q0101</h1>"));
    EXPECT_TRUE(contiene(r.cuerpo, "<li>Empleados: 3</li>"));
    EXPECT_TRUE(contiene(r.cuerpo, "<li>Enviados antes: 0</li>"));
    EXPECT_TRUE(contiene(r.cuerpo, "<li>Por enviar: 3</li>"));
    EXPECT_TRUE(contiene(r.cuerpo, "<form method=\"post\">"));
    sin_sql(r.cuerpo);
  }
  EXPECT_EQ(sumidero_.recibidos(), 0);
  EXPECT_FALSE(std::filesystem::exists(c_.documentos() + "2024Q0101"));
  EXPECT_TRUE(filas_bitacora(c_.ajustes()).empty());

  // The page as the browser builds it: the form's button is there.
  const std::string dom = en_el_navegador(NOMINA_CHROMIUM, *web_, pagina());
  EXPECT_TRUE(contiene(dom, "Ejecutar</button>")) << dom;
  EXPECT_EQ(sumidero_.recibidos(), 0);
}

// The POST runs the payroll from the web server and mails every payslip;
// the rows come as each employee is done; the reload (a second POST at
// once) sends nothing again and shows no SQL.
TEST_F(PaginaRecibos, UnPostEnviaYMuestraCadaFila) {
  // Employee 1 has no address, so its row is done before the mail starts;
  // the agent takes its time.
  ASSERT_EQ(c_.sql("update {historica}.e2024q0101 set CORREOS = '' where "
                   "ID_EMPLEADO = '00000001';"
                   "update {ajustes}.`01_11_id_empresa` set CORREO_AGENTE = "
                   "concat('sleep 2; ', CORREO_AGENTE)"),
            "");
  const RespuestaHttp r = web_->enviar(pagina(), "ejecutar=1");
  SCOPED_TRACE(r.cuerpo);
  EXPECT_TRUE(contiene(r.cuerpo, "<td>00000001</td>"));
  EXPECT_TRUE(contiene(r.cuerpo, "<td>sin correo</td>"));
  EXPECT_TRUE(
      contiene(r.cuerpo, "<td>enviado a empleado0002@demo.prueba</td></tr>"));
  EXPECT_TRUE(contiene(r.cuerpo,
                       "Recibos: 3, enviados: 2, enviados antes: 0, "
                       "sin correo: 1, inciertos: 0, fallidos: 0"));
  const double fila = r.llegada("<td>sin correo</td></tr>");
  const double fin = r.llegada("fallidos: 0");
  EXPECT_GE(fila, 0);
  EXPECT_GT(fin - fila, 1.5) << "the first row waited for the last";
  EXPECT_EQ(sumidero_.recibidos(), 3);  // two payslips and the notice
  sin_sql(r.cuerpo);

  const RespuestaHttp otra = web_->enviar(pagina(), "ejecutar=1");
  EXPECT_TRUE(contiene(otra.cuerpo, "enviados: 0, enviados antes: 2"))
      << otra.cuerpo;
  sin_sql(otra.cuerpo);
  EXPECT_EQ(sumidero_.recibidos(), 4);  // the second notice only
  EXPECT_EQ(filas_bitacora(c_.ajustes()).size(), 2u);
}

}  // namespace
