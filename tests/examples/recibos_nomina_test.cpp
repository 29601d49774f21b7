// The payslip run as a suite programmer runs it: a demo company made by
// empresa_demo on the test server, recibos_nomina from the command line, the
// mail at a real SMTP sink through s-nail, and the PDFs read back with
// poppler.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "examples/recibos_prueba.h"
#include "nomina/mail/correo.h"
#include "support/ajustes_prueba.h"
#include "support/sumidero.h"

namespace {

constexpr int kEmpleados = 5;

std::vector<std::string> lineas_de(const std::string& texto) {
  std::vector<std::string> l;
  for (std::size_t p = 0, q; (q = texto.find('\n', p)) != std::string::npos;
       p = q + 1)
    l.push_back(texto.substr(p, q - p));
  return l;
}

class Recibos : public PruebaRecibos {};

// Every employee gets one mail with the right payslip; the run leaves its
// progress, its copies, its journal and its audit row, and no working
// directory.
TEST_F(Recibos, UnCorreoConSuReciboPorEmpleado) {
  ASSERT_TRUE(sembrar(kEmpleados));
  const Hijo h = c.correr("1|recibos.txt||");
  ASSERT_EQ(h.estado, 0) << h.salida << h.errores;
  EXPECT_TRUE(contiene(h.salida,
                       "Recibos: 5, enviados: 5, enviados antes: 0, sin "
                       "correo: 0, inciertos: 0, fallidos: 0\n"))
      << h.salida;

  const auto neto = c.netos();
  ASSERT_EQ(neto.size(), 5u);
  std::map<std::string, std::string> por_destinatario;
  // One mail per employee, and the end-of-process notice to the company's
  // administrator.
  for (int n = 1; n <= kEmpleados + 1; ++n) {
    const std::string m = sumidero.correo(n);
    ASSERT_FALSE(m.empty()) << "mail " << n;
    por_destinatario[leer_archivo(m + "/destinatarios")] = m;
  }
  EXPECT_EQ(sumidero.recibidos(), kEmpleados + 1);
  ASSERT_EQ(por_destinatario.count("administracion@demo.prueba\n"), 1u);
  for (const auto& [id, importe] : neto) {
    SCOPED_TRACE(id);
    const std::string direccion = "empleado" + id.substr(4) + "@demo.prueba\n";
    ASSERT_EQ(por_destinatario.count(direccion), 1u);
    const std::string m = por_destinatario[direccion];
    EXPECT_EQ(leer_archivo(m + "/asunto"), "Recibo de n\xC3\xB3mina 2024Q0101");
    EXPECT_TRUE(
        contiene(leer_archivo(m + "/cuerpo"), "Neto a pagar: $ " + importe));
    const std::string pdf = m + "/adjuntos/recibo_" + id + ".pdf";
    const std::string texto = texto_pdf(pdf);
    for (const std::string& parte :
         {std::string("RECIBO DE N\xC3\x93MINA"), "Empleado: " + id,
          "$ " + importe, std::string("PESOS"), std::string("Sueldo"),
          std::string("Impuesto sobre la renta"),
          "CURP: DEMO" + id.substr(2) + "HDFXXX0" + id.substr(7),
          "Seguridad social: 9" + id.substr(0, 2) + id,
          std::string("D\xC3\xAD"
                      "as pagados: 15"),
          std::string("Fecha de pago: 15/01/2024"),
          std::string("RFC: CNA900101AB1"),
          std::string("Periodo del 01/01/2024 al 15/01/2024"),
          std::string("P\xC3\xA1gina 1 de 1")})
      EXPECT_TRUE(contiene(texto, parte)) << parte << "\n" << texto;
    // The archived copy is the mailed file.
    EXPECT_EQ(leer_archivo(c.documentos() + "2024Q0101/recibo_" + id + ".pdf"),
              leer_archivo(pdf));
  }

  // The header, one line per payslip as each is done, the end.
  const std::vector<std::string> lineas =
      lineas_de(leer_archivo(c.dir() + "/temporales/recibos.txt"));
  ASSERT_EQ(lineas.size(), 2u + kEmpleados + 1);
  EXPECT_EQ(lineas[0], "Recibos de nomina 2024Q0101");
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
  std::vector<std::string> entradas;
  for (const auto& e :
       std::filesystem::directory_iterator(c.dir() + "/temporales"))
    entradas.push_back(e.path().filename());
  EXPECT_EQ(entradas, std::vector<std::string>{"recibos.txt"});

  // The journal beside the copies: the run, each payslip printed, each mail
  // about to go and accepted, the audit row, the end.
  const std::string diario =
      leer_archivo(c.documentos() + "2024Q0101/diario_recibos.txt");
  const std::vector<std::string> registros = lineas_de(diario);
  ASSERT_GE(registros.size(), 1u + 3 * kEmpleados + 2) << diario;
  EXPECT_EQ(registros.front().rfind("inicio|", 0), 0u);
  EXPECT_TRUE(contiene(registros.front(), "|" + c.usuario() + "|correo|"));
  for (int k = 1; k <= kEmpleados; ++k) {
    const std::string id = "0000000" + std::to_string(k);
    const std::string a = "empleado000" + std::to_string(k) + "@demo.prueba";
    const auto impreso = diario.find("impreso|" + id + "|\n");
    const auto enviando = diario.find("enviando|" + id + "|" + a + "|\n");
    const auto enviado = diario.find("\nenviado|" + id + "|" + a + "|\n");
    EXPECT_LT(impreso, enviando) << id;
    EXPECT_LT(enviando, enviado) << id;
    EXPECT_NE(enviado, std::string::npos) << id;
  }
  EXPECT_EQ(registros[registros.size() - 2].rfind("bitacora|", 0), 0u);
  EXPECT_EQ(registros.back().rfind("fin|", 0), 0u);
  struct stat e;
  ASSERT_EQ(stat((c.documentos() + "2024Q0101/diario_recibos.txt").c_str(), &e),
            0);
  EXPECT_EQ(e.st_mode & 0777, 0600u);

  const auto filas = filas_bitacora(c.ajustes());
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0][0], c.usuario());
  EXPECT_EQ(filas[0][4], "recibos_nomina");
  EXPECT_EQ(filas[0][5], "Recibos de nomina");
  EXPECT_EQ(filas[0][6],
            "Nomina 2024Q0101, recibos: 5, enviados: 5, enviados antes: 0, "
            "sin correo: 0, inciertos: 0, fallidos: 0");

  // A second run finds everything done: it mails nobody, says so, and is
  // done (0); asked for a full resend it mails everyone again.
  const Hijo otra = c.correr("1|||");
  EXPECT_EQ(otra.estado, 0) << otra.salida;
  EXPECT_TRUE(contiene(otra.salida, "|enviado antes|\n")) << otra.salida;
  EXPECT_TRUE(contiene(otra.salida,
                       "Recibos: 5, enviados: 0, enviados antes: "
                       "5, sin correo: 0, inciertos: 0"))
      << otra.salida;
  EXPECT_EQ(sumidero.recibidos(), kEmpleados + 2);  // the notice only
  const Hijo todo = c.correr("1|||1|");
  EXPECT_EQ(todo.estado, 0) << todo.salida;
  EXPECT_TRUE(contiene(todo.salida,
                       "Recibos: 5, enviados: 5, enviados antes: "
                       "0,"))
      << todo.salida;
  EXPECT_EQ(sumidero.recibidos(), 2 * kEmpleados + 3);
}

