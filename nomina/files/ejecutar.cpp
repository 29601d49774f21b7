#include "nomina/files/ejecutar.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "nomina/files/internal/ejecutar.h"

extern char** environ;

namespace {

std::atomic<nomina::detail::ejecutor_programa> sustituto_actual{nullptr};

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

  std::vector<char*> argv;
  argv.reserve(argumentos.size() + 1);
  for (const std::string& a : argumentos)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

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

}  // namespace

int ejecutar_programa(const std::vector<std::string>& argumentos,
                      const std::string& salida) {
  nomina::detail::ejecutor_programa sustituto = sustituto_actual.load();
  if (sustituto != nullptr) return sustituto(argumentos, salida);
  return lanzar(argumentos, salida);
}

est_ejecucion_resultado ejecutar_supervisado(const est_ejecucion&) {
  // Not written yet: nothing is started.
  return est_ejecucion_resultado();
}

nomina::detail::ejecutor_supervisado
nomina::detail::sustituir_ejecutar_supervisado(ejecutor_supervisado) {
  return nullptr;
}

nomina::detail::ejecutor_programa nomina::detail::sustituir_ejecutar_programa(
    ejecutor_programa sustituto) {
  return sustituto_actual.exchange(sustituto);
}
