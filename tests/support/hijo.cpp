/*
 * Runs work in a forked child whose standard streams are pipes, and gathers its output and exit
 * status. en_hijo calls a function in the copied process, while ejecutar replaces the child with
 * another program; the parent's half is the same in both. The parent closes its copies of the
 * child's pipe ends, drains the output, and only then waits: a child blocked on a full pipe would
 * never exit.
 */
#include "support/hijo.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An exit code of 3 gives 3, and death by signal 9 gives 128 + 9 = 137.
int estado_de(int w) {
  if (WIFEXITED(w)) return WEXITSTATUS(w);
  if (WIFSIGNALED(w)) return 128 + WTERMSIG(w);
  return -1;
}

// Reads both pipes until the child closes them, writing `entrada` to its
// standard input on the way.
void recoger(int fd_out, int fd_err, int fd_in, const std::string& entrada,
             Hijo& h) {
  size_t escrito = 0;
  // With nothing to send, closing at once lets the child see end of file on its input instead of
  // waiting.
  if (fd_in >= 0 && entrada.empty()) {
    close(fd_in);
    fd_in = -1;
  }
  char buf[65536];
  // The input pipe does not keep the loop going: once both outputs are closed, unsent input is
  // dropped and the descriptor is closed after the loop.
  while (fd_out >= 0 || fd_err >= 0) {
    // Rebuilt on each pass because closed descriptors drop out. With the output pipe closed, for
    // instance, the error pipe moves to index 0, and the i_ variables record such positions.
    pollfd fds[3];
    int n = 0;
    int i_out = -1, i_err = -1, i_in = -1;
    if (fd_out >= 0) {
      fds[n] = {fd_out, POLLIN, 0};
      i_out = n++;
    }
    if (fd_err >= 0) {
      fds[n] = {fd_err, POLLIN, 0};
      i_err = n++;
    }
    if (fd_in >= 0) {
      fds[n] = {fd_in, POLLOUT, 0};
      i_in = n++;
    }
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) break;
    // Tests for any event, not just POLLIN: a closed pipe may report only a hang-up, and the read
    // that then returns 0 is what closes the descriptor.
    if (i_out >= 0 && fds[i_out].revents) {
      ssize_t r = read(fd_out, buf, sizeof buf);
      if (r > 0)
        h.salida.append(buf, static_cast<size_t>(r));
      else {
        close(fd_out);
        fd_out = -1;
      }
    }
    if (i_err >= 0 && fds[i_err].revents) {
      ssize_t r = read(fd_err, buf, sizeof buf);
      if (r > 0)
        h.errores.append(buf, static_cast<size_t>(r));
      else {
        close(fd_err);
        fd_err = -1;
      }
    }
    if (i_in >= 0 && fds[i_in].revents) {
      ssize_t w =
          write(fd_in, entrada.data() + escrito, entrada.size() - escrito);
      if (w > 0) escrito += static_cast<size_t>(w);
      // Closing after the last byte is how the child learns that its input has ended.
      if (w <= 0 || escrito == entrada.size()) {
        close(fd_in);
        fd_in = -1;
      }
    }
  }
  if (fd_in >= 0) close(fd_in);
}

}  // namespace

Hijo en_hijo(const std::function<int()>& cuerpo) {
  Hijo h;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return h;
  // Text still in the stdio buffers would be copied by fork and appear a second time, in the
  // child's captured output.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    int codigo = cuerpo();
    // _Exit neither flushes stdio nor runs exit handlers or static destructors, so the test
    // program's own cleanup stays out of the child and the flush must be explicit.
    std::fflush(nullptr);
    std::_Exit(codigo);
  }
  // While the parent holds a write end open, its read never reaches end of file and recoger would
  // not finish.
  close(out[1]);
  close(err[1]);
  recoger(out[0], err[0], -1, {}, h);
  int w = 0;
  waitpid(pid, &w, 0);
  h.estado = estado_de(w);
  return h;
}

Hijo ejecutar(const std::vector<std::string>& argumentos,
              const std::vector<std::string>& entorno,
              const std::string& entrada) {
  Hijo h;
  int out[2], err[2], in[2];
  if (pipe(out) != 0 || pipe(err) != 0 || pipe(in) != 0) return h;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    dup2(in[0], STDIN_FILENO);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    close(in[0]);
    close(in[1]);
    // putenv stores the pointer itself; the strings stay alive in `entorno` until execvp. Entries
    // are added to the inherited environment.
    for (const std::string& e : entorno) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : argumentos)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. The message travels through the error pipe into h.errores,
    // and 127 is the status shells use for a command not found.
    std::fprintf(stderr, "exec %s: %s\n", argv[0], std::strerror(errno));
    std::_Exit(127);
  }
  close(out[1]);
  close(err[1]);
  close(in[0]);
  recoger(out[0], err[0], in[1], entrada, h);
  int w = 0;
  waitpid(pid, &w, 0);
  h.estado = estado_de(w);
  return h;
}
