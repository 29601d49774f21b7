/*
 * Keeps in an append-only text file what was done for each employee, and tells a later run who was
 * mailed or may have been. Opening takes the lock and then reads the old records into a map, which
 * does not change during the run. New records gather in memory through anotar and reach the disk
 * together in asentar, so the caller must call it before the step a record announces. Values are
 * escaped when written and restored when read, so a separator inside one cannot break a record.
 */
#include "diario.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "archivos.h"
#include "nomina/context/mensajes.h"

namespace recibos {
namespace {

const std::string kError = "200: ERROR -> recibos_nomina() :: ";
// The history and the lock both hang on this name: under another one, employees already mailed
// would look as if they never had been.
const char kNombre[] = "diario_recibos.txt";

// The '%' is escaped as well, so that a value that already contains "%7C" comes back unchanged: it
// is written "%257C" and read as "%7C".
std::string escapar(const std::string& v) {
  std::string s;
  for (char c : v) {
    if (c == '%')
      s += "%25";
    else if (c == '|')
      s += "%7C";
    else if (c == '\n')
      s += "%0A";
    else if (c == '\r')
      s += "%0D";
    else
      s += c;
  }
  return s;
}

// Undoes escapar in a single pass, so restored text is not decoded twice. A '%' that does not
// start one of the four codes stays as it is: "50%ab" is unchanged.
std::string desescapar(const std::string& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '%' && i + 2 < v.size()) {
      const std::string h = v.substr(i + 1, 2);
      const char c = h == "25"   ? '%'
                     : h == "7C" ? '|'
                     : h == "0A" ? '\n'
                     : h == "0D" ? '\r'
                                 : '\0';
      if (c != '\0') {
        s += c;
        i += 2;
        continue;
      }
    }
    s += v[i];
  }
  return s;
}

// The '|'-ended fields of one line.
std::vector<std::string> campos(const std::string& linea) {
  // What follows the last '|' is dropped: "impreso|17|" gives two fields, but "impreso|17" gives
  // one, which leer passes over.
  std::vector<std::string> c;
  std::size_t p = 0;
  for (std::size_t q; (q = linea.find('|', p)) != std::string::npos; p = q + 1)
    c.push_back(desescapar(linea.substr(p, q - p)));
  return c;
}

}  // namespace

Diario::~Diario() {
  if (fd_ >= 0) close(fd_);  // releases the lock
}

Diario::Apertura Diario::abrir(const DirectorioNomina& directorio,
                               const std::string& referencia, bool crear) {
  ruta_ = directorio.ruta() + kNombre;
  bool nuevo = false;
  // Tried first without O_CREAT, so that the run knows whether the file was already there. If
  // another process makes it between the two calls, O_EXCL lets the second one fail instead of
  // sharing it.
  fd_ = openat(directorio.descriptor(), kNombre,
               O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0 && errno == ENOENT && !crear) return Apertura::kFalla;
  if (fd_ < 0 && errno == ENOENT) {
    fd_ = openat(directorio.descriptor(), kNombre,
                 O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 0600);
    nuevo = fd_ >= 0;
  }
  if (fd_ < 0) {
    mensajes(kError + "No fue posible abrir el diario de la nomina: " + ruta_ +
             " ( " + std::strerror(errno) + " )");
    return Apertura::kFalla;
  }
  // The journal decides who gets mail: it must be a file of the user's own.
  struct stat e;
  if (fstat(fd_, &e) != 0 || !S_ISREG(e.st_mode) || e.st_uid != geteuid()) {
    mensajes(
        kError + "El diario de la nomina " + ruta_ +
        " no es un archivo del usuario que ejecuta el proceso; no se usa.");
    close(fd_);
    fd_ = -1;
    return Apertura::kFalla;
  }
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because close may change errno before it is examined.
    const int error = errno;
    close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) {
      mensajes(kError + "La nomina " + referencia +
               " ya se esta procesando en otra ejecucion; intente cuando "
               "termine.");
      return Apertura::kOcupado;
    }
    mensajes(kError + "No fue posible bloquear el diario de la nomina: " +
             ruta_ + " ( " + std::strerror(error) + " )");
    return Apertura::kFalla;
  }
  // A journal just made must itself survive a crash.
  if (nuevo) fsync(directorio.descriptor());
  // Read only under the lock, so no other run can add a record after the reading.
  leer();
  return Apertura::kAbierto;
}

void Diario::leer() {
  std::string todo;
  char bloque[65536];
  for (off_t desde = 0;;) {
    const ssize_t n = pread(fd_, bloque, sizeof bloque, desde);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    todo.append(bloque, static_cast<std::size_t>(n));
    desde += n;
  }
  // Remembered so that the next record starts on a line of its own instead of running into the
  // unfinished one.
  falta_fin_de_linea_ = !todo.empty() && todo.back() != '\n';
  // The last mail record of each employee, and whether any said "enviado".
  std::unordered_map<std::string, std::string> ultimo;
  // Kept apart from the last event because a sent mail outweighs whatever came later, such as a
  // resend that failed.
  std::unordered_map<std::string, bool> enviado;
  std::size_t p = 0;
  for (std::size_t q; (q = todo.find('\n', p)) != std::string::npos;
       p = q + 1) {
    const std::vector<std::string> c = campos(todo.substr(p, q - p));
    if (c.size() < 2) continue;
    const std::string& evento = c[0];
    if (evento == "enviando" || evento == "enviado" || evento == "incierto" ||
        evento == "fallido")
      ultimo[c[1]] = evento;
    if (evento == "enviado") enviado[c[1]] = true;
  }
  // "enviando" then "fallido" leaves no entry, so the mail may go again; "enviando" alone gives
  // kIncierto; "enviado" followed by a later "enviando" is still kEnviado.
  for (const auto& [id, evento] : ultimo) {
    if (enviado.count(id) != 0)
      previos_[id] = Previo::kEnviado;
    else if (evento == "enviando" || evento == "incierto")
      previos_[id] = Previo::kIncierto;
  }
}

Diario::Previo Diario::previo(const std::string& id) const {
  const auto p = previos_.find(id);
  return p == previos_.end() ? Previo::kNada : p->second;
}

void Diario::anotar(const std::string& evento, const std::string& valor1,
                    const std::string& valor2, const std::string& valor3) {
  if (falta_fin_de_linea_) {
    pendiente_ += '\n';
    falta_fin_de_linea_ = false;
  }
  // The event is written as it comes, so it must not contain a '|'. An empty second value is still
  // written when there is a third, which keeps its place: "fallido|17||motivo|".
  pendiente_ += evento + "|" + escapar(valor1) + "|";
  if (!valor2.empty() || !valor3.empty()) pendiente_ += escapar(valor2) + "|";
  if (!valor3.empty()) pendiente_ += escapar(valor3) + "|";
  pendiente_ += '\n';
}

// With nothing waiting it succeeds without touching the disk.
bool Diario::asentar() {
  if (pendiente_.empty()) return true;
  const bool hecho = escribir_todo(fd_, pendiente_.data(), pendiente_.size()) &&
                     fdatasync(fd_) == 0;
  if (!hecho)
    mensajes(kError + "No fue posible escribir el diario de la nomina: " +
             ruta_ + " ( " + std::strerror(errno) + " )");
  // Cleared after a failure too, so a later call does not write again records that may already be
  // partly in the file.
  pendiente_.clear();
  return hecho;
}

}  // namespace recibos
