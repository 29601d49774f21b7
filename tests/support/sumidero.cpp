/*
 * Runs an SMTP sink as a child process and follows it through a temporary directory: the parent
 * polls for the file with its port, then for one entry per message. A separate thread can scan
 * /proc for command lines at the same time. The other functions build the mail agents' command
 * templates and split the arguments that an agent recorded.
 */
#include "support/sumidero.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/red.h"

namespace {

// A file of /proc, read with plain reads: the process may end meanwhile,
// and then what could be read is all there is (a file stream would throw).
std::string leer_proc(const std::string& ruta) {
  std::string texto;
  const int fd = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return texto;
  char bloque[4096];
  for (ssize_t n; (n = read(fd, bloque, sizeof bloque)) > 0;)
    texto.append(bloque, static_cast<std::size_t>(n));
  close(fd);
  return texto;
}

void dormir_un_poco() {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

Sumidero::Sumidero(const std::string& usuario, const std::string& password) {
  const std::string guion = DIR_PRUEBAS_CORREO "/sumidero_smtp.py";
  pid_ = fork();
  if (pid_ == 0) {
    // The sink never outlives the test, even one that crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Through the environment: the sink's command line is readable by
    // every local user.
    unsetenv("SUMIDERO_USUARIO");
    // Values inherited from the caller would otherwise reach a sink that was started without a
    // login.
    unsetenv("SUMIDERO_PASSWORD");
    if (!usuario.empty()) setenv("SUMIDERO_USUARIO", usuario.c_str(), 1);
    if (!password.empty()) setenv("SUMIDERO_PASSWORD", password.c_str(), 1);
    execl(NOMINA_PYTHON, NOMINA_PYTHON, guion.c_str(), dir_.ruta().c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit avoids running the parent's exit handlers and flushing
    // its copied buffers in the child.
    _exit(127);
  }
  if (pid_ < 0) return;
  const std::string archivo = dir_.ruta() + "/puerto";
  // Up to 750 waits of 20 ms, about 15 s, cut short when the child ends before announcing a port.
  for (int i = 0; i < 750 && !existe(archivo); ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // The child is already reaped and its number may be reused, so the destructor must not
      // signal it.
      pid_ = -1;
      return;
    }
    dormir_un_poco();
  }
  // After a timeout there is no file to read, so puerto_ stays empty, but pid_ is kept for the
  // destructor to stop the child.
  std::string texto = leer_archivo(archivo);
  while (!texto.empty() && texto.back() == '\n') texto.pop_back();
  puerto_ = texto;
}

Sumidero::~Sumidero() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waiting here means the sink has ended before dir_, destroyed after this body, removes its
    // files.
    waitpid(pid_, nullptr, 0);
  }
}

std::string Sumidero::correo(int n) const {
  const std::string ruta = dir_.ruta() + "/correo_" + std::to_string(n);
  for (int i = 0; i < 500 && !existe(ruta); ++i) dormir_un_poco();
  return existe(ruta) ? ruta : std::string();
}

std::string Sumidero::eml(int n) const {
  // Only the message's directory is waited for, so the sink must have the .eml in place by the
  // time that directory appears.
  if (correo(n).empty()) return std::string();
  return dir_.ruta() + "/correo_" + std::to_string(n) + ".eml";
}

// Counts without waiting and stops at the first gap: with messages 1, 2 and 4 present the result
// is 2.
int Sumidero::recibidos() const {
  int n = 0;
  while (existe(dir_.ruta() + "/correo_" + std::to_string(n + 1))) ++n;
  return n;
}

// The thread starts inside this initialiser, so hilo_ must stay the last member: the flag, list
// and counter it uses are then already constructed. The two texts are copied because the thread
// may outlive the arguments.
VigiaDeOrdenes::VigiaDeOrdenes(const std::string& secreto,
                               const std::string& visto)
    : hilo_([this, secreto, visto] {
        while (!hecho_) {
          DIR* d = opendir("/proc");
          if (d == nullptr) return;
          while (dirent* e = readdir(d)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
            const std::string linea =
                leer_proc(std::string("/proc/") + e->d_name + "/cmdline");
            // NUL bytes separate the arguments in cmdline, so a text with a space matches only
            // within one argument.
            if (linea.find(secreto) != std::string::npos)
              con_secreto_.push_back(linea);
            // A process is counted again on every pass that finds it, so this is a number of
            // sightings.
            if (linea.find(visto) != std::string::npos) ++vistos_;
          }
          closedir(d);
        }
      }) {}

void VigiaDeOrdenes::detener() {
  // The list and counter have no lock; the join is what lets the caller read them. A second call
  // finds nothing to join.
  hecho_ = true;
  if (hilo_.joinable()) hilo_.join();
}

std::string puerto_cerrado() { return std::to_string(puerto_libre()); }

std::string plantilla_s_nail() {
  return "printf '%s\\n' $cuerpo | s-nail -:/ -Sv15-compat -Snosave"
         " -Smta=smtp://$servidor:$puerto -Ssmtp-auth=plain -Suser=$usuario"
         " -X'wysh set password=\"$NOMINA_CORREO_PASSWORD\"'"
         " -r $remitente -s $asunto -a $archivo1 -a $archivo2 -. $destinatario";
}

std::string plantilla_s_nail_anterior() {
  return "printf '%s\\n' $cuerpo | s-nail -:/ -S nosave"
         " -S mta=smtp://$servidor:$puerto -S smtp-auth=plain"
         " -S smtp-auth-user=$usuario -S smtp-auth-password=$password"
         " -r $remitente -s $asunto -a $archivo1 -a $archivo2 -. $destinatario";
}

std::string plantilla_lista(const std::string& registro, bool enviar) {
  // The agent is found through PATH, as a company's agent would be, which
  // keeps the template within the 250 bytes of CORREO_AGENTE.
  const std::string ruta = getenv("PATH") != nullptr ? getenv("PATH") : "";
  // Searching from position 0 matches only at the start, so repeated calls do not add the folder
  // twice.
  if (ruta.rfind(DIR_PRUEBAS_CORREO ":", 0) != 0)
    setenv("PATH", (DIR_PRUEBAS_CORREO ":" + ruta).c_str(), 1);
  return "agente_lista.py " + registro + (enviar ? "" : " -noenviar") +
         " -server $servidor -port $puerto -user $usuario -password $password"
         " -from $remitente -to $destinatario -subject $asunto -body $cuerpo"
         " -attach $archivo1,$archivo2";
}

std::vector<std::string> argumentos_registrados(const std::string& registro) {
  std::vector<std::string> argumentos;
  const std::string texto = leer_archivo(registro);
  std::string::size_type inicio = 0;
  // Every argument ends in a NUL, which keeps empty ones; bytes after the last NUL are dropped.
  for (std::string::size_type fin;
       (fin = texto.find('\0', inicio)) != std::string::npos; inicio = fin + 1)
    argumentos.push_back(texto.substr(inicio, fin - inicio));
  return argumentos;
}
