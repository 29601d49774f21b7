#include "nomina/files/ejecutar.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "nomina/files/internal/ejecutar.h"

extern char** environ;

namespace {

std::atomic<nomina::detail::ejecutor_programa> sustituto_actual{nullptr};
std::atomic<nomina::detail::ejecutor_supervisado> sustituto_supervisado{
    nullptr};

// The argument vector (or environment) of a child: the texts' own bytes,
// ended by a null pointer.
std::vector<char*> punteros(const std::vector<std::string>& textos) {
  std::vector<char*> v;
  v.reserve(textos.size() + 1);
  for (const std::string& t : textos) v.push_back(const_cast<char*>(t.c_str()));
  v.push_back(nullptr);
  return v;
}

int lanzar(const std::vector<std::string>& argumentos,
           const std::string& salida) {
  if (argumentos.empty() || argumentos[0].empty()) return -1;

  // Opened here rather than in the child, so that a file that cannot be
  // opened is told apart from a program that fails. O_CLOEXEC keeps the
  // descriptor out of children started concurrently by other threads; dup2
  // in the file actions clears the flag on the child's copy.
  int fd = -1;
  if (!salida.empty()) {
    fd = open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
  } else {
    std::fflush(stdout);
  }

  std::vector<char*> argv = punteros(argumentos);

  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  if (fd >= 0) posix_spawn_file_actions_adddup2(&acciones, fd, STDOUT_FILENO);

  pid_t pid = 0;
  int error =
      posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  if (fd >= 0) close(fd);
  if (error != 0) return -1;

  int estado = 0;
  while (waitpid(pid, &estado, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(estado)) return WEXITSTATUS(estado);
  if (WIFSIGNALED(estado)) return 128 + WTERMSIG(estado);
  return -1;
}

using Reloj = std::chrono::steady_clock;

// How long what is left of a group may hold the pipes once its leader has
// ended, and how long a group has between SIGTERM and SIGKILL.
constexpr auto kRestos = std::chrono::seconds(1);
constexpr auto kGracia = std::chrono::seconds(2);

// This process's environment with the entries of `extra` in place of those
// of the same name.
std::vector<std::string> entorno_hijo(const std::vector<std::string>& extra) {
  auto nombre = [](const std::string& entrada) {
    return entrada.substr(0, entrada.find('='));
  };
  std::vector<std::string> nombres, entorno;
  for (const std::string& e : extra)
    if (e.find('=') != std::string::npos) nombres.push_back(nombre(e));
  for (char** v = environ; v != nullptr && *v != nullptr; ++v) {
    const std::string e = *v;
    if (std::find(nombres.begin(), nombres.end(), nombre(e)) == nombres.end())
      entorno.push_back(e);
  }
  for (const std::string& e : extra)
    if (e.find('=') != std::string::npos) entorno.push_back(e);
  return entorno;
}

// One of the child's output pipes, read into a bounded text.
struct Tubo {
  int fd = -1;
  std::string* texto = nullptr;
};

void leer_tubo(Tubo& t, std::size_t tope, bool* recortado) {
  char bloque[16384];
  const ssize_t n = read(t.fd, bloque, sizeof bloque);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    close(t.fd);
    t.fd = -1;
    return;
  }
  const std::size_t cabe = std::min(static_cast<std::size_t>(n),
                                    tope - std::min(tope, t.texto->size()));
  t.texto->append(bloque, cabe);
  if (cabe < static_cast<std::size_t>(n)) *recortado = true;
}

// Starts the child in its own group with /dev/null as its input and the
// write ends of the pipes as its output and error; the default disposition
// of the signals that end a program, and no blocked signal, whatever this
// process (a web server's child, a thread) had. Its pid, or -1.
pid_t arrancar(const est_ejecucion& orden, int salida, int errores) {
  const std::vector<std::string> entorno = entorno_hijo(orden.entorno);
  std::vector<char*> argv = punteros(orden.argumentos);
  std::vector<char*> envp = punteros(entorno);

  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_addopen(&acciones, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&acciones, salida, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&acciones, errores, STDERR_FILENO);
  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);
  sigset_t vacio, por_defecto;
  sigemptyset(&vacio);
  sigemptyset(&por_defecto);
  for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGALRM})
    sigaddset(&por_defecto, s);
  posix_spawnattr_setsigmask(&atributos, &vacio);
  posix_spawnattr_setsigdefault(&atributos, &por_defecto);
  posix_spawnattr_setpgroup(&atributos, 0);
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP |
                                           POSIX_SPAWN_SETSIGMASK |
                                           POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &acciones, &atributos,
                                 argv.data(), envp.data());
  posix_spawnattr_destroy(&atributos);
  posix_spawn_file_actions_destroy(&acciones);
  return error == 0 ? pid : -1;
}

