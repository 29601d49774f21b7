/*
 * Test helpers that run the cluster scripts as child processes, query single nodes over
 * short-lived connections, and kill, wait for or repair nodes. Node control reads pid files and
 * polls the scripts' exit status, and ClusterSano wraps that in waits before and after a test.
 * Carga and Programa each own one forked child: Carga counts committed rows through a pipe,
 * Programa collects a program's output from files. Both reset their pid once the child has been
 * reaped, so that their destructors signal a child only while it is still theirs.
 */
#include "galera_prueba.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <mysql.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/servidor_prueba.h"
#include "support/temporal.h"

namespace {

// A session as the administrator (the test server's variables), or nullptr
// after recording why.
MYSQL* conectar(int puerto, unsigned int segundos_lectura = 60) {
  ServidorPrueba p;
  if (!servidor_prueba(&p)) return nullptr;
  MYSQL* m = mysql_init(nullptr);
  unsigned int conexion = 5;
  mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &conexion);
  mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &segundos_lectura);
  mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &segundos_lectura);
  if (mysql_real_connect(m, p.host.c_str(), p.usuario.c_str(),
                         p.password.c_str(), nullptr,
                         static_cast<unsigned int>(puerto), nullptr,
                         CLIENT_MULTI_STATEMENTS) == nullptr) {
    // The message is read from the handle, so this has to come before mysql_close frees it.
    ADD_FAILURE() << "port " << puerto << ": " << mysql_error(m);
    mysql_close(m);
    return nullptr;
  }
  return m;
}

}  // namespace

int puerto_base() {
  const char* base = std::getenv("NOMINA_CLUSTER_PUERTO");
  return base == nullptr ? 0 : std::atoi(base);
}
int puerto_nodo(int n) { return puerto_base() + n - 1; }
int puerto_balanceador() { return puerto_base() + 12; }
int base_restaurado() { return puerto_base() + 16; }

std::string dir_cluster() { return NOMINA_CLUSTER_DIR; }

Hijo cluster(const std::vector<std::string>& argumentos,
             const std::vector<std::string>& entorno) {
  std::vector<std::string> a{NOMINA_GUIONES "/cluster_galera.sh"};
  // The script expects subcommand, directory, then the rest. Without arguments only the directory
  // is passed, and the offset 0 below keeps the range from starting past the end.
  if (!argumentos.empty()) a.push_back(argumentos[0]);
  a.push_back(dir_cluster());
  a.insert(a.end(), argumentos.begin() + (argumentos.empty() ? 0 : 1),
           argumentos.end());
  return ejecutar(a, entorno);
}

Hijo balanceador(const std::vector<std::string>& argumentos) {
  // at(0) throws on an empty list, so a subcommand is required here, unlike in cluster.
  std::vector<std::string> a{NOMINA_GUIONES "/balanceador_galera.sh",
                             argumentos.at(0), dir_cluster()};
  a.insert(a.end(), argumentos.begin() + 1, argumentos.end());
  return ejecutar(a);
}

Hijo respaldo(const std::vector<std::string>& argumentos,
              const std::vector<std::string>& entorno) {
  std::vector<std::string> a{NOMINA_GUIONES "/respaldo_galera.sh"};
  a.insert(a.end(), argumentos.begin(), argumentos.end());
  return ejecutar(a, entorno);
}

std::vector<std::string> filas(int puerto, const std::string& consulta) {
  std::vector<std::string> r;
  MYSQL* m = conectar(puerto);
  if (m == nullptr) return r;
  // The setting belongs to the session, so it must be made on the connection that runs the query;
  // it ends when that connection closes.
  if (mysql_query(m, "set session wsrep_sync_wait = 1") != 0 ||
      mysql_query(m, consulta.c_str()) != 0) {
    ADD_FAILURE() << "port " << puerto << ": " << consulta << ": "
                  << mysql_error(m);
    mysql_close(m);
    return r;
  }
  MYSQL_RES* res = mysql_store_result(m);
  // A statement without a result set gives nullptr here, and so no rows.
  if (res != nullptr) {
    const unsigned int columnas = mysql_num_fields(res);
    while (MYSQL_ROW fila = mysql_fetch_row(res)) {
      std::string texto;
      // A row (1, null) becomes "1|NULL|".
      for (unsigned int c = 0; c < columnas; ++c)
        texto += std::string(fila[c] == nullptr ? "NULL" : fila[c]) + "|";
      r.push_back(texto);
    }
    mysql_free_result(res);
  }
  mysql_close(m);
  return r;
}

