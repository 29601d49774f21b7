#include "nomina/logs/bitacora.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nomina/context/contexto.h"
#include "nomina/database/sql.h"
#include "nomina/database/tablas.h"
#include "nomina/dates/fechas.h"
#include "support/ajustes_prueba.h"
#include "support/hijo.h"
#include "support/reloj.h"
#include "support/servidor_prueba.h"
#include "support/sumidero.h"
#include "support/temporal.h"

namespace {

using Fila = std::vector<std::string>;

// What precedes the first message of a process that no web server started:
// nothing (the CGI header belongs to the CGI form).
const char kCabecera[] = "";

// Mail through s-nail to the sink, for the administrator admin@empresa.test.
AjustesEmpresa ajustes_s_nail(const Sumidero& sumidero) {
  AjustesEmpresa a;
  a.agente = plantilla_s_nail();
  a.servidor = "127.0.0.1";
  a.puerto = sumidero.puerto();
  a.usuario = "envios";
  a.password = "clave-envios";
  a.remitente = "nomina@empresa.test";
  a.correo = "admin@empresa.test";
  return a;
}

// Settings whose agent is a shell line of the test's, for the
// administrator admin@empresa.test.
AjustesEmpresa ajustes_con_agente(const std::string& agente) {
  AjustesEmpresa a;
  a.agente = agente;
  a.servidor = a.puerto = a.usuario = a.password = "x";
  a.remitente = "nomina@empresa.test";
  a.correo = "admin@empresa.test";
  return a;
}

// The audit database "zd_t7_N", reached from the company "qelvar_t7_N".
class Bitacora : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(contexto_prueba(empresa_de_la_prueba()));
    ASSERT_EQ(crear_bd_ajustes(ajustes_de_la_prueba()), "");
  }

  // Runs bitacora in a child (it writes messages); the result is the exit
  // code there.
  static Hijo llamar(const std::string& movimiento,
                     const std::string& descripcion, int avisar,
                     const std::string& ip = "") {
    return en_hijo([&] {
      entorno.ip_cliente = ip;
      return bitacora(movimiento, descripcion, "20240131_101500", avisar);
    });
  }

  static std::string hoy() {
    return CL004_FECHAS::conver_fmto_fecha(CL004_FECHAS::hoy('F'), '-');
  }

  DirectorioTemporal dir_;
};

// The row holds the seven values exactly, quotes and backslashes included,
// and the date and time of the call; nothing is written to standard output.
TEST_F(Bitacora, EscribeLaFilaDesdeLaLineaDeComandos) {
  const std::string descripcion =
      "O'Brien dijo \"hola\" \\' ); drop table x; -- \\";
  const std::string antes = CL004_FECHAS::hoy('H');
  Hijo h = llamar("Calculo 'nomina'", descripcion, 0);
  const std::string despues = CL004_FECHAS::hoy('H');
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  const auto filas = filas_bitacora(ajustes_de_la_prueba());
  ASSERT_EQ(filas.size(), 1u);
  const Fila& f = filas[0];
  EXPECT_EQ(f[0], sgbd.usuario);
  EXPECT_EQ(f[1], hoy());
  EXPECT_GE(f[2], antes);
  EXPECT_LE(f[2], despues);
  EXPECT_EQ(f[3], "");
  EXPECT_EQ(f[4], "tarelk_07");
  EXPECT_EQ(f[5], "Calculo 'nomina'");
  EXPECT_EQ(f[6], descripcion);
}

// A clock that moves on every reading, across midnight or across a second:
// the row's date and time are those of one moment, the first reading.
int lecturas = 0;
std::tm fin_de_anio() {
  return ++lecturas == 1 ? momento(2024, 12, 31, 23, 59, 59)
                         : momento(2025, 1, 1, 0, 0, 0);
}
std::tm fin_de_mes() {
  return ++lecturas == 1 ? momento(2024, 1, 31, 10, 15, 59)
                         : momento(2024, 2, 1, 10, 16, 0);
}

TEST_F(Bitacora, FechaYHoraDeUnMismoMomento) {
  struct Caso {
    nomina::detail::reloj_local reloj;
    const char* fecha;
    const char* hora;
  };
  const Caso casos[] = {
      {fin_de_anio, "2024-12-31", "23:59:59"},
      {fin_de_mes, "2024-01-31", "10:15:59"},
  };
  for (const Caso& c : casos) {
    ASSERT_EQ(crear_bd_ajustes(ajustes_de_la_prueba()), "");
    Hijo h = en_hijo([&] {
      lecturas = 0;
      RelojFijo r(c.reloj);
      return bitacora("Cierre", "medianoche", "p", 0);
    });
    EXPECT_EQ(h.estado, 0) << h.salida;
    const auto filas = filas_bitacora(ajustes_de_la_prueba());
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0][1], c.fecha);
    EXPECT_EQ(filas[0][2], c.hora);
  }
}