est_ejecucion_resultado supervisar(const est_ejecucion& orden) {
  est_ejecucion_resultado r;
  if (orden.argumentos.empty() || orden.argumentos[0].empty()) return r;
  // O_CLOEXEC: a child another thread starts meanwhile must not hold these
  // pipes open, or this run would wait for it.
  int salida[2], errores[2];
  if (pipe2(salida, O_CLOEXEC) != 0) return r;
  if (pipe2(errores, O_CLOEXEC) != 0) {
    close(salida[0]);
    close(salida[1]);
    return r;
  }
  const Reloj::time_point inicio = Reloj::now();
  const pid_t pid = arrancar(orden, salida[1], errores[1]);
  close(salida[1]);
  close(errores[1]);
  if (pid < 0) {
    close(salida[0]);
    close(errores[0]);
    return r;
  }
  r.iniciado = true;

  // A pidfd tells when the child ends without a signal handler; without one
  // (an older kernel) the child is looked at every 20 ms.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  Tubo tubos[2] = {{salida[0], &r.salida}, {errores[0], &r.errores}};
  const bool con_limite = orden.segundos > 0;
  const Reloj::time_point limite =
      inicio + std::chrono::seconds(orden.segundos);
  Reloj::time_point matar = Reloj::time_point::max();
  Reloj::time_point fin_restos = Reloj::time_point::max();
  bool terminado = false, esperado = false;

  for (;;) {
    const Reloj::time_point ahora = Reloj::now();
    if (!esperado && con_limite && !terminado && ahora >= limite) {
      kill(-pid, SIGTERM);
      terminado = true;
      r.vencido = true;
      matar = ahora + kGracia;
    }
    if (!esperado && terminado && ahora >= matar) {
      kill(-pid, SIGKILL);
      matar = Reloj::time_point::max();
    }
    const bool abiertos = tubos[0].fd >= 0 || tubos[1].fd >= 0;
    if (esperado && !abiertos) break;
    if (esperado && ahora >= fin_restos) {
      // The leader is gone but its group still holds the pipes: its group
      // still exists, so its number cannot have been reused.
      kill(-pid, SIGKILL);
      break;
    }

    Reloj::time_point proximo = Reloj::time_point::max();
    if (!esperado && con_limite && !terminado) proximo = limite;
    if (!esperado && terminado) proximo = std::min(proximo, matar);
    if (esperado) proximo = fin_restos;
    pollfd vigilados[3];
    nfds_t n = 0;
    for (const Tubo& t : tubos)
      if (t.fd >= 0) vigilados[n++] = {t.fd, POLLIN, 0};
    if (!esperado && pidfd >= 0) vigilados[n++] = {pidfd, POLLIN, 0};
    int espera = -1;
    if (proximo != Reloj::time_point::max())
      espera = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>(proximo - ahora)
              .count());
    if (!esperado && pidfd < 0 && (espera < 0 || espera > 20)) espera = 20;
    if (poll(vigilados, n, std::max(espera, 0)) < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < n; ++i)
      for (Tubo& t : tubos)
        if (t.fd == vigilados[i].fd && vigilados[i].revents != 0)
          leer_tubo(t, orden.tope, &r.recortado);

    if (!esperado) {
      int estado = 0;
      const pid_t w = waitpid(pid, &estado, WNOHANG);
      if (w == pid || (w < 0 && errno == ECHILD)) {
        esperado = true;
        r.segundos =
            std::chrono::duration<double>(Reloj::now() - inicio).count();
        fin_restos = Reloj::now() + kRestos;
        if (w == pid && WIFEXITED(estado)) {
          r.estado = WEXITSTATUS(estado);
        } else if (w == pid && WIFSIGNALED(estado)) {
          r.senal = WTERMSIG(estado);
          r.estado = 128 + r.senal;
        }
      }
    }
  }
  for (Tubo& t : tubos)
    if (t.fd >= 0) close(t.fd);
  if (pidfd >= 0) close(pidfd);
  return r;
}

}  // namespace

int ejecutar_programa(const std::vector<std::string>& argumentos,
                      const std::string& salida) {
  nomina::detail::ejecutor_programa sustituto = sustituto_actual.load();
  if (sustituto != nullptr) return sustituto(argumentos, salida);
  return lanzar(argumentos, salida);
}

est_ejecucion_resultado ejecutar_supervisado(const est_ejecucion& orden) {
  nomina::detail::ejecutor_supervisado sustituto = sustituto_supervisado.load();
  if (sustituto != nullptr) return sustituto(orden);
  return supervisar(orden);
}

nomina::detail::ejecutor_supervisado
nomina::detail::sustituir_ejecutar_supervisado(ejecutor_supervisado sustituto) {
  return sustituto_supervisado.exchange(sustituto);
}

nomina::detail::ejecutor_programa nomina::detail::sustituir_ejecutar_programa(
    ejecutor_programa sustituto) {
  return sustituto_actual.exchange(sustituto);
}
