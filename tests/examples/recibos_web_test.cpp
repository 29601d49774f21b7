// The payslip run's page under a real web server: lighttpd with mod_cgi on
// 127.0.0.1 and a free port, the payroll's own demo company, its mail
// through s-nail to the SMTP sink. A GET only shows what a POST would do;
// the POST runs, mails, and sends its rows as it writes them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "examples/recibos_prueba.h"
#include "support/ajustes_prueba.h"
#include "support/red.h"
#include "support/sumidero.h"

namespace {

using Reloj = std::chrono::steady_clock;

bool contiene(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

// As a browser writes a query string: bytes outside printable ASCII and
// " # < > ' and the blank percent-escaped; | and & as they are.
std::string como_navegador(const std::string& texto) {
  std::string salida;
  for (unsigned char c : texto) {
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '<' ||
        c == '>' || c == '\'') {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      salida += escape;
    } else {
      salida += static_cast<char>(c);
    }
  }
  return salida;
}

int conectar(int puerto) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_port = htons(static_cast<uint16_t>(puerto));
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0) return s;
  close(s);
  return -1;
}

// The answer to one request, and when (since the request) each byte of its
// body came: cuando[i] is the time at which cuerpo[i] had arrived.
struct Respuesta {
  std::string todo, cuerpo;
  std::vector<double> cuando;
  // Seconds until `parte` of the body had arrived; -1 when it never did.
  double llegada(const std::string& parte) const {
    const std::size_t p = cuerpo.find(parte);
    return p == std::string::npos ? -1 : cuando[p + parte.size() - 1];
  }
};

class PaginaRecibos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sumidero_.activo());
    ASSERT_TRUE(c_.sembrar(sumidero_.puerto(), 3));
    const std::string raiz = c_.dir() + "/www";
    ASSERT_EQ(mkdir(raiz.c_str(), 0755), 0);
    ASSERT_TRUE(escribir_archivo(raiz + "/recibos.nom", ""));
    puerto_ = puerto_libre();
    ASSERT_NE(puerto_, 0);
    const std::string configuracion = c_.dir() + "/lighttpd.conf";
    // The installation's list of database servers: the test server.
    const std::string servidores = c_.dir() + "/servidores";
    ASSERT_TRUE(escribir_archivo(
        servidores, c_.servidor().host + " " +
                        std::to_string(c_.servidor().puerto) + "\n"));
    ASSERT_TRUE(escribir_archivo(
        configuracion,
        "server.modules = ( \"mod_setenv\", \"mod_cgi\" )\n"
        "setenv.add-environment = ( \"NOMINA_SERVIDORES\" => \"" +
            servidores + "\" )\nserver.document-root = \"" + raiz +
            "\"\nserver.bind = \"127.0.0.1\"\nserver.port = " +
            std::to_string(puerto_) + "\nserver.errorlog = \"" + c_.dir() +
            "/error.log\"\n"
            "server.http-parseopts = ( \"url-normalize\" => \"disable\" )\n"
            // The page's rows reach the browser as the program writes them.
            "server.stream-response-body = 2\n"
            "cgi.assign = ( \".nom\" => \"" NOMINA_RECIBOS "\" )\n"));
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      execl(NOMINA_LIGHTTPD, "lighttpd", "-D", "-f", configuracion.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      const int s = conectar(puerto_);
      if (s >= 0) {
        close(s);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "lighttpd did not start: "
           << leer_archivo(c_.dir() + "/error.log");
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  std::string consulta(const std::string& opciones = "1|||") const {
    return como_navegador(c_.conexion() + "&|150|&" + kNominaDemo + "&" +
                          opciones + "&");
  }

  Respuesta pedir(const std::string& metodo, const std::string& consulta) {
    Respuesta r;
    const int s = conectar(puerto_);
    if (s < 0) {
      ADD_FAILURE() << "no connection to lighttpd";
      return r;
    }
    const std::string cuerpo = metodo == "POST" ? "ejecutar=1" : "";
    std::string peticion = metodo + " /recibos.nom?" + consulta +
                           " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (metodo == "POST")
      peticion +=
          "Content-Type: application/x-www-form-urlencoded\r\n"
          "Content-Length: " +
          std::to_string(cuerpo.size()) + "\r\n";
    peticion += "\r\n" + cuerpo;
    const auto inicio = Reloj::now();
    if (write(s, peticion.data(), peticion.size()) !=
        static_cast<ssize_t>(peticion.size()))
      ADD_FAILURE() << "request not sent";
    std::vector<double> cuando;
    char bloque[4096];
    for (ssize_t n; (n = read(s, bloque, sizeof bloque)) > 0;) {
      r.todo.append(bloque, static_cast<std::size_t>(n));
      cuando.resize(
          r.todo.size(),
          std::chrono::duration<double>(Reloj::now() - inicio).count());
    }
    close(s);
    const std::size_t fin = r.todo.find("\r\n\r\n");
    if (fin == std::string::npos) {
      ADD_FAILURE() << "not an HTTP answer: " << r.todo;
      return r;
    }
    r.cuerpo = r.todo.substr(fin + 4);
    r.cuando.assign(cuando.begin() + static_cast<long>(fin + 4), cuando.end());
    return r;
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
  int puerto_ = 0;
  pid_t pid_ = -1;
};

// A GET (and its reload) shows what a POST would do and a form, and runs
// nothing: no mail, no journal, no audit row.
TEST_F(PaginaRecibos, UnGetNoEjecutaNada) {
  for (int vez = 0; vez < 2; ++vez) {
    const Respuesta r = pedir("GET", consulta());
    SCOPED_TRACE(r.cuerpo);
    EXPECT_EQ(r.todo.rfind("HTTP/1.0 200 OK", 0), 0u);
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
  DirectorioTemporal perfil;
  std::vector<std::string> orden = {NOMINA_CHROMIUM,
                                    "--headless",
                                    "--disable-gpu",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--user-data-dir=" + perfil.ruta()};
  if (geteuid() == 0) orden.push_back("--no-sandbox");
  orden.push_back("--dump-dom");
  orden.push_back("http://127.0.0.1:" + std::to_string(puerto_) +
                  "/recibos.nom?" + consulta());
  const Hijo navegador = ejecutar(orden);
  EXPECT_EQ(navegador.estado, 0) << navegador.errores;
  EXPECT_TRUE(contiene(navegador.salida, "Ejecutar</button>"))
      << navegador.salida;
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
  const Respuesta r = pedir("POST", consulta());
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

  const Respuesta otra = pedir("POST", consulta());
  EXPECT_TRUE(contiene(otra.cuerpo, "enviados: 0, enviados antes: 2"))
      << otra.cuerpo;
  sin_sql(otra.cuerpo);
  EXPECT_EQ(sumidero_.recibidos(), 4);  // the second notice only
  EXPECT_EQ(filas_bitacora(c_.ajustes()).size(), 2u);
}

}  // namespace
