/*
 * Manages two directories for payslip files: a work directory with a random name, emptied and
 * removed on destruction, and a payroll directory that stays on disk and is held open as a
 * descriptor. In the second, files are first made under a temporary name and then renamed to the
 * final one, so an incomplete copy does not appear under it. abrir must succeed first; then copiar
 * does the whole job, or preparar hands out a path to fill, followed by colocar to keep the file
 * or descartar to drop it.
 */
#include "archivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "nomina/context/mensajes.h"
#include "nomina/files/directorios.h"

namespace recibos {
namespace {

const std::string kError = "200: ERROR -> recibos_nomina() :: ";

std::string razon(int error) { return std::strerror(error); }

}  // namespace

// write may take fewer bytes than asked: of 65536 it may accept 40000, and the next round sends
// the other 25536. A return of 0 counts as failure, so the loop cannot spin.
bool escribir_todo(int fd, const char* datos, std::size_t largo) {
  while (largo > 0) {
    const ssize_t n = write(fd, datos, largo);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    datos += n;
    largo -= static_cast<std::size_t>(n);
  }
  return true;
}

bool nombre_simple(const std::string& nombre) {
  if (nombre.empty() || nombre == "." || nombre == "..") return false;
  // Bytes are read as unsigned so that UTF-8 letters, 0x80 and above, pass; as negative chars they
  // would fall below 0x20.
  for (unsigned char c : nombre)
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  return true;
}

DirectorioTrabajo::~DirectorioTrabajo() {
  if (!ruta_.empty()) eliminar();
}

bool DirectorioTrabajo::crear(const std::string& temporales,
                              const std::string& referencia) {
  std::string plantilla = temporales + "recibos_" + referencia + "_XXXXXX";
  // mkdtemp replaces the final X characters in place, so it needs a writable, null-terminated
  // buffer.
  std::vector<char> ruta(plantilla.begin(), plantilla.end());
  ruta.push_back('\0');
  if (mkdtemp(ruta.data()) == nullptr) {
    mensajes(kError + "No fue posible crear el directorio de trabajo: " +
             plantilla + " ( " + razon(errno) + " )");
    return false;
  }
  ruta_ = std::string(ruta.data()) + "/";
  return true;
}

std::string DirectorioTrabajo::nuevo_archivo(const std::string& nombre,
                                             std::string* falla) {
  const std::string ruta = ruta_ + nombre;
  // O_EXCL makes an existing name an error instead of reusing its file.
  const int fd = open(
      ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *falla = "No fue posible crear " + ruta + " ( " + razon(errno) + " )";
    return "";
  }
  close(fd);
  return ruta;
}

void DirectorioTrabajo::quitar(const std::string& ruta) {
  // Prefix test: ruta_ ends in a slash, so a sibling directory whose name merely starts the same
  // does not match.
  if (!ruta.empty() && ruta.rfind(ruta_, 0) == 0) unlink(ruta.c_str());
}

bool DirectorioTrabajo::eliminar() {
  if (ruta_.empty()) return true;
  const std::string ruta = ruta_;
  // Cleared before the removal, so after a failure neither a second call nor the destructor tries
  // again.
  ruta_.clear();
  if (directorio_vaciar(ruta) != 0) return false;
  if (rmdir(ruta.c_str()) != 0) {
    mensajes("200: ERROR -> No es posible eliminar el directorio: " + ruta +
             ", verifique configuracion y permisos de lectura y escritura.");
    return false;
  }
  return true;
}

DirectorioNomina::~DirectorioNomina() {
  if (fd_ >= 0) close(fd_);
}

// With crear false, a missing directory gives false without a message; other failures are
// reported.
bool DirectorioNomina::abrir(const std::string& documentos,
                             const std::string& temporales,
                             const std::string& empresa,
                             const std::string& referencia, bool crear) {
  copias_ = !documentos.empty();
  // The parent is the installation's own setting and may be reached through
  // links; the payroll's own directory never is.
  const std::string padre =
      copias_ ? documentos : (temporales.empty() ? "./" : temporales);
  // Companies may share a TEMPORALES_DIR and payroll references: the
  // company's database is part of the name.
  const std::string nombre =
      copias_ ? referencia
              : "recibos_" + empresa + "_" + referencia + "_diario";
  ruta_ = padre + nombre + "/";
  if (!nombre_simple(nombre)) {
    mensajes(kError + "El directorio de la nomina no es valido: " + ruta_);
    return false;
  }
  const int dir = open(padre.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // errno is saved after each step because close(dir) may overwrite it.
  int error = errno;
  if (dir >= 0) {
    // EEXIST is accepted: a directory already there goes through the same checks below as a new
    // one.
    if (crear && mkdirat(dir, nombre.c_str(), copias_ ? 0777 : 0700) != 0 &&
        errno != EEXIST) {
      error = errno;
    } else {
      fd_ = openat(dir, nombre.c_str(),
                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      error = errno;
    }
    close(dir);
  }
  if (fd_ < 0 && !crear && error == ENOENT) return false;
  if (fd_ < 0) {
    mensajes(kError + "No fue posible abrir el directorio de la nomina: " +
             ruta_ + " ( " + razon(error) + " )");
    return false;
  }
  // The directory holds the journal, which decides who gets mail, and the
  // payslips: it must be the user's own. The one in TEMPORALES_DIR, a name
  // anyone could make first, must also be closed to everyone else.
  struct stat e;
  // Checks the open descriptor, not the path, so the directory examined is the one used later. For
  // the mask, 0700 & 077 is 0 and passes, while 0750 & 077 is 050 and is refused.
  if (fstat(fd_, &e) != 0 || e.st_uid != geteuid() ||
      (!copias_ && (e.st_mode & 077) != 0)) {
    mensajes(kError + "El directorio de la nomina " + ruta_ +
             " pertenece a otro usuario o esta abierto a otros usuarios; "
             "no se usa.");
    close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

// Returns an open descriptor that the caller must close, or a negative value with the reason in
// errno.
int DirectorioNomina::nuevo_temporal(const std::string& nombre,
                                     std::string* temporal) const {
  // A name of our own beside the final one, made new.
  int fd = -1;
  // A taken name moves on to the next number, as from ".a.pdf.4321_0" to ".a.pdf.4321_1"; any
  // other error ends the search at once.
  for (int intento = 0; fd < 0 && intento < 100; ++intento) {
    *temporal = "." + nombre + "." + std::to_string(getpid()) + "_" +
                std::to_string(intento);
    fd = openat(fd_, temporal->c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

std::string DirectorioNomina::preparar(const std::string& nombre,
                                       std::string* temporal,
                                       std::string* falla) const {
  const int fd = nuevo_temporal(nombre, temporal);
  if (fd < 0) {
    *falla = "No fue posible crear el recibo en " + ruta_ + " ( " +
             razon(errno) + " )";
    return "";
  }
  close(fd);
  // Named through the descriptor of the directory that was checked, so
  // that nothing renamed or linked meanwhile on the way to it counts.
  static const bool proc = access("/proc/self/fd", X_OK) == 0;
  // The /proc path holds only within this process and while fd_ stays open.
  return proc ? "/proc/self/fd/" + std::to_string(fd_) + "/" + *temporal
              : ruta_ + *temporal;
}

bool DirectorioNomina::colocar(const std::string& temporal,
                               const std::string& nombre,
                               std::string* falla) const {
  // Both names are in the same directory, so the rename replaces an existing file in one step.
  if (renameat(fd_, temporal.c_str(), fd_, nombre.c_str()) == 0) return true;
  *falla = "No fue posible guardar el recibo en " + ruta_ + nombre + " ( " +
           razon(errno) + " )";
  // The temporary is removed here on failure, so the caller has nothing left to discard.
  unlinkat(fd_, temporal.c_str(), 0);
  return false;
}

// Takes the bare name left in temporal, not the path preparar returns.
void DirectorioNomina::descartar(const std::string& temporal) const {
  if (!temporal.empty()) unlinkat(fd_, temporal.c_str(), 0);
}

bool DirectorioNomina::copiar(const std::string& origen,
                              const std::string& nombre,
                              std::string* falla) const {
  const int de = open(origen.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (de < 0) {
    *falla = "No fue posible leer " + origen + " ( " + razon(errno) + " )";
    return false;
  }
  std::string temporal;
  const int a = nuevo_temporal(nombre, &temporal);
  bool hecho = a >= 0;
  int error = errno;
  char bloque[65536];
  while (hecho) {
    const ssize_t n = read(de, bloque, sizeof bloque);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the file and means success; a negative value is a read error.
    if (n <= 0) {
      hecho = n == 0;
      error = errno;
      break;
    }
    hecho = escribir_todo(a, bloque, static_cast<std::size_t>(n));
    error = errno;
  }
  close(de);
  // close can report a delayed write error, so it is checked before the rename. An earlier failure
  // keeps its own error code.
  if (a >= 0 && close(a) != 0 && hecho) {
    hecho = false;
    error = errno;
  }
  if (!hecho) {
    if (a >= 0) unlinkat(fd_, temporal.c_str(), 0);
    *falla = "No fue posible copiar el recibo a " + ruta_ + nombre + " ( " +
             razon(error) + " )";
    return false;
  }
  return colocar(temporal, nombre, falla);
}

}  // namespace recibos