// Without mail the payslips are printed and kept; a refused mail is a
// numbered failure and 1, and the rerun mails only those not yet sent.
TEST_F(Recibos, SinCorreoYCorreoRechazado) {
  ASSERT_TRUE(sembrar(kEmpleados));

  Hijo h = c.correr("1||0|");
  ASSERT_EQ(h.estado, 0) << h.salida;
  EXPECT_TRUE(contiene(h.salida, "00000001|"));
  EXPECT_TRUE(contiene(h.salida, "|impreso|\n"));
  EXPECT_TRUE(contiene(h.salida, "Recibos: 5, impresos: 5, fallidos: 0\n"))
      << h.salida;
  EXPECT_EQ(sumidero.recibidos(), 1);  // the administrator's notice only
  EXPECT_TRUE(std::filesystem::exists(c.documentos() +
                                      "2024Q0101/recibo_00000005.pdf"));

  // The settings point the agent at a port where nothing listens.
  ASSERT_EQ(c.sql("update {ajustes}.`01_11_id_empresa` set CORREO_PUERTO = '" +
                  puerto_cerrado() + "'"),
            "");
  h = c.correr("1|||");
  EXPECT_EQ(h.estado, 1);
  EXPECT_TRUE(contiene(h.salida,
                       "400: ERROR -> recibos_nomina() :: No fue posible "
                       "enviar el recibo del empleado "))
      << h.salida;
  EXPECT_TRUE(contiene(h.salida, "|correo no enviado a empleado0001"));
  EXPECT_TRUE(contiene(h.salida, "fallidos: 5\n")) << h.salida;

  ASSERT_EQ(c.sql("update {ajustes}.`01_11_id_empresa` set CORREO_PUERTO = '" +
                  sumidero.puerto() + "'"),
            "");
  h = c.correr("1|||");
  EXPECT_EQ(h.estado, 0) << h.salida;
  EXPECT_TRUE(contiene(h.salida, "enviados: 5, enviados antes: 0")) << h.salida;
  EXPECT_EQ(sumidero.recibidos(), 1 + 5 + 1);
}

