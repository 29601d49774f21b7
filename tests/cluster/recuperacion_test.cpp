// The cluster as an operator runs it (scripts/cluster_galera.sh): all three
// nodes crash under write load and come back identical, from the most
// advanced node; a node that crashed rejoins by incremental transfer; a
// clean stop keeps the data and the cluster starts again from it; ports in
// the kernel's ephemeral range, or taken by a connection, are refused before
// any node starts; a transfer that fails leaves no helper process behind.
// Each test leaves the cluster as it found it: three Synced nodes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "galera_prueba.h"
#include "support/servidor_prueba.h"
#include "support/temporal.h"

namespace {

class Recuperacion : public ClusterSano {
 protected:
  Recuperacion() : ClusterSano(90) {}
};

// Every row that a writer was told was committed is on every node.
void sin_perdidas(const std::string& tabla, int escritor, int confirmadas) {
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(filas(puerto_nodo(n),
                    "select count(*) from " + tabla +
                        " where escritor = " + std::to_string(escritor) +
                        " and n <= " + std::to_string(confirmadas)),
              std::vector<std::string>{std::to_string(confirmadas) + "|"})
        << "node " << n << ", writer " << escritor;
}

// The node that `iniciar` says it started the cluster from.
int desde_que_nodo(const std::string& salida) {
  const std::string clave = "arranca desde el nodo ";
  const std::size_t p = salida.find(clave);
  return p == std::string::npos ? 0 : salida[p + clave.size()] - '0';
}

// Three rounds. In the first the node that only applies (3) dies first and
// the writers commit more through nodes 1 and 2 before those die too; in the
// second node 1 dies first and node 2 goes on alone; in the third all three
// die at once. Each time `iniciar` recovers every node's position, starts
// the cluster from the most advanced one (never from the node that died
// first), and the others catch up: every committed row is on every node,
// CHECKSUM TABLE is the same on all three, and an update of every row
// through one node applies on the others (a node missing a row would be
// voted out of the cluster).
TEST_F(Recuperacion, TodosLosNodosCaenBajoCargaYVuelvenIguales) {
  const std::string tabla = "t23_caida.t";
  ASSERT_EQ(ejecutar_admin("drop database if exists t23_caida; create "
                           "database t23_caida; create table " +
                           tabla +
                           " (id int auto_increment primary key, escritor "
                           "int not null, n int not null, relleno "
                           "varchar(255), unique key (escritor, n))"),
            "");
  const int primero[] = {3, 1, 0};  // 0: all at once
  for (int ronda = 0; ronda < 3; ++ronda) {
    SCOPED_TRACE("round " + std::to_string(ronda + 1));
    const std::string t = tabla;
    ASSERT_EQ(ejecutar_admin("delete from " + t), "");
    auto uno = std::make_unique<Carga>(puerto_nodo(1), 1, t);
    auto dos = std::make_unique<Carga>(puerto_nodo(2), 2, t);
    // Both writing.
    for (int i = 0;
         i < 200 && (uno->confirmadas() < 100 || dos->confirmadas() < 100); ++i)
      dormir(20);
    ASSERT_GE(uno->confirmadas(), 100);
    ASSERT_GE(dos->confirmadas(), 100);

    const int antes = primero[ronda];
    if (antes != 0) {
      matar_nodo(antes);
      // The survivors drop it, and the writers still running commit more
      // rows that the node that died first never saw.
      Carga& sigue = antes == 1 ? *dos : *uno;
      const int hasta = sigue.confirmadas() + 100;
      for (int i = 0; i < 1500 && sigue.confirmadas() < hasta; ++i) dormir(20);
      ASSERT_GE(sigue.confirmadas(), hasta)
          << "no commits after node " << antes << " died";
      for (int n = 1; n <= 3; ++n)
        if (n != antes) matar_nodo(n);
    } else {
      for (int n = 1; n <= 3; ++n) kill(pid_nodo(n), SIGKILL);
      for (int n = 1; n <= 3; ++n) matar_nodo(n);
    }
    const int c1 = uno->terminar();
    const int c2 = dos->terminar();

    const long long inicio = milisegundos();
    const Hijo h = cluster({"iniciar"});
    const long long ms = milisegundos() - inicio;
    ASSERT_EQ(h.estado, 0) << h.salida << h.errores;
    std::cout << "medido: ronda " << ronda + 1
              << ", los tres nodos de vuelta en " << seg(ms) << "\n"
              << h.salida;
    const int desde = desde_que_nodo(h.salida);
    EXPECT_NE(desde, 0) << h.salida;
    if (antes != 0) {
      EXPECT_NE(desde, antes) << h.salida;
    }

    sin_perdidas(t, 1, c1);
    sin_perdidas(t, 2, c2);
    const std::string s1 = suma(puerto_nodo(1), t);
    ASSERT_FALSE(s1.empty());
    EXPECT_EQ(suma(puerto_nodo(2), t), s1);
    EXPECT_EQ(suma(puerto_nodo(3), t), s1);

    ASSERT_EQ(filas(puerto_nodo(2), "select count(*) from " + t).size(), 1u);
    ASSERT_EQ(ejecutar_admin("update " + t + " set relleno = 'y'"), "");
    std::string informe;
    EXPECT_TRUE(esperar_sano(20, &informe)) << informe;
    const std::string s2 = suma(puerto_nodo(3), t);
    EXPECT_EQ(suma(puerto_nodo(1), t), s2);
    EXPECT_EQ(suma(puerto_nodo(2), t), s2);
  }
  ejecutar_admin("drop database t23_caida");
}

// A node killed while the others write rejoins by incremental transfer of
// what it missed (IST), not by a full copy, and has it all.
TEST_F(Recuperacion, UnNodoCaidoVuelvePorTransferenciaIncremental) {
  ASSERT_EQ(ejecutar_admin("drop database if exists t23_ist; create database "
                           "t23_ist; create table t23_ist.t (id int "
                           "auto_increment primary key, escritor int, n int, "
                           "relleno varchar(255))"),
            "");
  {
    Carga carga(puerto_nodo(1), 1, "t23_ist.t");
    for (int i = 0; i < 200 && carga.confirmadas() < 100; ++i) dormir(20);
    matar_nodo(3);
    const int hasta = carga.confirmadas() + 100;
    for (int i = 0; i < 1500 && carga.confirmadas() < hasta; ++i) dormir(20);
    ASSERT_GE(carga.confirmadas(), hasta);
  }  // the writer stops
  const long long inicio = milisegundos();
  const Hijo h = cluster({"iniciar_nodo", "3"});
  const long long ms = milisegundos() - inicio;
  ASSERT_EQ(h.estado, 0) << h.salida << h.errores;
  std::cout << "medido: un nodo caido vuelve en " << seg(ms) << "\n"
            << h.salida;
  EXPECT_NE(h.salida.find("(transferencia incremental (IST))"),
            std::string::npos)
      << h.salida;
  const auto en_1 = filas(puerto_nodo(1), "select count(*) from t23_ist.t");
  EXPECT_EQ(filas(puerto_nodo(3), "select count(*) from t23_ist.t"), en_1);
  EXPECT_EQ(suma(puerto_nodo(3), "t23_ist.t"),
            suma(puerto_nodo(1), "t23_ist.t"));
  ejecutar_admin("drop database t23_ist");
}

// `detener` stops the three nodes and keeps the data; `iniciar` on the same
// directory brings the same cluster back, from the node stopped last, the
// others needing at most the few events of the stop.
TEST_F(Recuperacion, DetenerGuardaLosDatosEIniciarLosRecupera) {
  ASSERT_EQ(ejecutar_admin("drop database if exists t23_paro; create "
                           "database t23_paro; create table t23_paro.t (n int "
                           "primary key); insert into t23_paro.t values (1), "
                           "(2), (3)"),
            "");
  const std::string antes = suma(puerto_nodo(1), "t23_paro.t");
  const Hijo paro = cluster({"detener"});
  ASSERT_EQ(paro.estado, 0) << paro.salida << paro.errores;
  for (int n = 1; n <= 3; ++n) {
    EXPECT_NE(kill(pid_nodo(n), 0), 0) << "node " << n << " still runs";
    struct stat st {};
    EXPECT_EQ(stat((dir_cluster() + "/nodo" + std::to_string(n) +
                    "/datos/t23_paro/t.ibd")
                       .c_str(),
                   &st),
              0)
        << "node " << n << " lost its data";
  }
  EXPECT_NE(cluster({"estado"}).estado, 0);

  const long long inicio = milisegundos();
  const Hijo h = cluster({"iniciar"});
  const long long ms = milisegundos() - inicio;
  ASSERT_EQ(h.estado, 0) << h.salida << h.errores;
  std::cout << "medido: el cluster detenido vuelve en " << seg(ms) << "\n"
            << h.salida;
  EXPECT_EQ(desde_que_nodo(h.salida), 1) << h.salida;
  EXPECT_EQ(h.salida.find("copia completa"), std::string::npos) << h.salida;
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(suma(puerto_nodo(n), "t23_paro.t"), antes) << "node " << n;
  ejecutar_admin("drop database t23_paro");
}

// A socket bound to `puerto` on 127.0.0.1 and connected to `destino`: a
// client connection whose local port the kernel might have handed out.
class Conexion {
 public:
  Conexion(int puerto, int destino) : s_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(puerto));
    ok_ = bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    a.sin_port = htons(static_cast<uint16_t>(destino));
    ok_ = ok_ && connect(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Conexion() { close(s_); }
  bool ok() const { return ok_; }

 private:
  int s_;
  bool ok_ = false;
};

// Ports the kernel may hand out to any outgoing connection: a base port
// (or a balancer's port) inside /proc/sys/net/ipv4/ip_local_port_range is
// refused before anything starts, and a node one of whose ports a connection holds does not start
// (on main, with its IST port so held, it started, failed to open its IST
// listener, aborted and left its transfer helper listening for 300 s); once
// the port is free it rejoins.
TEST_F(Recuperacion, PuertosDelRangoEfimeroOOcupados) {
  std::ifstream rango("/proc/sys/net/ipv4/ip_local_port_range");
  int desde = 0, hasta = 0;
  rango >> desde >> hasta;
  ASSERT_GT(desde, 0);
  // The ports this build picked are outside it.
  EXPECT_TRUE(puerto_base() + 31 < desde || puerto_base() > hasta)
      << puerto_base() << " in " << desde << "-" << hasta;

  DirectorioTemporal tmp;
  const std::string nuevo = tmp.ruta() + "/c";
  const Hijo h =
      ejecutar({NOMINA_GUIONES "/cluster_galera.sh", "iniciar", nuevo},
               {"NOMINA_CLUSTER_PUERTO=" + std::to_string(desde + 100)});
  EXPECT_EQ(h.estado, 2);
  EXPECT_NE(h.errores.find("rango efimero"), std::string::npos) << h.errores;
  EXPECT_NE(access(nuevo.c_str(), F_OK), 0);
  // So is the balancer's port, before it writes anything.
  ASSERT_EQ(mkdir(nuevo.c_str(), 0700), 0);
  ASSERT_TRUE(escribir_archivo(nuevo + "/puerto_base",
                               std::to_string(puerto_base()) + "\n"));
  const Hijo b =
      ejecutar({NOMINA_GUIONES "/balanceador_galera.sh", "iniciar", nuevo},
               {"NOMINA_BALANCEADOR_PUERTO=" + std::to_string(desde + 100)});
  EXPECT_EQ(b.estado, 2);
  EXPECT_NE(b.errores.find("rango efimero"), std::string::npos) << b.errores;
  EXPECT_NE(access((nuevo + "/balanceador").c_str(), F_OK), 0);

  ASSERT_EQ(cluster({"detener_nodo", "3"}).estado, 0);
  ASSERT_EQ(ejecutar_admin("drop database if exists t23_puerto; create "
                           "database t23_puerto"),
            "");
  // Node 3's IST port, or, when a connection of its last run still lingers
  // there (TIME-WAIT), its SST, group or client port.
  const int puertos[] = {puerto_base() + 8, puerto_base() + 11,
                         puerto_base() + 5, puerto_nodo(3)};
  {
    std::unique_ptr<Conexion> ocupa;
    int puerto = 0;
    for (int p : puertos) {
      ocupa = std::make_unique<Conexion>(p, puerto_nodo(1));
      if (ocupa->ok()) {
        puerto = p;
        break;
      }
    }
    ASSERT_NE(puerto, 0) << "none of node 3's ports could be taken";
    const Hijo no = cluster({"iniciar_nodo", "3"});
    EXPECT_EQ(no.estado, 1);
    EXPECT_NE(no.errores.find("puertos ocupados"), std::string::npos)
        << no.errores;
    EXPECT_NE(no.errores.find(std::to_string(puerto) + " ESTAB"),
              std::string::npos)
        << no.errores;
    EXPECT_NE(kill(pid_nodo(3), 0), 0);
  }
  const Hijo si = cluster({"iniciar_nodo", "3"});
  ASSERT_EQ(si.estado, 0) << si.salida << si.errores;
  EXPECT_EQ(filas(puerto_nodo(3),
                  "select count(*) from "
                  "information_schema.schemata where "
                  "schema_name = 't23_puerto'"),
            std::vector<std::string>{"1|"});
  ejecutar_admin("drop database t23_puerto");
}

// The processes of node n's session (the server and whatever it started).
std::vector<std::string> sesion(pid_t sid) {
  const Hijo h =
      ejecutar({"ps", "-o", "pid=,args=", "--sid", std::to_string(sid)});
  std::vector<std::string> r;
  std::istringstream lineas(h.salida);
  for (std::string l; std::getline(lineas, l);)
    if (!l.empty()) r.push_back(l);
  return r;
}

// A node that lost its data (its directory emptied) comes back by a full
// copy (SST, mariabackup). When it dies while that transfer is under way,
// the joiner's helpers (the transfer script, socat waiting for the donor
// under a 300 s `timeout`, mbstream) are gone as soon as `iniciar_nodo`
// reports the failure, and the transfer port is free again for the next
// start, which works.
TEST_F(Recuperacion, UnaTransferenciaFallidaNoDejaProcesos) {
  ASSERT_EQ(cluster({"detener_nodo", "3"}).estado, 0);
  ASSERT_EQ(ejecutar_admin("drop database if exists t23_resto; create "
                           "database t23_resto"),
            "");
  ASSERT_EQ(
      ejecutar({"sh", "-c", "rm -rf -- \"$0\"/nodo3/datos/*", dir_cluster()})
          .estado,
      0);
  DirectorioTemporal tmp;
  const std::string sst = std::to_string(puerto_base() + 11);
  Programa arranque(
      {NOMINA_GUIONES "/cluster_galera.sh", "iniciar_nodo", dir_cluster(), "3"},
      {}, tmp.ruta());
  // Until the joiner's helper listens on the transfer port.
  pid_t sid = 0;
  bool escucha = false;
  for (int i = 0; i < 600 && !escucha; ++i) {
    dormir(10);
    sid = pid_nodo(3);
    if (sid <= 0) continue;
    for (const std::string& p : sesion(sid))
      if (p.find("TCP-LISTEN:" + sst) != std::string::npos) escucha = true;
  }
  ASSERT_TRUE(escucha) << "no transfer helper of node 3 seen";
  kill(sid, SIGKILL);
  const Hijo h = arranque.esperar(60);
  EXPECT_EQ(h.estado, 1) << h.salida << h.errores;
  EXPECT_NE(h.errores.find("termino al arrancar"), std::string::npos)
      << h.errores;
  const auto quedan = sesion(sid);
  EXPECT_TRUE(quedan.empty()) << quedan.front();
  EXPECT_EQ(ejecutar({"ss", "-Htln", "sport = :" + sst}).salida, "");

  const long long inicio = milisegundos();
  const Hijo otra = cluster({"iniciar_nodo", "3"});
  ASSERT_EQ(otra.estado, 0) << otra.salida << otra.errores;
  std::cout << "medido: un nodo sin datos vuelve en "
            << seg(milisegundos() - inicio) << "\n"
            << otra.salida;
  EXPECT_NE(otra.salida.find("(copia completa (SST))"), std::string::npos)
      << otra.salida;
  EXPECT_EQ(filas(puerto_nodo(3),
                  "select count(*) from "
                  "information_schema.schemata where "
                  "schema_name = 't23_resto'"),
            std::vector<std::string>{"1|"});
  ejecutar_admin("drop database t23_resto");
}

}  // namespace
