// The payslip run as a suite programmer runs it: a demo company made by
// empresa_demo on the test server, recibos_nomina from the command line, the
// mail at a real SMTP sink through s-nail, and the PDFs read back with
// poppler.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "support/ajustes_prueba.h"
#include "support/hijo.h"
#include "support/servidor_prueba.h"
#include "support/sumidero.h"
#include "support/temporal.h"

namespace {

const char kClave[] = "Clave prueba 15";  // PASSWORD holds 16
constexpr int kEmpleados = 5;

bool escribir_logo(const std::string& ruta) {
  png_image imagen{};
  imagen.version = PNG_IMAGE_VERSION;
  imagen.width = 60;
  imagen.height = 30;
  imagen.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixeles(60 * 30 * 3, 0x40);
  return png_image_write_to_file(&imagen, ruta.c_str(), 0, pixeles.data(), 0,
                                 nullptr) != 0;
}

std::string texto_pdf(const std::string& ruta) {
  const Hijo h = ejecutar({"pdftotext", "-layout", ruta, "-"});
  return h.estado == 0 ? h.salida : "pdftotext: " + h.errores;
}

// Each test has a demo company and a user of its own, so that tests running
// side by side share nothing: t15_qelvar_<n>, t15_zd_<n>, t15_qelvar_<n>_hist.
class Recibos : public ::testing::Test {
 protected:
  Recibos() {
    static int siguiente = 0;
    const std::string n = std::to_string(++siguiente) + "_" +
                          std::to_string(static_cast<long>(getpid()));
    kBase = "t15_qelvar_" + n;
    kAjustes = "t15_zd_" + n;
    kHistorica = kBase + "_hist";
    kUsuario = "t15_rec_" + n;
  }

  void sembrar(const Sumidero& sumidero) {
    ServidorPrueba s;
    ASSERT_TRUE(servidor_prueba(&s));
    servidor_ = s;
    ASSERT_TRUE(escribir_logo(dir_.ruta() + "/logo.png"));
    for (const char* d : {"/temporales", "/documentos"})
      std::filesystem::create_directory(dir_.ruta() + d);
    const Hijo h = ejecutar({NOMINA_EMPRESA_DEMO,
                             s.host,
                             std::to_string(s.puerto),
                             s.usuario,
                             "--base",
                             kBase,
                             "--usuario",
                             kUsuario,
                             "--empleados",
                             std::to_string(kEmpleados),
                             "--movimientos",
                             "6",
                             "--correo-puerto",
                             sumidero.puerto(),
                             "--temporales",
                             dir_.ruta() + "/temporales/",
                             "--documentos",
                             dir_.ruta() + "/documentos/",
                             "--logo",
                             dir_.ruta() + "/logo.png"},
                            {"NOMINA_DEMO_ADMIN_CLAVE=" + s.password,
                             std::string("NOMINA_DEMO_CLAVE=") + kClave});
    ASSERT_EQ(h.estado, 0) << h.salida << h.errores;
  }

  Hijo correr(const std::string& opciones,
              const std::string& referencia = "2024Q0101") {
    const std::string conexion = servidor_.host + "|" + kUsuario + "|" +
                                 kClave + "|" +
                                 std::to_string(servidor_.puerto) + "|" +
                                 kBase + "|||" + kHistorica + "||||";
    return ejecutar({NOMINA_RECIBOS, conexion, "|150|", referencia, opciones});
  }

  // The net amount of each employee as the payslip must print it, summed
  // by the server from the movements.
  std::map<std::string, std::string> netos() {
    std::map<std::string, std::string> n;
    CL005_BD_MYSQL bd;
    if (!conectar_prueba(&bd)) return n;
    EXPECT_EQ(
        bd.ejecutar_isql(1,
                         "select ID_EMPLEADO, format(sum(if(ID_CONCEPTO_TIPO = "
                         "'P', IMPORTE, -IMPORTE)), 2) as NETO from " +
                             sql_tabla(kHistorica, "2024Q0101") +
                             " group by ID_EMPLEADO"),
        1)
        << bd.mensaje;
    for (int r = 1; r <= bd.num_registros; ++r)
      n[bd.valor_campo("ID_EMPLEADO", r)] = bd.valor_campo("NETO", r);
    bd.desconectar_sgbd();
    return n;
  }

  void TearDown() override {
    for (const std::string& b : {kBase, kAjustes, kHistorica})
      ejecutar_admin("drop database if exists " + b);
    ejecutar_admin("drop user if exists '" + kUsuario + "'@'%'");
  }