std::string como_raiz(int n, const std::string& sentencias,
                      const std::string& dir) {
  // The client accepts --no-defaults only as its first option. The output of statements that
  // succeed is dropped.
  const Hijo h = ejecutar(
      {"mariadb", "--no-defaults", "--connect-timeout=5",
       "--socket=" + dir + "/nodo" + std::to_string(n) + "/mariadbd.sock", "-u",
       "root", "-e", sentencias});
  return h.estado == 0 ? "" : h.salida + h.errores;
}

std::string suma(int puerto, const std::string& tabla) {
  const auto r = filas(puerto, "checksum table " + tabla);
  if (r.size() != 1) return "";
  // "base.tabla|NNN|": the number.
  const std::string& f = r.front();
  // For "b.t|123|" the bar is at 3 and the size is 8, so 8 - 3 - 2 = 3 characters are taken from
  // position 4: "123".
  const std::size_t a = f.find('|');
  return f.substr(a + 1, f.size() - a - 2);
}

pid_t pid_nodo(int n, const std::string& dir) {
  std::ifstream f(dir + "/nodo" + std::to_string(n) + "/lanzado.pid");
  // Stays 0 when the file can't be opened or holds no number. A pid read here may belong to a
  // server that has already ended, so callers probe it with signal 0.
  pid_t pid = 0;
  f >> pid;
  return pid;
}

void matar_nodo(int n) {
  const pid_t pid = pid_nodo(n);
  // Signalling pid 0 would hit the test's own process group; the assertion returns before that.
  ASSERT_GT(pid, 0);
  kill(pid, SIGKILL);
  // The server is not the test's child, so its zombie may linger (whoever
  // adopted it reaps it); and the zombie of its main thread appears while
  // the other threads still hold its sockets open. It is gone once the
  // process is, or once nothing listens on its client port any more: until
  // then a new connection may still be accepted, and then lost.
  const std::string puerto = "sport = :" + std::to_string(puerto_nodo(n));
  // Signal 0 only probes, and a zombie still answers it, hence the second check: with -H ss prints
  // no heading, so empty output means no listener.
  for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i) {
    if (ejecutar({"ss", "-Htln", puerto}).salida.empty()) break;
    dormir(10);
  }
}

bool esperar_sano(int segundos, std::string* informe) {
  const long long fin = milisegundos() + segundos * 1000LL;
  // The state is checked at least once, even with 0 seconds, and the deadline is looked at only
  // between runs of the script.
  do {
    const Hijo h = cluster({"estado"});
    *informe = h.salida + h.errores;
    if (h.estado == 0) return true;
    dormir(200);
  } while (milisegundos() < fin);
  return false;
}

bool reparar(int segundos, std::string* informe) {
  if (cluster({"estado"}).estado == 0) return true;
  // Stopped servers must run again before they can answer the SQL sent below.
  for (int n = 1; n <= 3; ++n) {
    const pid_t pid = pid_nodo(n);
    if (pid > 0) kill(pid, SIGCONT);
  }
  for (int n = 1; n <= 3; ++n)
    if (pid_nodo(n) > 0 && kill(pid_nodo(n), 0) == 0)
      como_raiz(n, "set global wsrep_provider_options = 'gmcast.isolate=0'");
  // Nodes that were only paused or isolated get 5 s to rejoin by themselves before the start
  // script is run.
  if (!esperar_sano(5, informe)) {
    const Hijo h = cluster({"iniciar"});
    *informe = h.salida + h.errores;
  }
  return esperar_sano(segundos, informe);
}

void ClusterSano::SetUp() {
  std::string informe;
  // A fatal failure here skips the test body, but TearDown still runs and tries the repair.
  ASSERT_TRUE(esperar_sano(60, &informe)) << informe;
}

void ClusterSano::TearDown() {
  std::string informe;
  EXPECT_TRUE(reparar(segundos_reparar_, &informe)) << informe;
}

long long milisegundos() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void dormir(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string seg(long long ms) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.1f s", static_cast<double>(ms) / 1000);
  return texto;
}