// Run as a CGI program, the client's address is recorded; a company
// database already named "zd_..." is used as it stands.
TEST_F(Bitacora, FormaCgiYNombreDeLaBase) {
  Hijo h = en_hijo([] {
    bd.nombre = ajustes_de_la_prueba();
    entorno.ip_cliente = "192.168.10.20";
    idprog = "nomina_cgi";
    return bitacora("Consulta", "Desde el portal", "p1", 0);
  });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  const auto filas = filas_bitacora(ajustes_de_la_prueba());
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0][3], "192.168.10.20");
  EXPECT_EQ(filas[0][4], "nomina_cgi");
}

// The key is user, date and time: a row whose second is taken takes the
// next free one, across midnight and the year too, and the notice carries
// the time the row got. Runs in one second (a fixed clock) all succeed.
std::tm ultimo_segundo() { return momento(2024, 12, 31, 23, 59, 58); }

TEST_F(Bitacora, ElSegundoOcupadoPasaAlSiguienteLibre) {
  const std::string cuenta = dir_.ruta() + "/cuenta";
  ASSERT_EQ(poner_ajustes(ajustes_de_la_prueba(),
                          ajustes_con_agente("echo $cuerpo >> " + cuenta)),
            "");
  Hijo h = en_hijo([] {
    RelojFijo r(ultimo_segundo);
    int fallos = 0;
    for (const char* d : {"uno", "dos", "tres"})
      fallos += bitacora("Cierre", d, "p", 1);
    return fallos;
  });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  const auto filas = filas_bitacora(ajustes_de_la_prueba());
  ASSERT_EQ(filas.size(), 3u);
  const char* const esperadas[3][3] = {{"2024-12-31", "23:59:58", "uno"},
                                       {"2024-12-31", "23:59:59", "dos"},
                                       {"2025-01-01", "00:00:00", "tres"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(filas[i][1], esperadas[i][0]);
    EXPECT_EQ(filas[i][2], esperadas[i][1]);
    EXPECT_EQ(filas[i][6], esperadas[i][2]);
  }
  const std::string avisos = leer_archivo(cuenta);
  EXPECT_NE(avisos.find(":::: tres :::: Usuario: " + sgbd.usuario +
                        ", Fecha: 2025-01-01, Hora: 00:00:00"),
            std::string::npos)
      << avisos;
}

// The search is bounded: with the next 60 seconds taken the call fails.
// Its message (which may reach a page) shows the server's text but never
// the statement, which goes to standard error only; no mail goes out.
TEST_F(Bitacora, SinSegundoLibreNiInstruccionEnElMensaje) {
  const std::string cuenta = dir_.ruta() + "/cuenta";
  ASSERT_EQ(poner_ajustes(ajustes_de_la_prueba(),
                          ajustes_con_agente("echo $servidor >> " + cuenta)),
            "");
  Hijo h = en_hijo([] {
    RelojFijo r(ultimo_segundo);
    for (int i = 0; i < 60; ++i)
      if (bitacora("Cierre", "lleno", "p", 0) != 0) return 2;
    return bitacora("Cierre", "de mas", "p", 1);
  });
  EXPECT_EQ(h.estado, 1);
  EXPECT_EQ(h.salida, std::string(kCabecera) +
                          "300: ERROR -> bitacora() :: Actualiza bitacora :: "
                          "No es posible registrar el movimiento   >>   "
                          "Mensaje del SGBD: Duplicate entry '" +
                          sgbd.usuario +
                          "-2025-01-01-00:00:57' for key 'PRIMARY'\n");
  EXPECT_NE(h.errores.find("insert into"), std::string::npos) << h.errores;
  EXPECT_EQ(filas_bitacora(ajustes_de_la_prueba()).size(), 60u);
  EXPECT_EQ(leer_archivo(cuenta), "");

  // Any other refusal: the server's text, no statement, and nothing retried.
  Hijo otro = en_hijo([] {
    bd.nombre = "qelvar_t7_sin_ajustes";
    return bitacora("Cierre", "uno", "p", 0);
  });
  EXPECT_EQ(otro.estado, 1);
  EXPECT_EQ(otro.salida.rfind(std::string(kCabecera) +
                                  "300: ERROR -> bitacora() :: Actualiza "
                                  "bitacora :: No es posible registrar el "
                                  "movimiento   >>   Mensaje del SGBD: ",
                              0),
            0u)
      << otro.salida;
  EXPECT_EQ(otro.salida.find("insert"), std::string::npos) << otro.salida;
  EXPECT_EQ(std::count(otro.errores.begin(), otro.errores.end(), '\n'), 1)
      << otro.errores;
}

TEST_F(Bitacora, SinConexionNoEscribeNiMuestraLaClave) {
  Hijo h = en_hijo([] {
    sgbd.puerto = std::stoi(puerto_cerrado());
    sgbd.password = "Secreto-t7-702";
    return bitacora("Cierre", "uno", "p", 1);
  });
  EXPECT_EQ(h.estado, 1);
  EXPECT_EQ(h.salida.rfind(std::string(kCabecera) +
                               "300: ERROR -> bitacora() :: Establece "
                               "conexiones con sgbd :: No es posible conectar",
                           0),
            0u)
      << h.salida;
  EXPECT_EQ(h.salida.find("Secreto-t7-702"), std::string::npos);
  EXPECT_TRUE(filas_bitacora(ajustes_de_la_prueba()).empty());
}

// The end-of-process notice goes to the company's CORREO through the real
// agent and arrives with exactly the expected text.
TEST_F(Bitacora, AvisoPorCorreoAlAdministrador) {
  // The sink takes only this login: the message's arrival proves it.
  Sumidero sumidero("envios", "cl'ave\"$x");
  ASSERT_TRUE(sumidero.activo());
  AjustesEmpresa a = ajustes_s_nail(sumidero);
  a.password = "cl'ave\"$x";
  ASSERT_EQ(poner_ajustes(ajustes_de_la_prueba(), a), "");
  const std::string f = dir_.ruta() + "/F";
  const std::string movimiento = "Cierre \"q1\" $(touch " + f + ")";
  const std::string descripcion = "Nomina 'ord' `touch " + f + "` $cuerpo";
  Hijo h = llamar(movimiento, descripcion, 1, "10.0.0.7");
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  const auto filas = filas_bitacora(ajustes_de_la_prueba());
  ASSERT_EQ(filas.size(), 1u);
  const std::string m = sumidero.correo(1);
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(leer_archivo(m + "/destinatarios"), "admin@empresa.test\n");
  EXPECT_EQ(leer_archivo(m + "/remitente"), "nomina@empresa.test");
  EXPECT_EQ(leer_archivo(m + "/usuario"), "envios");
  EXPECT_EQ(leer_archivo(m + "/asunto"), movimiento);
  EXPECT_EQ(leer_archivo(m + "/cuerpo"),
            "Se ejecuto el proceso: " + movimiento + " :::: " + descripcion +
                " :::: Usuario: " + sgbd.usuario + ", Fecha: " + filas[0][1] +
                ", Hora: " + filas[0][2] +
                ", IP: 10.0.0.7, ID Proceso: 20240131_101500\n");
  EXPECT_NE(access(f.c_str(), F_OK), 0);
}

// A failed notice is an AVISO on standard output; what the agent said goes
// to standard error, never to standard output.
TEST_F(Bitacora, CorreoFallidoDaAvisoYCorreoSinConfigurarNo) {
  AjustesEmpresa a = ajustes_con_agente(
      "echo '<b>salida</b>'; echo 'agente: sin servidor' >&2; exit 3 $servidor");
  ASSERT_EQ(poner_ajustes(ajustes_de_la_prueba(), a), "");
  Hijo h = llamar("Cierre", "uno", 1);
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, std::string(kCabecera) +
                          " \nAVISO :::: No fue posible enviar correo de fin "
                          "de proceso al administrador, error: 3\n \n");
  EXPECT_NE(h.errores.find("agente: sin servidor"), std::string::npos)
      << h.errores;

  // Mail not configured (1004): silence, and the row is still written.
  a.servidor = "";
  ASSERT_EQ(poner_ajustes(ajustes_de_la_prueba(), a), "");
  sleep(1);  // another second, another key
  h = llamar("Cierre", "dos", 1);
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  EXPECT_EQ(filas_bitacora(ajustes_de_la_prueba()).size(), 2u);
}

