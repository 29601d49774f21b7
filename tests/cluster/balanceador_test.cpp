// Programs that name "the cluster" instead of one node: through the balancer
// (scripts/balanceador_galera.sh, HAProxy checking each node's Galera state)
// a payslip run goes on when the node it used is killed, frozen (SIGSTOP)
// or cut off from the others while the run is mailing its payslips; its
// audit row is written through another node, once. Through a host list in
// the connection string ("h1:p1,h2:p2,h3:p3") a run goes on when its node
// is killed; a frozen or isolated first host is not skipped, and the
// program says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "galera_prueba.h"
#include "support/servidor_prueba.h"
#include "support/temporal.h"

namespace {

const char kClave[] = "Clave prueba 23";
const char kNomina[] = "2024Q0101";

// A demo company of 12 employees written through node 1, whose mail agent
// is the test's: it notes in $NOMINA_PRUEBA_PUERTA that the run reached its
// mail (every database session of the run before its audit row is closed by
// then) and waits until that directory holds the file "abierta".
class Empresa {
 public:
  explicit Empresa(const std::string& base) : base_(base) {
    ServidorPrueba p;
    if (!servidor_prueba(&p)) return;
    const std::string agente = dir_.ruta() + "/agente.sh";
    escribir_archivo(
        agente,
        "#!/bin/sh\n"
        ": >\"$NOMINA_PRUEBA_PUERTA/en_correo\"\n"
        "i=0\n"
        "while [ ! -e \"$NOMINA_PRUEBA_PUERTA/abierta\" ] && [ $i -lt 1200 ]; "
        "do sleep 0.05; i=$((i + 1)); done\n");
    chmod(agente.c_str(), 0700);
    const Hijo demo = ejecutar(
        {NOMINA_EMPRESA_DEMO, p.host, std::to_string(puerto_nodo(1)), p.usuario,
         "--base", "t23_qelvar_" + base, "--usuario", "t23_operador",
         "--empleados", "12", "--temporales", dir_.ruta() + "/"},
        {"NOMINA_DEMO_ADMIN_CLAVE=" + p.password,
         std::string("NOMINA_DEMO_CLAVE=") + kClave});
    EXPECT_EQ(demo.estado, 0) << demo.salida;
    EXPECT_EQ(ejecutar_admin("update t23_zd_" + base +
                             ".01_11_id_empresa set CORREO_AGENTE = '" +
                             agente + "'"),
              "");
    listo_ = demo.estado == 0;
  }
  ~Empresa() {
    ejecutar_admin("drop database if exists t23_qelvar_" + base_ +
                   "; drop database if exists t23_zd_" + base_ +
                   "; drop database if exists t23_qelvar_" + base_ + "_hist");
  }
  bool listo() const { return listo_; }
  // The connection string through `servidor` and `puerto`.
  std::string conexion(const std::string& servidor, int puerto) const {
    return servidor + "|t23_operador|" + kClave + "|" + std::to_string(puerto) +
           "|t23_qelvar_" + base_ + "|||t23_qelvar_" + base_ + "_hist||||";
  }
  // The payslip run's audit rows on node n: "rows|distinct seconds|".
  std::vector<std::string> bitacora(int n) const {
    return filas(puerto_nodo(n),
                 "select count(*), count(distinct HORA_MOV) from t23_zd_" +
                     base_ +
                     ".01_91_bitacora_mov where ID_PROGRAMA = "
                     "'recibos_nomina'");
  }

 private:
  std::string base_;
  DirectorioTemporal dir_;
  bool listo_ = false;
};

// A payslip run started in the background, held in its mail. Each run mails
// every payslip again (reenviar), so that every run of a test sends its 12.
class Corrida {
 public:
  explicit Corrida(const std::string& conexion)
      : programa_({NOMINA_RECIBOS, conexion, "|150|", kNomina, "1|||1|"},
                  {"NOMINA_PRUEBA_PUERTA=" + dir_.ruta()}, dir_.ruta()) {}
  // Until the run is mailing (its reading sessions closed).
  bool en_correo() { return esperar_archivo(dir_.ruta() + "/en_correo", 60); }
  // Lets the mail go and waits for the run.
  Hijo terminar() {
    escribir_archivo(dir_.ruta() + "/abierta", "");
    return programa_.esperar(120);
  }