  DirectorioTemporal dir_;
  ServidorPrueba servidor_;
  std::string kBase, kAjustes, kHistorica, kUsuario;
};

// Every employee gets one mail with the right payslip; the run leaves its
// progress, its copies and its audit row, and no working directory.
TEST_F(Recibos, UnCorreoConSuReciboPorEmpleado) {
  Sumidero sumidero;
  ASSERT_TRUE(sumidero.activo());
  sembrar(sumidero);
  const Hijo h = correr("1|recibos.txt||");
  ASSERT_EQ(h.estado, 0) << h.salida << h.errores;
  EXPECT_NE(h.salida.find("Recibos: 5, enviados: 5\n"), std::string::npos)
      << h.salida;

  const auto neto = netos();
  ASSERT_EQ(neto.size(), 5u);
  std::map<std::string, std::string> por_destinatario;
  // One mail per employee, and the end-of-process notice to the
  // company's administrator.
  for (int n = 1; n <= kEmpleados + 1; ++n) {
    const std::string m = sumidero.correo(n);
    ASSERT_FALSE(m.empty()) << "mail " << n;
    por_destinatario[leer_archivo(m + "/destinatarios")] = m;
  }
  EXPECT_EQ(sumidero.recibidos(), kEmpleados + 1);
  ASSERT_EQ(por_destinatario.count("administracion@demo.prueba\n"), 1u);
  EXPECT_EQ(leer_archivo(por_destinatario["administracion@demo.prueba\n"] +
                         "/asunto"),
            "Recibos de nomina");
  for (const auto& [id, importe] : neto) {
    SCOPED_TRACE(id);
    const std::string direccion = "empleado" + id.substr(4) + "@demo.prueba\n";
    ASSERT_EQ(por_destinatario.count(direccion), 1u);
    const std::string m = por_destinatario[direccion];
    EXPECT_EQ(leer_archivo(m + "/asunto"), "Recibo de n\xC3\xB3mina 2024Q0101");
    EXPECT_NE(leer_archivo(m + "/cuerpo").find("Neto a pagar: $ " + importe),
              std::string::npos);
    const std::string pdf = m + "/adjuntos/recibo_" + id + ".pdf";
    const std::string texto = texto_pdf(pdf);
    EXPECT_NE(texto.find("RECIBO DE N\xC3\x93MINA"), std::string::npos);
    EXPECT_NE(texto.find("Empleado: " + id), std::string::npos) << texto;
    EXPECT_NE(texto.find("$ " + importe), std::string::npos) << texto;
    EXPECT_NE(texto.find("PESOS"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Sueldo"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Impuesto sobre la renta"), std::string::npos);
    // The archived copy is the mailed file.
    EXPECT_EQ(leer_archivo(dir_.ruta() + "/documentos/2024Q0101/recibo_" + id +
                           ".pdf"),
              leer_archivo(pdf));
  }

  // The header, one line per payslip as each is done (the mails go out side
  // by side, so in any order of employees, the counter in order), the end.
  const std::string monitor =
      leer_archivo(dir_.ruta() + "/temporales/recibos.txt");
  std::vector<std::string> lineas;
  for (std::size_t p = 0, q; (q = monitor.find('\n', p)) != std::string::npos;
       p = q + 1)
    lineas.push_back(monitor.substr(p, q - p));
  ASSERT_EQ(lineas.size(), 2u + kEmpleados + 1) << monitor;
  EXPECT_EQ(lineas[0], "Recibos de nomina 2024Q0101");
  EXPECT_EQ(lineas[1], "");
  std::set<std::string> vistos;
  for (int k = 1; k <= kEmpleados; ++k) {
    const std::string& l = lineas[static_cast<std::size_t>(1 + k)];
    EXPECT_EQ(
        l.rfind("00000000" + std::to_string(k) + " de 000000005 :::: ", 0), 0u)
        << l;
    const std::string id = l.substr(28, 8);
    vistos.insert(id);
    EXPECT_EQ(l.substr(36),
              " enviado a empleado" + id.substr(4) + "@demo.prueba");
  }
  EXPECT_EQ(vistos.size(), 5u);
  EXPECT_EQ(lineas.back(), "Proceso concluido.");
  // Only the monitor file is left in the temporary directory.
  int entradas = 0;
  for (const auto& e :
       std::filesystem::directory_iterator(dir_.ruta() + "/temporales")) {
    ++entradas;
    EXPECT_EQ(e.path().filename(), "recibos.txt");
  }
  EXPECT_EQ(entradas, 1);

  const auto filas = filas_bitacora(kAjustes);
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0][0], kUsuario);
  EXPECT_EQ(filas[0][4], "recibos_nomina");
  EXPECT_EQ(filas[0][5], "Recibos de nomina");
  EXPECT_EQ(filas[0][6],
            "Nomina 2024Q0101, recibos: 5, enviados: 5, fallidos: 0");
}

// Without mail the payslips are printed and kept; a payroll the index does
// not hold, or a mail server that refuses, is a numbered failure and 1.
TEST_F(Recibos, SinCorreoYFallas) {
  Sumidero sumidero;
  ASSERT_TRUE(sumidero.activo());
  sembrar(sumidero);

  Hijo h = correr("1||0|");
  ASSERT_EQ(h.estado, 0) << h.salida;
  EXPECT_NE(h.salida.find("00000001|"), std::string::npos);
  EXPECT_NE(h.salida.find("|impreso|\n"), std::string::npos);
  EXPECT_EQ(sumidero.recibidos(), 1);  // the administrator's notice only
  EXPECT_TRUE(std::filesystem::exists(
      dir_.ruta() + "/documentos/2024Q0101/recibo_00000005.pdf"));

  h = correr("1|||", "2099Q0101");
  EXPECT_EQ(h.estado, 1);
  EXPECT_NE(h.salida.find("300: ERROR -> recibos_nomina() :: No existe la "
                          "nomina 2099Q0101 en el indice de nominas.\n"),
            std::string::npos)
      << h.salida;

  h = correr("1|../fuera.txt||");
  EXPECT_EQ(h.estado, 1);
  EXPECT_NE(h.salida.find("200: ERROR -> recibos_nomina() :: El nombre del "
                          "archivo de mensajes no es valido"),
            std::string::npos);

  // The settings point the agent at a port where nothing listens.
  ASSERT_EQ(
      ejecutar_admin("update " + sql_tabla(kAjustes, "01_11_id_empresa") +
                     " set CORREO_PUERTO = " + sql_literal(puerto_cerrado())),
      "");
  h = correr("1|||");
  EXPECT_EQ(h.estado, 1);
  EXPECT_NE(h.salida.find("400: ERROR -> recibos_nomina() :: No fue posible "
                          "enviar el recibo del empleado 00000001 a "
                          "empleado0001@demo.prueba, error: "),
            std::string::npos)
      << h.salida;
  EXPECT_NE(h.salida.find("|correo no enviado|\n"), std::string::npos);
}

}  // namespace