// Refused before anything is done: status 2, nothing printed, nothing
// mailed, no journal.
TEST_F(Recibos, RechazosAntesDeEmpezar) {
  ASSERT_TRUE(sembrar(2));
  struct Caso {
    const char* nombre;
    std::string proceso, referencia, opciones, mensaje;
  };
  const Caso casos[] = {
      // Process numbers 1 to 99 check no user and no privilege.
      {"proceso 50", "|50|", kNominaDemo, "1|||",
       "100: ERROR -> recibos_nomina() :: El numero de proceso 50 no valida "
       "al usuario"},
      {"proceso 1", "|1|", kNominaDemo, "1|||",
       "100: ERROR -> recibos_nomina() :: El numero de proceso 1 no"},
      {"referencia con directorio", "|150|", "../../fuera", "1|||",
       "200: ERROR -> recibos_nomina() :: La referencia de nomina no es "
       "valida, debe ser un nombre sin directorio: ../../fuera\n"},
      {"referencia ..", "|150|", "..", "1|||",
       "200: ERROR -> recibos_nomina() :: La referencia de nomina no es "
       "valida"},
      {"monitor con directorio", "|150|", kNominaDemo, "1|../fuera.txt||",
       "200: ERROR -> recibos_nomina() :: El nombre del archivo de mensajes "
       "no es valido"},
      {"nomina desconocida", "|150|", "2099Q0101", "1|||",
       "300: ERROR -> recibos_nomina() :: No existe la nomina 2099Q0101 en el "
       "indice de nominas.\n"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    const Hijo h = c.correr(k.opciones, k.referencia, k.proceso);
    EXPECT_EQ(h.estado, 2) << h.salida;
    EXPECT_TRUE(contiene(h.salida, k.mensaje)) << h.salida;
  }
  EXPECT_EQ(sumidero.recibidos(), 0);
  EXPECT_FALSE(std::filesystem::exists(c.documentos() + "2024Q0101"));
  EXPECT_FALSE(std::filesystem::exists(
      std::filesystem::path(c.dir()).parent_path() / "fuera"));
  EXPECT_TRUE(filas_bitacora(c.ajustes()).empty());
}

// Every movement read is printed or reported: an unknown concept, another
// type with an amount, or no movement at all fail that employee by name,
// and only that one.
TEST_F(Recibos, MovimientosQueNoSePuedenImprimir) {
  ASSERT_TRUE(sembrar(4));
  ASSERT_EQ(c.sql("insert into {historica}.`2024Q0101` (ID_EMPLEADO, "
                  "ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO, CONSECUTIVO, IMPORTE) "
                  "values ('00000002', 'P', '099', '001', 1000.00), "
                  "('00000003', 'X', '001', '001', 12.50), "
                  "('00000001', 'X', '002', '001', 0);"
                  "delete from {historica}.`2024Q0101` where ID_EMPLEADO = "
                  "'00000004'"),
            "");
  const Hijo h = c.correr("1|||");
  EXPECT_EQ(h.estado, 1) << h.salida;
  for (const char* m :
       {"300: ERROR -> recibos_nomina() :: El recibo del empleado 00000002 ( "
        "Luc\xC3\xAD"
        "a Mu\xC3\xB1"
        "oz Garc\xC3\xAD"
        "a ) no se imprime: el concepto P099 no existe en el catalogo de "
        "conceptos, importe 1,000.00.\n",
        "300: ERROR -> recibos_nomina() :: El recibo del empleado 00000003 ( "
        "Jos\xC3\xA9 N\xC3\xBA\xC3\xB1"
        "ez Garc\xC3\xAD"
        "a ) no se imprime: el movimiento X001 no es percepcion ni deduccion, "
        "importe 12.50.\n",
        "300: ERROR -> recibos_nomina() :: El empleado 00000004 ( Ana "
        "Sof\xC3\xAD"
        "a Ord\xC3\xB3\xC3\xB1"
        "ez Garc\xC3\xAD"
        "a ) no tiene movimientos en la nomina 2024Q0101; no se imprime ni se "
        "envia su recibo.\n",
        "00000002|", "|recibo no impreso|\n", "00000004|",
        "|0.00|sin movimientos|\n",
        "00000001|Juan Pe\xC3\xB1"
        "a Garc\xC3\xAD"
        "a|3,423.64|enviado a empleado0001@demo.prueba|\n",
        "Recibos: 4, enviados: 1, enviados antes: 0, sin correo: 0, "
        "inciertos: 0, fallidos: 3\n"})
    EXPECT_TRUE(contiene(h.salida, m)) << m << "\n" << h.salida;
  EXPECT_EQ(sumidero.recibidos(), 2);  // employee 1 and the notice
  EXPECT_FALSE(std::filesystem::exists(c.documentos() +
                                       "2024Q0101/recibo_00000002.pdf"));
}

// Identifiers whose order in the table's collation is not their byte
// order: every movement stays with its employee.
TEST_F(Recibos, IdentificadoresEnOtroOrden) {
  ASSERT_TRUE(sembrar(1));
  ASSERT_EQ(
      c.sql(
          "insert into {historica}.e2024q0101 (ID_EMPLEADO, NOMBRE, "
          "CLASIFICADOR, BAJA) values ('EMP-0005', 'Cinco', 'A', 'N'), "
          "('EMP_0006', 'Seis', 'A', 'N'), ('emp.0007', 'Siete', 'A', 'N');"
          "insert into {historica}.`2024Q0101` (ID_EMPLEADO, ID_CONCEPTO_TIPO, "
          "ID_CONCEPTO_CODIGO, CONSECUTIVO, IMPORTE) values "
          "('EMP-0005', 'P', '001', '001', 5000), "
          "('EMP-0005', 'D', '001', '001', 500.25), "
          "('EMP_0006', 'P', '001', '001', 6000), "
          "('emp.0007', 'P', '001', '001', 7000)"),
      "");
  const Hijo h = c.correr("1||0|");
  EXPECT_EQ(h.estado, 0) << h.salida;
  for (const char* l : {"EMP-0005|Cinco|4,499.75|impreso|\n",
                        "EMP_0006|Seis|6,000.00|impreso|\n",
                        "emp.0007|Siete|7,000.00|impreso|\n"})
    EXPECT_TRUE(contiene(h.salida, l)) << l << h.salida;
}

// A payslip longer than a page: 60 movements flow onto a second page, each
// page with its header and its number, the totals on the last one, and the
// printed lines add up to the printed totals; amounts of a fraction of a
// cent are rounded line by line as printed.
TEST_F(Recibos, ReciboDeDosPaginasQueSuma) {
  ASSERT_TRUE(sembrar(2, 2));
  std::string valores;
  for (int i = 0; i < 58; ++i) {
    const std::string n = std::to_string(i + 2);
    valores += std::string(valores.empty() ? "" : ", ") +
               "('00000001', 'P', '003', '" + std::string(3 - n.size(), '0') +
               n + "', " + std::to_string(100 + i) + ".25)";
  }
  // Four lines of half a cent each print 0.01 each, and add up to 0.04.
  for (int i = 0; i < 4; ++i)
    valores += ", ('00000002', 'D', '009', '00" + std::to_string(i + 1) +
               "', 0.00500)";
  ASSERT_EQ(c.sql("insert into {historica}.`2024Q0101` (ID_EMPLEADO, "
                  "ID_CONCEPTO_TIPO, ID_CONCEPTO_CODIGO, CONSECUTIVO, IMPORTE) "
                  "values " +
                  valores),
            "");
  const Hijo h = c.correr("1||0|");
  ASSERT_EQ(h.estado, 0) << h.salida;
  const std::string uno = c.documentos() + "2024Q0101/recibo_00000001.pdf";
  EXPECT_EQ(paginas_pdf(uno), 2) << h.salida;
  const std::string texto = texto_pdf(uno);
  const std::size_t corte = texto.find('\f');
  ASSERT_NE(corte, std::string::npos);
  const std::string primera = texto.substr(0, corte);
  const std::string segunda = texto.substr(corte + 1);
  for (const std::string& pagina : {primera, segunda}) {
    EXPECT_TRUE(contiene(pagina, "Empleado: 00000001")) << pagina;
    EXPECT_TRUE(contiene(pagina, "RECIBO DE N\xC3\x93MINA"));
  }
  EXPECT_TRUE(contiene(primera, "P\xC3\xA1gina 1 de 2"));
  EXPECT_TRUE(contiene(primera,
                       "Contin\xC3\xBA"
                       "a en la p\xC3\xA1gina siguiente"));
  EXPECT_FALSE(contiene(primera, "NETO A PAGAR"));
  EXPECT_TRUE(contiene(segunda, "P\xC3\xA1gina 2 de 2"));
  EXPECT_TRUE(contiene(segunda, "NETO A PAGAR"));
  EXPECT_TRUE(contiene(segunda, "Recib\xC3\xAD de conformidad"));
  // Every one of the 60 movements appears once, across both pages.
  int filas = 0;
  for (int i = 0; i < 58; ++i)
    filas += contiene(texto, std::to_string(100 + i) + ".25");
  EXPECT_EQ(filas, 58);
  const auto neto = c.netos();
  EXPECT_TRUE(contiene(segunda, "$ " + neto.at("00000001"))) << segunda;

  const std::string dos =
      texto_pdf(c.documentos() + "2024Q0101/recibo_00000002.pdf");
  std::size_t centavos = 0;
  for (std::size_t p = 0; (p = dos.find(" 0.01\n", p)) != std::string::npos;
       ++p)
    ++centavos;
  EXPECT_EQ(centavos, 4u) << dos;
  EXPECT_TRUE(contiene(dos, "$ " + neto.at("00000002"))) << dos;
}

// Long texts stay inside their columns: no two words overlap and none
// leaves the page.
TEST_F(Recibos, TextosLargosEnSusColumnas) {
  ASSERT_TRUE(sembrar(1, 8));
  const std::string largo =
      "Prolongacion de la Avenida de los Insurgentes Sur numero 3500 int 12";
  ASSERT_EQ(
      c.sql(
          "update {ajustes}.`01_11_id_empresa` set RAZON_SOCIAL = "
          "'Comercializadora y Distribuidora Internacional de Productos "
          "Alimenticios del Norte, S.A. de C.V.', DIRECCION = '" +
          largo + "', COLONIA = 'Insurgentes Mixcoac Ampliacion Norte';" +
          "update {base}.`01_03_conceptos_nom` set DESCRIPCION = "
          "'Compensacion extraordinaria por trabajo en dias de descanso y "
          "festivos' where ID_CONCEPTO_CODIGO in ('001', "
          "'002');" +
          "update {historica}.e2024q0101 set NOMBRE = 'Maria de los Angeles "
          "Guadalupe', APELLIDO_PATERNO = 'Fernandez de Cordoba Ruiz', "
          "APELLIDO_MATERNO = 'Villasenor y Castellanos', PUESTO = 'Coordinador regional de "
          "operaciones logisticas y distribucion de mercancias', AREA = "
          "'Direccion general de administracion y finanzas corporativas', "
          "CURP = 'AAAA000000HDFXXX00XX', SEGURIDAD_SOCIAL = "
          "'123456789012345'"),
      "");
  const Hijo h = c.correr("1||0|");
  ASSERT_EQ(h.estado, 0) << h.salida;
  const std::string pdf = c.documentos() + "2024Q0101/recibo_00000001.pdf";
  const Hijo bbox = ejecutar({"pdftotext", "-bbox", pdf, "-"});
  ASSERT_EQ(bbox.estado, 0) << bbox.errores;
  struct Palabra {
    double x0, y0, x1, y1;
    std::string texto;
  };
  std::vector<Palabra> palabras;
  double ancho = 0, alto = 0;
  auto numero = [](const std::string& l, const std::string& atributo) {
    const std::size_t p = l.find(atributo + "=\"");
    return p == std::string::npos
               ? -1.0
               : std::atof(l.c_str() + p + atributo.size() + 2);
  };
  for (const std::string& l : lineas_de(bbox.salida)) {
    if (contiene(l, "<page ")) {
      ancho = numero(l, "width");
      alto = numero(l, "height");
    }
    if (!contiene(l, "<word ")) continue;
    const std::size_t a = l.find('>'), b = l.rfind("</word>");
    palabras.push_back({numero(l, "xMin"), numero(l, "yMin"), numero(l, "xMax"),
                        numero(l, "yMax"), l.substr(a + 1, b - a - 1)});
  }
  ASSERT_GT(palabras.size(), 100u);
  ASSERT_GT(ancho, 0);
  for (std::size_t i = 0; i < palabras.size(); ++i) {
    const Palabra& p = palabras[i];
    EXPECT_TRUE(p.x0 >= 0 && p.y0 >= 0 && p.x1 <= ancho && p.y1 <= alto)
        << p.texto << " leaves the page";
    for (std::size_t j = i + 1; j < palabras.size(); ++j) {
      const Palabra& q = palabras[j];
      // Boxes of one line may touch; they must not cover each other.
      const double dx = std::min(p.x1, q.x1) - std::max(p.x0, q.x0);
      const double dy = std::min(p.y1, q.y1) - std::max(p.y0, q.y0);
      EXPECT_FALSE(dx > 0.5 && dy > 0.5)
          << "\"" << p.texto << "\" and \"" << q.texto << "\" overlap";
    }
  }
  // Shortened texts show that they were, with the mark.
  const std::string texto = texto_pdf(pdf);
  EXPECT_TRUE(contiene(texto, "\xE2\x80\xA6")) << texto;
  EXPECT_TRUE(contiene(texto, "Prolongacion de la Avenida")) << texto;
}

// What the company configured and the program cannot use is said once: a
// logo it cannot read (the payslips go out without it), an agent that does
// not exist (named).
TEST_F(Recibos, LogoIlegibleYAgenteInexistente) {
  ASSERT_TRUE(sembrar(3));
  ASSERT_EQ(c.sql("update {ajustes}.`01_11_id_empresa` set ADICIONAL_01 = '" +
                  c.dir() +
                  "/no-existe.png', CORREO_AGENTE = "
                  "'agente-que-no-existe -s $asunto $destinatario'"),
            "");
  const Hijo h = c.correr("1|||");
  EXPECT_EQ(h.estado, 1) << h.salida;
  const std::string aviso =
      "AVISO :::: recibos_nomina() :: No es posible leer el logotipo " +
      c.dir() + "/no-existe.png; los recibos se imprimen sin el.\n";
  ASSERT_TRUE(contiene(h.salida, aviso)) << h.salida;
  EXPECT_EQ(h.salida.find(aviso), h.salida.rfind(aviso));
  const std::string agente =
      "no se encuentra el agente de correo ( /bin/sh: 1: "
      "agente-que-no-existe: not found )";
  ASSERT_TRUE(contiene(h.salida, agente)) << h.salida;
  EXPECT_EQ(h.salida.find(agente), h.salida.rfind(agente)) << h.salida;
  EXPECT_TRUE(contiene(h.salida, "|correo no enviado a empleado0003@"));
  // Printed all the same, without the logo.
  EXPECT_TRUE(std::filesystem::exists(c.documentos() +
                                      "2024Q0101/recibo_00000003.pdf"));
}

// The demo company's agent template is in s-nail's current syntax: a mail
// sent with it draws no warning from the agent (the obsolete credential
// variables it used drew four per mail).
TEST_F(Recibos, LaPlantillaDeLaDemoNoDaAvisos) {
  ASSERT_TRUE(sembrar(1));
  est_envio_resultado r;
  EXPECT_EQ(
      correo(0, c.agente(), "127.0.0.1", sumidero.puerto(), "nomina",
             "Clave-de-correo", "nomina@demo.prueba",
             "administracion@demo.prueba", "Asunto", "Cuerpo", "", "", &r),
      0)
      << r.errores;
  EXPECT_EQ(r.errores, "");
  EXPECT_EQ(sumidero.recibidos(), 1);
}

// On a terminal the run keeps a progress line on standard error, updated in
// place; standard output has one line per employee, and nothing else.
TEST_F(Recibos, ProgresoEnLaTerminal) {
  ASSERT_TRUE(sembrar(kEmpleados));
  const std::string salida = c.dir() + "/salida.txt";
  const std::string conexion = c.conexion();
  int maestro = -1;
  const pid_t pid = forkpty(&maestro, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
    execl(NOMINA_RECIBOS, NOMINA_RECIBOS, conexion.c_str(), "|150|",
          kNominaDemo, "1||0|", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string terminal;
  char bloque[4096];
  for (;;) {
    const ssize_t n = read(maestro, bloque, sizeof bloque);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO once the program has closed the terminal
    terminal.append(bloque, static_cast<std::size_t>(n));
  }
  close(maestro);
  int estado = 0;
  ASSERT_EQ(waitpid(pid, &estado, 0), pid);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << terminal;
  EXPECT_TRUE(contiene(terminal,
                       "\r\x1B[KRecibos de nomina 2024Q0101: 0 de 5, "
                       "fallidos 0, 0 s"))
      << terminal;
  EXPECT_TRUE(contiene(terminal,
                       "\r\x1B[KRecibos de nomina 2024Q0101: 5 de 5, "
                       "fallidos 0, "))
      << terminal;
  const std::string lineas = leer_archivo(salida);
  EXPECT_EQ(lineas.find('\r'), std::string::npos) << lineas;
  EXPECT_EQ(lineas_de(lineas).size() >= 6u, true) << lineas;
  EXPECT_TRUE(contiene(lineas, "00000005|")) << lineas;
  EXPECT_FALSE(contiene(lineas, "fallidos 0, ")) << lineas;
}

}  // namespace