// The whole road of a suite program, with the example program: entry,
// employee selection, its own query, progress in the monitor file under the
// company's temporary directory, the audit row in the "zd_" database and the
// notice received by the SMTP sink.
TEST(RecorridoCompleto, ListaEmpleadosConMonitorBitacoraYCorreo) {
  ServidorPrueba s;
  ASSERT_TRUE(servidor_prueba(&s));
  const std::string empresa = "qelvar_t7_recorrido";
  const std::string ajustes = "zd_t7_recorrido";
  const auto t = [&](const char* tabla) { return sql_tabla(empresa, tabla); };
  ASSERT_EQ(ejecutar_admin(
                "drop database if exists " + sql_identificador(empresa) +
                "; create database " + sql_identificador(empresa) + "; " +
                CL005_TABLAS::tb_config(empresa, "01_01_tipos_nom") + "; " +
                CL005_TABLAS::tb_generales(empresa, "01_26_indice_nom") + "; " +
                CL005_TABLAS::tb_empleados(empresa, "01_16_empleados_r1") +
                "; insert into " + t("01_01_tipos_nom") +
                " (ID_TIPO_NOMINA, DESCRIPCION, CLASIFICADORES) values"
                " ('Q01', 'Quincenal', 'AB'); insert into " +
                t("01_26_indice_nom") +
                " (ID_TABLA_NOM, ID_TABLA_EST, ID_TIPO_NOMINA, ESTADO) values"
                " ('2024Q0102', 'e2024q01', 'Q01', 'A'); insert into " +
                t("01_16_empleados_r1") +
                " (ID_EMPLEADO, APELLIDO_PATERNO, APELLIDO_MATERNO, NOMBRE,"
                " CLASIFICADOR, BAJA, FECHA_BAJA) values"
                " ('00000001', 'LOPEZ', 'RUIZ', 'ANA', 'A', 'N', '1970-01-01'),"
                " ('00000002', 'SOTO', '', 'JUAN', 'B', 'N', '1970-01-01'),"
                " ('00000003', 'DIAZ', '', 'LUIS', 'C', 'N', '1970-01-01')"),
            "");
  ASSERT_EQ(crear_bd_ajustes(ajustes), "");
  Sumidero sumidero;
  ASSERT_TRUE(sumidero.activo());
  DirectorioTemporal dir;
  AjustesEmpresa a = ajustes_s_nail(sumidero);
  a.temporales_dir = dir.ruta() + "/";
  ASSERT_EQ(poner_ajustes(ajustes, a), "");

  // Process 1 needs no check of the user's privileges.
  const std::string conexion = s.host + "|" + s.usuario + "|" + s.password +
                               "|" + std::to_string(s.puerto) + "|" + empresa +
                               "|||" + empresa + "||||";
  const Hijo h = ejecutar({NOMINA_LISTA_EMPLEADOS, conexion, "|1|", "Q01",
                           "2024Q0102", "1|||monitor.txt|"});
  EXPECT_EQ(h.estado, 0) << h.errores;
  EXPECT_EQ(h.salida,
            "00000001|LOPEZ|RUIZ|ANA|\n"
            "00000002|SOTO||JUAN|\n"
            "Empleados: 2\n");
  EXPECT_EQ(leer_archivo(dir.ruta() + "/monitor.txt"),
            "Lista de empleados\n\n"
            "000000001 de 000000002 :::: 00000001\n"
            "000000002 de 000000002 :::: 00000002\n"
            "Proceso concluido.\n");

  const auto filas = filas_bitacora(ajustes);
  ASSERT_EQ(filas.size(), 1u);
  const std::string descripcion =
      "Tipo de nomina Q01, nomina 2024Q0102, empleados: 2";
  EXPECT_EQ(filas[0][0], s.usuario);
  EXPECT_EQ(filas[0][3], "");
  // The example names itself; the audit row carries its identifier.
  EXPECT_EQ(filas[0][4], "lista_empleados");
  EXPECT_EQ(filas[0][5], "Lista de empleados");
  EXPECT_EQ(filas[0][6], descripcion);

  const std::string m = sumidero.correo(1);
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(leer_archivo(m + "/destinatarios"), "admin@empresa.test\n");
  EXPECT_EQ(leer_archivo(m + "/asunto"), "Lista de empleados");
  const std::string cuerpo = leer_archivo(m + "/cuerpo");
  const std::string inicio =
      "Se ejecuto el proceso: Lista de empleados :::: " + descripcion +
      " :::: Usuario: " + s.usuario + ", Fecha: " + filas[0][1] +
      ", Hora: " + filas[0][2] + ", IP: , ID Proceso: ";
  EXPECT_EQ(cuerpo.rfind(inicio, 0), 0u) << cuerpo;
  // The process identifier, YYYYMMDD_HHMMSS, and the line end.
  EXPECT_EQ(cuerpo.size(), inicio.size() + 15 + 1) << cuerpo;
  EXPECT_EQ(cuerpo.find(s.password), std::string::npos);

  // The monitor file's name comes from the caller: one with a directory part
  // is refused before anything is written, so it cannot reach outside the
  // temporary directory.
  const std::string fuera = dir.ruta() + "/../fuera_t7_monitor.txt";
  const Hijo r = ejecutar({NOMINA_LISTA_EMPLEADOS, conexion, "|1|", "Q01",
                           "2024Q0102", "1|||../fuera_t7_monitor.txt|"});
  EXPECT_EQ(r.estado, 1);
  EXPECT_NE(r.salida.find("200: ERROR -> lista_empleados() :: El nombre del "
                          "archivo de mensajes no es valido"),
            std::string::npos)
      << r.salida;
  EXPECT_NE(access(fuera.c_str(), F_OK), 0);
  EXPECT_EQ(filas_bitacora(ajustes).size(), 1u);
}

}  // namespace
