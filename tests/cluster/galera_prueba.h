// What the cluster tests share: the nodes' ports, the scripts that start,
// stop and balance the test cluster (fixture `galera`), queries on one node,
// faults on a node, write load, programs run in the background, and a test
// fixture that starts and leaves the cluster sound.
//
//   ASSERT_EQ(cluster({"detener_nodo", "3"}).estado, 0);
//   EXPECT_EQ(filas(puerto_nodo(2), "select count(*) from t"), ...);
//   matar_nodo(1);                      // kill -9, waits until it is gone
#ifndef NOMINA_TESTS_CLUSTER_GALERA_PRUEBA_H
#define NOMINA_TESTS_CLUSTER_GALERA_PRUEBA_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/hijo.h"

// Ports: the cluster's block starts at NOMINA_CLUSTER_PUERTO. Node n (1 to
// 3) takes clients on base + n - 1, the balancer on base + 12, and the
// cluster that a backup is restored into starts at base + 16.
int puerto_base();
int puerto_nodo(int n);
int puerto_balanceador();
int base_restaurado();

// The test cluster's directory.
std::string dir_cluster();

// scripts/cluster_galera.sh, scripts/balanceador_galera.sh and
// scripts/respaldo_galera.sh with these arguments; for the first two the
// cluster's directory goes first ("detener_nodo", "3" runs `detener_nodo DIR
// 3`), for the backup script they are given as they are.
Hijo cluster(const std::vector<std::string>& argumentos,
             const std::vector<std::string>& entorno = {});
Hijo balanceador(const std::vector<std::string>& argumentos);
Hijo respaldo(const std::vector<std::string>& argumentos,
              const std::vector<std::string>& entorno = {});

// The rows of a query run as the administrator on the server at `puerto`,
// each one its columns joined by '|' (with a final '|'). The read waits
// until the node has applied what the cluster committed before it
// (wsrep_sync_wait). A failure is recorded and gives no rows.
std::vector<std::string> filas(int puerto, const std::string& consulta);
// The same statements as root through node n's socket ("" or the error).
std::string como_raiz(int n, const std::string& sentencias,
                      const std::string& dir = dir_cluster());
// CHECKSUM TABLE of `tabla` on the server at `puerto` ("" on failure).
std::string suma(int puerto, const std::string& tabla);

// Node n's server process (0 when its pid file is missing).
pid_t pid_nodo(int n, const std::string& dir = dir_cluster());
// kill -9 of node n's server, waiting until it is gone: the process, or
// at least every socket it listened on.
void matar_nodo(int n);

// Waits until `cluster_galera.sh estado` reports three Synced nodes of a
// Primary component in one view, or `segundos`; false (with its last output
// in *informe) when it did not.
bool esperar_sano(int segundos, std::string* informe);

// Puts the cluster back after a test that failed half-way: every node goes
// on (SIGCONT), none stays cut off (gmcast.isolate=0), and `iniciar` starts
// the nodes that are down. Then waits as esperar_sano.
bool reparar(int segundos, std::string* informe);

// A fixture whose tests start on a sound cluster (esperar_sano, up to 60 s)
// and leave it sound for the next one (reparar, up to `segundos_reparar`).
class ClusterSano : public ::testing::Test {
 protected:
  explicit ClusterSano(int segundos_reparar = 120)
      : segundos_reparar_(segundos_reparar) {}
  void SetUp() override;
  void TearDown() override;

 private:
  int segundos_reparar_;
};

// The milliseconds of a steady clock, to measure with; dormir waits `ms`
// of them, seg writes a measure as the reports show it ("1.5 s").
long long milisegundos();
void dormir(int ms);
std::string seg(long long ms);

// A child process that inserts rows (escritor, n = 1, 2, ...) one per
// statement, autocommit, into `tabla` through the server at `puerto`, until
// a statement fails (its node is gone) or 90 s pass. It reports each
// committed n to the parent.
class Carga {
 public:
  Carga(int puerto, int escritor, const std::string& tabla);
  ~Carga();
  Carga(const Carga&) = delete;
  Carga& operator=(const Carga&) = delete;
  // The rows committed so far (reads what the child reported).
  int confirmadas();
  // Waits for the child to end; the rows it committed.
  int terminar();

 private:
  void leer(bool esperar);
  pid_t pid_ = -1;
  int tubo_ = -1;
  int confirmadas_ = 0;
};

// A program started in the background, its output to files.
class Programa {
 public:
  Programa(const std::vector<std::string>& argumentos,
           const std::vector<std::string>& entorno, const std::string& dir);
  ~Programa();
  Programa(const Programa&) = delete;
  Programa& operator=(const Programa&) = delete;
  // Waits up to `segundos`; the exit status (128 + signal, or -1 when it
  // did not end, after killing it) and what it wrote to standard output and
  // standard error.
  Hijo esperar(int segundos);

 private:
  pid_t pid_ = -1;
  std::string salida_, errores_;
};

// Waits up to `segundos` for the file to exist.
bool esperar_archivo(const std::string& ruta, int segundos);

#endif  // NOMINA_TESTS_CLUSTER_GALERA_PRUEBA_H
