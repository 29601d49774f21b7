#include "nomina/mail/lote.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "nomina/context/contexto.h"
#include "support/ajustes_prueba.h"
#include "support/hijo.h"
#include "support/sumidero.h"
#include "support/temporal.h"

namespace {

using Reloj = std::chrono::steady_clock;

double desde(Reloj::time_point inicio) {
  return std::chrono::duration<double>(Reloj::now() - inicio).count();
}

// What the batch handed to the callback, and from which thread.
struct Aviso {
  std::size_t indice;
  est_envio_resultado envio;
  std::thread::id hilo;
};

std::vector<Aviso> enviar_lote(int modo, const est_correo_ajustes& ajustes,
                               const std::vector<est_envio>& envios,
                               int simultaneos, int* resultado) {
  std::vector<Aviso> avisos;
  *resultado =
      correo_lote(modo, ajustes, envios, simultaneos,
                  [&](std::size_t i, const est_envio_resultado& e) {
                    avisos.push_back({i, e, std::this_thread::get_id()});
                  });
  return avisos;
}

// Many messages through s-nail to the sink, a few at a time: each arrives
// once, each callback comes once in the caller's thread, and the password
// never shows in any process's argument list while they run.
TEST(CorreoLote, SNailAlSumideroSinClaveEnLasOrdenes) {
  const std::string clave = "Clave-Lote-7f3a9";
  Sumidero sumidero("envios", clave);
  ASSERT_TRUE(sumidero.activo());
  DirectorioTemporal dir;
  const est_correo_ajustes ajustes = {
      plantilla_s_nail(), "127.0.0.1", sumidero.puerto(),
      "envios",           clave,       "nomina@empresa.test"};
  std::vector<est_envio> envios;
  const int kMensajes = 40;
  for (int i = 0; i < kMensajes; ++i) {
    const std::string n = std::to_string(i);
    const std::string adjunto = dir.ruta() + "/recibo_" + n + ".txt";
    ASSERT_TRUE(escribir_archivo(adjunto, "Recibo " + n + "\n"));
    envios.push_back({"empleado" + n + "@empresa.test",
                      "\"Recibo de n\xC3\xB3mina " + n + "\"",
                      "\"Su recibo " + n + "\"", adjunto, ""});
  }
  VigiaDeOrdenes vigia(clave, "s-nail");
  int r = -1;
  const std::vector<Aviso> avisos = enviar_lote(0, ajustes, envios, 8, &r);
  vigia.detener();

  EXPECT_EQ(r, 0);
  ASSERT_EQ(avisos.size(), envios.size());
  std::set<std::size_t> indices;
  for (const Aviso& a : avisos) {
    indices.insert(a.indice);
    EXPECT_EQ(a.hilo, std::this_thread::get_id());
    EXPECT_EQ(a.envio.destino, DestinoEnvio::kEnviado) << a.envio.errores;
    EXPECT_EQ(a.envio.errores, "");  // no warning of obsolete variables
  }
  EXPECT_EQ(indices.size(), envios.size());
  EXPECT_EQ(sumidero.recibidos(), kMensajes);
  std::set<std::string> destinatarios;
  for (int n = 1; n <= kMensajes; ++n) {
    const std::string m = sumidero.correo(n);
    ASSERT_FALSE(m.empty());
    const std::string d = leer_archivo(m + "/destinatarios");
    destinatarios.insert(d);
    const std::string i = d.substr(8, d.find('@') - 8);
    EXPECT_EQ(leer_archivo(m + "/asunto"), "Recibo de n\xC3\xB3mina " + i);
    EXPECT_EQ(leer_archivo(m + "/adjuntos/recibo_" + i + ".txt"),
              "Recibo " + i + "\n");
  }
  EXPECT_EQ(destinatarios.size(), static_cast<std::size_t>(kMensajes));
  EXPECT_GT(vigia.vistos(), 0);
  EXPECT_TRUE(vigia.con_secreto().empty()) << vigia.con_secreto()[0];
}

// An agent that hangs is killed at the limit, one that is killed has an
// unknown fate (it may have sent), one that fails is failed with what it
// said, a message without a recipient runs nothing; none holds the others.
TEST(CorreoLote, ColgadoMuertoFallidoYSinDestinatario) {
  DirectorioTemporal dir;
  const est_correo_ajustes ajustes = {
      "case $destinatario in colgado) sleep 60;; muerto) kill -9 $$;;"
      " fallido) echo 'sin servidor' >&2; exit 5;; esac; echo ok $servidor",
      "s",
      "p",
      "u",
      "w",
      "r"};
  const std::vector<est_envio> envios = {
      {"colgado", "", "", "", ""}, {"muerto", "", "", "", ""},
      {"fallido", "", "", "", ""}, {"bien", "", "", "", ""},
      {"", "", "", "", ""},
  };
  setenv("NOMINA_CORREO_SEGUNDOS", "2", 1);
  const Reloj::time_point inicio = Reloj::now();
  int r = -1;
  const std::vector<Aviso> avisos = enviar_lote(0, ajustes, envios, 2, &r);
  const double tardo = desde(inicio);
  unsetenv("NOMINA_CORREO_SEGUNDOS");
  EXPECT_EQ(r, 0);
  ASSERT_EQ(avisos.size(), envios.size());
  est_envio_resultado por_indice[5];
  for (const Aviso& a : avisos) por_indice[a.indice] = a.envio;
  const est_envio_resultado& colgado = por_indice[0];
  EXPECT_TRUE(colgado.vencido);
  EXPECT_EQ(colgado.destino, DestinoEnvio::kFallido);
  EXPECT_EQ(colgado.estado, 128 + 15);
  EXPECT_EQ(por_indice[1].destino, DestinoEnvio::kIncierto);
  EXPECT_EQ(por_indice[1].estado, 128 + 9);
  EXPECT_FALSE(por_indice[1].vencido);
  EXPECT_EQ(por_indice[2].destino, DestinoEnvio::kFallido);
  EXPECT_EQ(por_indice[2].estado, 5);
  EXPECT_EQ(por_indice[2].errores, "sin servidor\n");
  EXPECT_EQ(por_indice[3].destino, DestinoEnvio::kEnviado);
  EXPECT_EQ(por_indice[3].salida, "ok s\n");
  EXPECT_EQ(por_indice[4].destino, DestinoEnvio::kFallido);
  EXPECT_EQ(por_indice[4].estado, 1004);
  // The hung agent's slot was the only one held: the rest went through the
  // other one meanwhile.
  EXPECT_GE(tardo, 2.0);
  EXPECT_LT(tardo, 5.0);
}

// No more agents run at once than asked (less than 1 counts as 1), and
// more than one do when asked.
TEST(CorreoLote, ConcurrenciaAcotada) {
  for (const int simultaneos : {3, 1, 0}) {
    SCOPED_TRACE(simultaneos);
    DirectorioTemporal dir;
    const std::string activos = dir.ruta() + "/activos";
    ASSERT_EQ(mkdir(activos.c_str(), 0700), 0);
    // Each agent marks itself running, counts the marks, waits, leaves.
    const est_correo_ajustes ajustes = {
        "d=$servidor; touch \"$d/$$\"; ls \"$d\" | wc -l >> \"$d.cuentas\";"
        " sleep 0.3; rm \"$d/$$\"",
        activos,
        "p",
        "u",
        "w",
        "r"};
    const std::vector<est_envio> envios(9, {"d", "", "", "", ""});
    int r = -1;
    const std::vector<Aviso> avisos =
        enviar_lote(0, ajustes, envios, simultaneos, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(avisos.size(), envios.size());
    int maximo = 0;
    const std::string cuentas = leer_archivo(activos + ".cuentas");
    for (std::size_t i = 0; i < cuentas.size();) {
      const std::size_t fin = cuentas.find('\n', i);
      maximo = std::max(maximo, std::atoi(cuentas.c_str() + i));
      i = fin == std::string::npos ? cuentas.size() : fin + 1;
    }
    const int tope = simultaneos < 1 ? 1 : simultaneos;
    EXPECT_LE(maximo, tope);
    if (tope > 1) {
      EXPECT_GE(maximo, 2);
    }
  }
}

// A callback that throws stops the batch: no new agent starts, the running
// ones are waited for, and the exception reaches the caller.
TEST(CorreoLote, AvisoQueLanzaDetieneElLote) {
  DirectorioTemporal dir;
  const std::string cuenta = dir.ruta() + "/cuenta";
  const est_correo_ajustes ajustes = {
      "echo x >> $servidor; sleep 0.1", cuenta, "p", "u", "w", "r"};
  const std::vector<est_envio> envios(30, {"d", "", "", "", ""});
  int llamadas = 0;
  bool lanzada = false;
  try {
    correo_lote(0, ajustes, envios, 2,
                [&](std::size_t, const est_envio_resultado&) {
                  ++llamadas;
                  throw std::runtime_error("diario lleno");
                });
  } catch (const std::runtime_error& e) {
    lanzada = std::string(e.what()) == "diario lleno";
  }
  EXPECT_TRUE(lanzada);
  EXPECT_EQ(llamadas, 1);
  const std::string corridas = leer_archivo(cuenta);
  EXPECT_LE(corridas.size() / 2, 4u) << corridas;
}

// antes hears of every message before its agent may start, in groups (the
// first as many as run at once), in the caller's thread; an agent never
// starts before its message was let go, and a refusal stops the messages
// not yet let go, while those already running are still reported.
TEST(CorreoLote, AntesDeCadaGrupo) {
  DirectorioTemporal dir;
  const std::string registro = dir.ruta() + "/registro";
  // Each agent writes its recipient (its index) when it starts.
  const est_correo_ajustes ajustes = {
      "echo inicia $destinatario >> $servidor; sleep 0.05",
      registro,
      "p",
      "u",
      "w",
      "r"};
  std::vector<est_envio> envios;
  for (int i = 0; i < 20; ++i)
    envios.push_back({std::to_string(i), "", "", "", ""});

  for (const bool refusar : {false, true}) {
    SCOPED_TRACE(refusar);
    std::remove(registro.c_str());
    std::vector<std::vector<std::size_t>> grupos;
    std::set<std::size_t> sueltos, avisados;
    bool en_otro_hilo = false;
    const auto llamador = std::this_thread::get_id();
    const int r = correo_lote(
        0, ajustes, envios, 4,
        [&](std::size_t i, const est_envio_resultado& e) {
          EXPECT_EQ(e.destino, DestinoEnvio::kEnviado);
          EXPECT_TRUE(sueltos.count(i)) << i;
          avisados.insert(i);
        },
        [&](const std::vector<std::size_t>& grupo) {
          en_otro_hilo |= std::this_thread::get_id() != llamador;
          // What was let go before has started or is about to; nothing
          // of this group has.
          const std::string iniciados = leer_archivo(registro);
          for (std::size_t i : grupo)
            EXPECT_EQ(iniciados.find("inicia " + std::to_string(i) + "\n"),
                      std::string::npos)
                << i;
          grupos.push_back(grupo);
          if (refusar && sueltos.size() >= 8) return false;
          sueltos.insert(grupo.begin(), grupo.end());
          return true;
        });
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(en_otro_hilo);
    ASSERT_FALSE(grupos.empty());
    EXPECT_EQ(grupos[0].size(), 4u);
    std::size_t esperado = 0;  // the groups follow the messages' order
    for (const auto& g : grupos)
      for (std::size_t i : g) EXPECT_EQ(i, esperado++);
    EXPECT_EQ(avisados, sueltos);
    if (refusar) {
      EXPECT_GE(sueltos.size(), 8u);
      EXPECT_LT(sueltos.size(), envios.size());
      const std::string iniciados = leer_archivo(registro);
      for (std::size_t i = sueltos.size(); i < envios.size(); ++i)
        EXPECT_EQ(iniciados.find("inicia " + std::to_string(i) + "\n"),
                  std::string::npos)
            << i;
    } else {
      EXPECT_EQ(sueltos.size(), envios.size());
    }
  }
}

TEST(CorreoLote, AjustesIncompletosNoEjecutanNada) {
  DirectorioTemporal dir;
  const std::string f = dir.ruta() + "/F";
  est_correo_ajustes ajustes = {
      "touch " + f + " $servidor", "s", "p", "u", "w", "r"};
  int r = -1;
  EXPECT_TRUE(enviar_lote(0, ajustes, {}, 4, &r).empty());
  EXPECT_EQ(r, 0);
  ajustes.remitente = "";
  EXPECT_TRUE(enviar_lote(0, ajustes, {{"d", "", "", "", ""}}, 4, &r).empty());
  EXPECT_EQ(r, 1004);
  EXPECT_NE(access(f.c_str(), F_OK), 0);
}

// Mode 1 reads the company's settings (its "administrador" is its CORREO);
// without a row nothing runs and no callback comes.
TEST(CorreoLote, Modo1LeeLosAjustesDeLaEmpresa) {
  ASSERT_TRUE(contexto_prueba(empresa_de_la_prueba()));
  ASSERT_EQ(crear_bd_ajustes(ajustes_de_la_prueba()), "");
  int r = -1;
  const std::vector<est_envio> envios = {{"administrador", "", "", "", ""},
                                         {"rh@empresa.test", "", "", "", ""}};
  EXPECT_TRUE(enviar_lote(1, {}, envios, 2, &r).empty());
  EXPECT_EQ(r, 1003);

  AjustesEmpresa a;
  a.agente = "printf '%s|%s' $servidor $destinatario";
  a.servidor = "smtp.empresa.test";
  a.puerto = a.usuario = a.password = "x";
  a.remitente = "nomina@empresa.test";
  a.correo = "admin@empresa.test";
  ASSERT_EQ(poner_ajustes(ajustes_de_la_prueba(), a), "");
  const est_correo_ajustes ignorados = {"exit 9", "o", "o", "o", "o", "o"};
  const std::vector<Aviso> avisos = enviar_lote(1, ignorados, envios, 2, &r);
  EXPECT_EQ(r, 0);
  ASSERT_EQ(avisos.size(), 2u);
  std::set<std::string> salidas;
  for (const Aviso& x : avisos) salidas.insert(x.envio.salida);
  EXPECT_EQ(salidas,
            (std::set<std::string>{"smtp.empresa.test|admin@empresa.test",
                                   "smtp.empresa.test|rh@empresa.test"}));
}

}  // namespace
