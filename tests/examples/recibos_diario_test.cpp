// The payslip run's journal and lock under the conditions an office meets:
// two runs at once, a run killed in the middle and run again, an agent that
// hangs, and a run with no environment at all (as cron or a web server
// starts it). The mail goes through s-nail to a real SMTP sink, whose count
// of messages per recipient is the measure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "examples/recibos_prueba.h"
#include "nomina/database/sql.h"
#include "support/sumidero.h"

namespace {

using Reloj = std::chrono::steady_clock;

// Mails received per recipient.
std::map<std::string, int> por_destinatario(const Sumidero& s) {
  std::map<std::string, int> cuenta;
  for (int n = 1; n <= s.recibidos(); ++n) {
    std::string d = leer_archivo(s.correo(n) + "/destinatarios");
    if (!d.empty() && d.back() == '\n') d.pop_back();
    ++cuenta[d];
  }
  return cuenta;
}

// Waits until `hecho` holds, for at most `segundos`.
template <typename F>
bool esperar(F hecho, double segundos) {
  const auto fin = Reloj::now() + std::chrono::duration<double>(segundos);
  while (!hecho()) {
    if (Reloj::now() > fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int esperar_hijo(pid_t pid) {
  int estado = 0;
  if (waitpid(pid, &estado, 0) != pid) return -1;
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
}

// Has the agent run the shell text `orden` before its own template; "" or
// the error.
std::string anteponer_al_agente(const CompaniaRecibos& c,
                                const std::string& orden) {
  return c.sql(
      "update {ajustes}.`01_11_id_empresa` set CORREO_AGENTE = concat(" +
      sql_literal(orden) + ", CORREO_AGENTE)");
}

// Takes away the `orden` that anteponer_al_agente put before the template.
std::string quitar_del_agente(const CompaniaRecibos& c,
                              const std::string& orden) {
  return c.sql(
      "update {ajustes}.`01_11_id_empresa` set CORREO_AGENTE = "
      "substring(CORREO_AGENTE, " +
      std::to_string(orden.size() + 1) + ")");
}

// The agent takes its time, so that a run is still mailing when the test
// acts.
std::string lento(const CompaniaRecibos& c, const char* segundos) {
  return anteponer_al_agente(c, "sleep " + std::string(segundos) + "; ");
}

// A second payroll of the same company, closed, with the same employees
// and movements.
std::string segunda_nomina(const CompaniaRecibos& c) {
  return c.sql(
      "create table {historica}.`2024Q0102` like {historica}.`2024Q0101`;"
      "insert into {historica}.`2024Q0102` select * from "
      "{historica}.`2024Q0101`;"
      "insert into {base}.`01_26_indice_nom` (ID_TABLA_NOM, ID_TABLA_EST, "
      "ID_TIPO_NOMINA, DESCRIPCION, FECHA_INICIO, FECHA_FIN, ESTADO) values "
      "('2024Q0102', 'e2024q0101', 'Q01', 'Segunda quincena de enero de "
      "2024', '2024-01-16', '2024-01-31', 'C')");
}

class DiarioRecibos : public PruebaRecibos {};

// While a run of a payroll is mailing, a second run of it is refused at
// once; runs of two payrolls go side by side and both complete.
TEST_F(DiarioRecibos, DosCorridasALaVez) {
  ASSERT_TRUE(sembrar(3));
  ASSERT_EQ(lento(c, "1"), "");
  ASSERT_EQ(segunda_nomina(c), "");

  const std::string salida = c.dir() + "/primera.txt";
  const pid_t primera = c.lanzar("1|||", salida);
  ASSERT_GT(primera, 0);
  const std::string diario = c.documentos() + "2024Q0101/diario_recibos.txt";
  ASSERT_TRUE(esperar(
      [&] { return contiene(leer_archivo(diario), "\nenviando|"); }, 20));
  const auto antes = Reloj::now();
  const Hijo segunda = c.correr("1|||");
  EXPECT_LT(Reloj::now() - antes, std::chrono::seconds(1));
  EXPECT_EQ(segunda.estado, 2) << segunda.salida;
  EXPECT_TRUE(contiene(segunda.salida,
                       "200: ERROR -> recibos_nomina() :: La nomina 2024Q0101 "
                       "ya se esta procesando en otra ejecucion; intente "
                       "cuando termine.\n"))
      << segunda.salida;
  // The other payroll runs meanwhile.
  const Hijo otra = c.correr("1|||", "2024Q0102");
  EXPECT_EQ(otra.estado, 0) << otra.salida;
  EXPECT_EQ(esperar_hijo(primera), 0) << leer_archivo(salida);
  EXPECT_TRUE(contiene(leer_archivo(salida), "enviados: 3, enviados antes: 0"));

  // Three employees, two payrolls: two mails each, and two notices.
  const auto cuenta = por_destinatario(sumidero);
  for (const char* d : {"empleado0001@demo.prueba", "empleado0002@demo.prueba",
                        "empleado0003@demo.prueba"})
    EXPECT_EQ(cuenta.count(d) ? cuenta.at(d) : 0, 2) << d;
  EXPECT_EQ(sumidero.recibidos(), 8);
}

// A run killed with SIGKILL while mailing, then run again: every employee
// has received exactly one mail, whatever the moment of the kill; the
// mails whose agents were running when the run died are of unknown fate and
// not sent again.
TEST_F(DiarioRecibos, MatarYRepetirUnCorreoPorEmpleado) {
  constexpr int kEmpleados = 200;
  ASSERT_TRUE(sembrar(kEmpleados, 2));
  ASSERT_EQ(lento(c, "0.5"), "");

  const pid_t corrida = c.lanzar("1|||", c.dir() + "/muerta.txt");
  ASSERT_GT(corrida, 0);
  ASSERT_TRUE(esperar([&] { return sumidero.recibidos() >= 1; }, 30));
  ASSERT_EQ(kill(corrida, SIGKILL), 0);
  EXPECT_EQ(esperar_hijo(corrida), 128 + SIGKILL);
  // The agents it had started finish on their own.
  int vistos = -1;
  ASSERT_TRUE(esperar(
      [&] {
        const int ahora = sumidero.recibidos();
        if (ahora == vistos) return true;
        vistos = ahora;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return false;
      },
      30));
  ASSERT_LT(vistos, kEmpleados) << "the kill came too late to test anything";

  const Hijo h = c.correr("1|||");
  EXPECT_NE(h.estado, 2) << h.salida;
  EXPECT_TRUE(contiene(h.salida, "|enviado antes|\n") ||
              contiene(h.salida, "|correo incierto antes|\n"))
      << h.salida;
  const auto cuenta = por_destinatario(sumidero);
  for (int i = 1; i <= kEmpleados; ++i) {
    const std::string n = std::to_string(i);
    const std::string d =
        "empleado" + std::string(4 - n.size(), '0') + n + "@demo.prueba";
    EXPECT_EQ(cuenta.count(d) ? cuenta.at(d) : 0, 1) << d;
  }
}

// An agent that hangs is stopped at the mail time limit, with everything it
// started: its mail is not sent, and a rerun sends it.
TEST_F(DiarioRecibos, AgenteColgadoSeReenvia) {
  ASSERT_TRUE(sembrar(2));
  const std::string colgado = "sleep 60; ";
  ASSERT_EQ(anteponer_al_agente(c, colgado), "");
  const auto antes = Reloj::now();
  Hijo h = c.correr("1|||", kNominaDemo, "|150|", {"NOMINA_CORREO_SEGUNDOS=2"});
  EXPECT_LT(Reloj::now() - antes, std::chrono::seconds(15));
  EXPECT_EQ(h.estado, 1) << h.salida;
  EXPECT_TRUE(
      contiene(h.salida, "|correo no enviado a empleado0001@demo.prueba|"))
      << h.salida;
  EXPECT_TRUE(contiene(h.salida, "el agente excedio el tiempo limite"))
      << h.salida;
  EXPECT_TRUE(contiene(h.salida, "inciertos: 0, fallidos: 2\n")) << h.salida;
  EXPECT_EQ(sumidero.recibidos(), 0);

  ASSERT_EQ(quitar_del_agente(c, colgado), "");
  h = c.correr("1|||");
  EXPECT_EQ(h.estado, 0) << h.salida;
  EXPECT_TRUE(contiene(h.salida, "enviados: 2,")) << h.salida;
  EXPECT_EQ(sumidero.recibidos(), 2 + 1);  // the payslips and the notice
}

// An agent killed by a signal that is not the time limit may have sent its
// mail: its fate is unknown, and a rerun does not send it again unless told
// to.
TEST_F(DiarioRecibos, AgenteMuertoEsInciertoYSeReenviaSoloForzado) {
  ASSERT_TRUE(sembrar(2));
  const std::string muerto = "kill -9 $$; ";
  ASSERT_EQ(anteponer_al_agente(c, muerto), "");
  Hijo h = c.correr("1|||");
  EXPECT_EQ(h.estado, 1) << h.salida;
  EXPECT_TRUE(
      contiene(h.salida, "|correo incierto a empleado0001@demo.prueba|"))
      << h.salida;
  EXPECT_TRUE(contiene(h.salida, "inciertos: 2, fallidos: 0\n")) << h.salida;
  EXPECT_EQ(sumidero.recibidos(), 0);

  ASSERT_EQ(quitar_del_agente(c, muerto), "");
  h = c.correr("1|||");
  EXPECT_EQ(h.estado, 1) << h.salida;
  EXPECT_TRUE(contiene(h.salida, "|correo incierto antes|\n")) << h.salida;
  EXPECT_EQ(sumidero.recibidos(), 1);  // the notice only
  h = c.correr("1|||1|");
  EXPECT_EQ(h.estado, 0) << h.salida;
  EXPECT_TRUE(contiene(h.salida, "enviados: 2,")) << h.salida;
  EXPECT_EQ(sumidero.recibidos(), 1 + 2 + 1);
}

// A run that did everything but its audit row (the node lost, the table
// gone) says so with 1, and its journal shows every mail; run again, it
// mails nobody, writes the row and ends with 0.
TEST_F(DiarioRecibos, TodoMenosLaBitacora) {
  ASSERT_TRUE(sembrar(3));
  ASSERT_EQ(c.sql("rename table {ajustes}.`01_91_bitacora_mov` to "
                  "{ajustes}.`bitacora_aparte`"),
            "");
  Hijo h = c.correr("1|||");
  EXPECT_EQ(h.estado, 1) << h.salida;
  EXPECT_TRUE(contiene(h.salida, "300: ERROR -> bitacora() :: ")) << h.salida;
  EXPECT_TRUE(contiene(h.salida, "enviados: 3,")) << h.salida;
  EXPECT_EQ(sumidero.recibidos(), 3);  // no notice without the row
  const std::string diario =
      leer_archivo(c.documentos() + "2024Q0101/diario_recibos.txt");
  for (const char* id : {"00000001", "00000002", "00000003"})
    EXPECT_TRUE(contiene(diario, std::string("\nenviado|") + id + "|"))
        << diario;
  EXPECT_FALSE(contiene(diario, "\nbitacora|")) << diario;
  EXPECT_TRUE(contiene(diario, "\nfin|")) << diario;

  ASSERT_EQ(c.sql("rename table {ajustes}.`bitacora_aparte` to "
                  "{ajustes}.`01_91_bitacora_mov`"),
            "");
  h = c.correr("1|||");
  EXPECT_EQ(h.estado, 0) << h.salida;
  EXPECT_TRUE(contiene(h.salida, "enviados: 0, enviados antes: 3")) << h.salida;
  EXPECT_EQ(sumidero.recibidos(), 4);
}

// Started with an empty environment, as cron or a service manager may
// start it: the payslips are mailed all the same.
TEST_F(DiarioRecibos, SinEntorno) {
  ASSERT_TRUE(sembrar(2));
  const Hijo h = ejecutar({"/usr/bin/env", "-i", NOMINA_RECIBOS, c.conexion(),
                           "|150|", kNominaDemo, "1|||"});
  EXPECT_EQ(h.estado, 0) << h.salida << h.errores;
  EXPECT_TRUE(contiene(h.salida, "enviados: 2,")) << h.salida;
  EXPECT_EQ(sumidero.recibidos(), 3);
  EXPECT_TRUE(contiene(leer_archivo(sumidero.correo(1) + "/asunto"),
                       "Recibo de n\xC3\xB3mina"));
}

}  // namespace