Carga::Carga(int puerto, int escritor, const std::string& tabla) {
  int t[2];
  if (pipe(t) != 0) return;
  // Empties the buffer before the fork, so that pending test output is not also held by the child.
  std::fflush(stdout);
  pid_ = fork();
  if (pid_ == 0) {
    close(t[0]);
    ServidorPrueba p;
    if (!servidor_prueba(&p)) _exit(2);
    MYSQL* m = mysql_init(nullptr);
    unsigned int segundos = 10;
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &segundos);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &segundos);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &segundos);
    if (mysql_real_connect(
            m, p.host.c_str(), p.usuario.c_str(), p.password.c_str(), nullptr,
            static_cast<unsigned int>(puerto), nullptr, 0) == nullptr)
      _exit(1);
    const auto fin =
        std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (int n = 1; n <= 1000000 && std::chrono::steady_clock::now() < fin;
         ++n) {
      const std::string insercion = "insert into " + tabla +
                                    " (escritor, n, relleno) values (" +
                                    std::to_string(escritor) + ", " +
                                    std::to_string(n) + ", repeat('x', 200))";
      if (mysql_query(m, insercion.c_str()) != 0) break;
      // Sent only after the server confirmed the insert, so a number in the pipe stands for a
      // committed row. A child killed between the two leaves a row unreported: the count is a
      // lower bound.
      if (write(t[1], &n, sizeof n) != sizeof n) break;
    }
    // _exit skips the exit handlers and destructors inherited from the test process.
    _exit(0);
  }
  // With the parent's write end closed, the child's end is the last one, and its exit gives the
  // reader end of file.
  close(t[1]);
  tubo_ = t[0];
  fcntl(tubo_, F_SETFL, O_NONBLOCK);
}

Carga::~Carga() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (tubo_ >= 0) close(tubo_);
}

void Carga::leer(bool esperar) {
  if (tubo_ < 0) return;
  // Clearing O_NONBLOCK makes the reads below block until the child has ended.
  if (esperar) fcntl(tubo_, F_SETFL, 0);
  int n;
  for (;;) {
    const ssize_t r = read(tubo_, &n, sizeof n);
    if (r == sizeof n) {
      // Numbers arrive in order from 1, so the last one is also the count: after 1, 2, 3 it is 3.
      confirmadas_ = n;
      continue;
    }
    break;
  }
}

int Carga::confirmadas() {
  leer(false);
  return confirmadas_;
}

int Carga::terminar() {
  // Drained before waitpid: a child blocked on a full pipe would never end.
  leer(true);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return confirmadas_;
}

Programa::Programa(const std::vector<std::string>& argumentos,
                   const std::vector<std::string>& entorno,
                   const std::string& dir)
    : salida_(dir + "/salida"), errores_(dir + "/errores") {
  std::fflush(stdout);
  pid_ = fork();
  if (pid_ == 0) {
    const int o = open(salida_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(errores_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    const int nulo = open("/dev/null", O_RDONLY);
    dup2(nulo, STDIN_FILENO);
    // putenv keeps the pointer, not a copy; the strings live in the child's copy of `entorno`
    // until execv replaces the process.
    for (const std::string& v : entorno) putenv(const_cast<char*>(v.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : argumentos)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does not search PATH, so the first argument must be a path to the program.
    execv(argv[0], argv.data());
    _exit(127);
  }
}

Programa::~Programa() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

Hijo Programa::esperar(int segundos) {
  Hijo h;
  int estado = 0;
  bool terminado = false;
  // Twenty polls of 50 ms make one second; WNOHANG returns 0 while the program still runs.
  for (int i = 0; i < segundos * 20 && pid_ > 0; ++i) {
    if (waitpid(pid_, &estado, WNOHANG) == pid_) {
      terminado = true;
      break;
    }
    dormir(50);
  }
  if (!terminado && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    h.estado = -1;
  } else if (terminado) {
    // An exit with 1 gives 1; death by SIGKILL (9) gives 128 + 9 = 137.
    h.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
  }
  pid_ = -1;
  h.salida = leer_archivo(salida_);
  h.errores = leer_archivo(errores_);
  return h;
}

bool esperar_archivo(const std::string& ruta, int segundos) {
  for (int i = 0; i < segundos * 20; ++i) {
    if (access(ruta.c_str(), F_OK) == 0) return true;
    dormir(50);
  }
  // Catches a file that appeared during the last sleep, and is the only check when `segundos` is
  // 0.
  return access(ruta.c_str(), F_OK) == 0;
}