 private:
  DirectorioTemporal dir_;
  Programa programa_;
};

void corrida_completa(const Hijo& h) {
  EXPECT_EQ(h.estado, 0) << h.salida << h.errores;
  EXPECT_NE(h.salida.find("Recibos: 12, enviados: 12, "), std::string::npos)
      << h.salida << h.errores;
}

Hijo lista(const std::string& conexion) {
  return ejecutar({NOMINA_LISTA_EMPLEADOS, conexion, "|150|", "Q01", kNomina});
}

// The node HAProxy hands new sessions to.
int activo() {
  const auto r = filas(puerto_balanceador(), "select @@wsrep_node_name");
  return r.size() == 1 && r[0].rfind("nodo", 0) == 0 ? r[0][4] - '0' : 0;
}

// Until the balancer has node n out of service, or 30 s; the milliseconds.
long long hasta_fuera(int n, long long desde) {
  const std::string linea = "nodo" + std::to_string(n) + " DOWN";
  for (int i = 0; i < 300; ++i) {
    if (balanceador({"estado"}).salida.find(linea) != std::string::npos)
      return milisegundos() - desde;
    dormir(100);
  }
  ADD_FAILURE() << "the balancer kept node " << n
                << " in service: " << balanceador({"estado"}).salida;
  return -1;
}

class Balanceador : public ClusterSano {
 protected:
  void SetUp() override {
    ClusterSano::SetUp();
    if (HasFatalFailure()) return;
    const Hijo h = balanceador({"iniciar"});
    ASSERT_EQ(h.estado, 0) << h.salida << h.errores;
    const Hijo e = balanceador({"esperar"});
    ASSERT_EQ(e.estado, 0) << e.salida << e.errores;
  }
  void TearDown() override {
    EXPECT_EQ(balanceador({"detener"}).estado, 0);
    ClusterSano::TearDown();
  }
};

class ListaDeServidores : public ClusterSano {};

enum class Falla { kMuerto, kCongelado, kAislado };
const char* nombre(Falla f) {
  return f == Falla::kMuerto      ? "muerto (kill -9)"
         : f == Falla::kCongelado ? "congelado (SIGSTOP)"
                                  : "aislado (gmcast.isolate)";
}

// For each fault, on the node that takes the sessions, while a payslip run
// through the balancer is mailing: the run completes (status 0, every
// payslip mailed) and its audit row lands through another node; a listing
// run while the node is out completes; the node comes back. The host list
// naming the faulty node first does not help with a frozen or isolated
// node: the program fails, saying why. The balancer's `estado` shows the
// node out of service (and exits 1) and, with three in service, which one
// takes the sessions. In the end each run left exactly one audit row, on
// every node.
TEST_F(Balanceador, LosProgramasSiguenConUnNodoMuertoCongeladoOAislado) {
  Empresa empresa("bal");
  ASSERT_TRUE(empresa.listo());
  const std::string por_balanceador =
      empresa.conexion("127.0.0.1", puerto_balanceador());
  const Hijo bien = balanceador({"estado"});
  EXPECT_EQ(bien.estado, 0) << bien.salida;
  EXPECT_NE(bien.salida.find("(recibe las sesiones)"), std::string::npos)
      << bien.salida;
  int corridas = 0;
  for (Falla falla : {Falla::kMuerto, Falla::kCongelado, Falla::kAislado}) {
    SCOPED_TRACE(nombre(falla));
    const int k = activo();
    ASSERT_GE(k, 1);
    Corrida corrida(por_balanceador);
    ASSERT_TRUE(corrida.en_correo());
    const long long inicio = milisegundos();
    if (falla == Falla::kMuerto) {
      matar_nodo(k);
    } else if (falla == Falla::kCongelado) {
      ASSERT_EQ(kill(pid_nodo(k), SIGSTOP), 0);
    } else {
      ASSERT_EQ(como_raiz(k,
                          "set global wsrep_provider_options = "
                          "'gmcast.isolate=1'"),
                "");
    }
    // A dead node refuses connections, and the balancer tries the next
    // node at once; a frozen or isolated one still accepts them, and takes
    // no new session only once its checks have failed.
    if (falla != Falla::kMuerto) {
      const long long fuera = hasta_fuera(k, inicio);
      std::cout << "medido: nodo " << k << " " << nombre(falla)
                << ", fuera del balanceador en " << seg(fuera) << "\n";
      // The balancer's own report says so, with a status other than 0.
      const Hijo mal = balanceador({"estado"});
      EXPECT_EQ(mal.estado, 1) << mal.salida;
      EXPECT_NE(mal.salida.find("nodo" + std::to_string(k) + " DOWN"),
                std::string::npos)
          << mal.salida;
    }
    const Hijo h = corrida.terminar();
    corrida_completa(h);
    ++corridas;
    std::cout << "medido: corrida con el nodo " << k << " " << nombre(falla)
              << " terminada " << seg(milisegundos() - inicio)
              << " despues de la falla\n";

    const Hijo otra = lista(por_balanceador);
    EXPECT_EQ(otra.estado, 0) << otra.salida;
    EXPECT_NE(otra.salida.find("Empleados: 12\n"), std::string::npos)
        << otra.salida;

    // The host list tries its hosts in order; a host that accepts the
    // connection and then never answers (frozen), or answers with a refusal
    // (isolated), ends the program's session there.
    if (falla != Falla::kMuerto) {
      std::string hosts = "127.0.0.1:" + std::to_string(puerto_nodo(k));
      for (int n = 1; n <= 3; ++n)
        if (n != k) hosts += ",127.0.0.1:" + std::to_string(puerto_nodo(n));
      const long long antes = milisegundos();
      const Hijo l = lista(empresa.conexion(hosts, 0));
      std::cout << "medido: lista de servidores con el nodo " << k << " "
                << nombre(falla) << " primero: estado " << l.estado << " en "
                << seg(milisegundos() - antes) << ": " << l.salida;
      EXPECT_EQ(l.estado, 1) << l.salida;
      EXPECT_NE(l.salida.find(falla == Falla::kCongelado
                                  ? "reading initial communication packet"
                                  : "WSREP has not yet prepared node"),
                std::string::npos)
          << l.salida;
    }

    const long long vuelta = milisegundos();
    if (falla == Falla::kMuerto) {
      const Hijo v = cluster({"iniciar_nodo", std::to_string(k)});
      ASSERT_EQ(v.estado, 0) << v.salida << v.errores;
    } else if (falla == Falla::kCongelado) {
      ASSERT_EQ(kill(pid_nodo(k), SIGCONT), 0);
    } else {
      ASSERT_EQ(como_raiz(k,
                          "set global wsrep_provider_options = "
                          "'gmcast.isolate=0'"),
                "");
    }
    std::string informe;
    ASSERT_TRUE(esperar_sano(120, &informe)) << informe;
    std::cout << "medido: nodo " << k << " " << nombre(falla)
              << " de vuelta en el cluster en " << seg(milisegundos() - vuelta)
              << "\n";
    const Hijo e = balanceador({"esperar"});
    ASSERT_EQ(e.estado, 0) << e.salida << e.errores;
    // The node that came back does not take the sessions back.
    EXPECT_NE(activo(), k);
  }
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(empresa.bitacora(n),
              std::vector<std::string>{std::to_string(corridas) + "|" +
                                       std::to_string(corridas) + "|"})
        << "node " << n;
}

// A payslip run whose connection string lists the three nodes, node 1
// first, loses node 1 while it mails: it completes and its audit row is
// written through node 2.
TEST_F(ListaDeServidores, UnaCorridaSigueCuandoMuereSuNodo) {
  Empresa empresa("lista");
  ASSERT_TRUE(empresa.listo());
  std::string hosts;
  for (int n = 1; n <= 3; ++n)
    hosts += std::string(n == 1 ? "" : ",") +
             "127.0.0.1:" + std::to_string(puerto_nodo(n));
  {
    Corrida corrida(empresa.conexion(hosts, 0));
    ASSERT_TRUE(corrida.en_correo());
    matar_nodo(1);
    corrida_completa(corrida.terminar());
  }
  for (int n = 2; n <= 3; ++n)
    EXPECT_EQ(empresa.bitacora(n), std::vector<std::string>{"1|1|"})
        << "node " << n;
  const Hijo v = cluster({"iniciar_nodo", "1"});
  ASSERT_EQ(v.estado, 0) << v.salida << v.errores;
  EXPECT_EQ(empresa.bitacora(1), std::vector<std::string>{"1|1|"});
}

}  // namespace
