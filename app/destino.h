// The file the document goes to, and what a failure or a signal leaves of
// it: never a partial document, and never less of the earlier one.
//
//   atender_senales(STDOUT_FILENO);
//   Destino destino;
//   if (destino.abrir("empleados.xml", st_origen) != Apertura::kAbierta) {
//     std::fprintf(stderr, "%s\n", destino.motivo().c_str());
//   }
//   ... write the document to destino.fd() ...
//   bool bien = destino.terminar();  // or destino.abandonar() on failure
//
// Three ways of writing it:
//  - A new document, or one that a new file can stand in for, is written
//    under a temporary name in its directory (.tarelk_07.XXXXXX) and
//    renamed over the name once complete. A new one is created with mode
//    0666, so that the umask or the directory's default ACL decide its
//    permissions, as for any file a program creates. A replaced one gives
//    the new file its owner (when root), group, mode, ACLs and other
//    extended attributes.
//  - A document that a new file cannot stand in for is written in place,
//    after a backup copy (beside it, or in TMPDIR when its directory takes
//    no new file), which is copied back on any failure or signal: when the
//    new file could not carry its owner (another user's document), group
//    or extended attributes, when it has more than one hard link (every
//    link keeps seeing the document), when it is a mount point (a
//    bind-mounted file), or when its directory takes no new file (no write
//    permission). Owner, group, mode, ACLs, attributes and links stay, as
//    the file is the same.
//  - Anything that is not a regular file (/dev/stdout, a pipe, a device) is
//    written directly, as opening it for writing does.
// Links are followed: a symbolic link stays and its target gets the
// document.
#ifndef NOMINA_APP_DESTINO_H
#define NOMINA_APP_DESTINO_H

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace conversor {

enum class Apertura {
  kAbierta,
  kImposible,    // it cannot be created or written
  kSinRespaldo,  // it would be written in place, and no backup can be made
};

class Destino {
 public:
  Destino() = default;
  Destino(const Destino&) = delete;
  Destino& operator=(const Destino&) = delete;
  ~Destino() { abandonar(); }

  // Opens the destination; on failure motivo() says why. It may not be the
  // file whose fstat() is `origen` (the extract), nor a directory, and only
  // a document that could be written is replaced.
  Apertura abrir(const std::string& ruta, const struct stat& origen);
  int fd() const { return fd_; }
  // Written in place: the writes must all come from the thread that
  // receives the signals, so that none follows the backup's copying back.
  bool en_sitio() const { return modo_ == Modo::kEnSitio; }

  // Puts the complete document in place; false when closing or renaming
  // failed (then as abandonar()).
  bool terminar();
  // Leaves things as they were: the temporary file removed, or the backup
  // copied back.
  void abandonar();

  // Why abrir() or terminar() failed, as one line of text.
  const std::string& motivo() const { return motivo_; }

 private:
  enum class Modo { kNinguno, kDirecto, kTemporal, kEnSitio };

  Apertura crear(const std::string& ruta);
  Apertura reemplazar(const std::string& camino, const struct stat& st);
  bool por_temporal(const std::string& camino, const struct stat& st);
  Apertura en_sitio(const std::string& camino);
  bool crear_temporal(const std::string& camino, mode_t modo);
  bool crear_respaldo(const std::string& camino);
  void fallar(const std::string& que, int error);

  Modo modo_ = Modo::kNinguno;
  int fd_ = -1;
  int respaldo_ = -1;  // the backup copy, in place
  off_t largo_respaldo_ = 0;
  std::string temporal_;  // the temporary file, or the backup's name
  std::string final_;     // the name the document takes
  std::string motivo_;
};

// Installs the handlers of SIGINT, SIGTERM and SIGHUP (once per process):
// each removes the temporary file or copies the backup back, writes one
// line to `fd_mensajes`, and lets the signal end the process as it would
// have. SIGXFSZ is ignored, so that a write over the file size limit fails
// as a write and is reported as one.
void atender_senales(int fd_mensajes);

// Blocks those three signals on the calling thread while it lives: a thread
// started meanwhile inherits the mask and never receives them, and the
// state the handlers read changes whole.
class BloqueoSenales {
 public:
  BloqueoSenales();
  ~BloqueoSenales();
  BloqueoSenales(const BloqueoSenales&) = delete;
  BloqueoSenales& operator=(const BloqueoSenales&) = delete;

 private:
  sigset_t antes_;
};

}  // namespace conversor

#endif  // NOMINA_APP_DESTINO_H
