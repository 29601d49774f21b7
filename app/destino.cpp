#include "destino.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bloques.h"

namespace conversor {

namespace {

constexpr int kSenales[] = {SIGINT, SIGTERM, SIGHUP};
constexpr char kAcl[] = "system.posix_acl_access";

// What the signal handlers clean up, changed only with the signals blocked.
// The names are kept in fixed arrays: the handlers may use nothing that
// allocates.
struct Limpieza {
  volatile sig_atomic_t modo = 0;  // 0 nothing, 1 temporary, 2 in place
  char nombre[PATH_MAX + 1] = {};  // the temporary file, or the backup
  int destino = -1;
  int respaldo = -1;
  off_t largo = 0;  // of the backup
  int mensajes = STDOUT_FILENO;
};
Limpieza limpieza;

constexpr char kTextoInterrumpido[] =
    "ERROR: Proceso interrumpido por una se\xC3\xB1"
    "al; el archivo de salida queda como estaba.\n";
constexpr char kTextoRespaldoConservado[] =
    "tarelk_07: no fue posible restaurar el archivo de salida; su contenido "
    "anterior queda en ";

// Copies `largo` bytes of `de` over `a`, both from their start, and leaves
// `a` that long. Only system calls, so that a signal handler may run it;
// one buffer serves every call, since a handler that interrupts a copy
// starts it again and ends the process.
bool copiar(int de, int a, off_t largo) {
  static char bufer[64 << 10];
  for (off_t hecho = 0; hecho < largo;) {
    const std::size_t pide = static_cast<std::size_t>(
        largo - hecho < off_t{sizeof bufer} ? largo - hecho
                                            : off_t{sizeof bufer});
    ssize_t r = ::pread(de, bufer, pide, hecho);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    if (!escribir_todo(a, bufer, static_cast<std::size_t>(r),
                       static_cast<std::uint64_t>(hecho), true)) {
      return false;
    }
    hecho += r;
  }
  return ::ftruncate(a, largo) == 0;
}

// Puts the earlier document back from its backup, which is removed once
// copied back; false (the backup kept) when it cannot be.
bool restaurar(int destino, int respaldo, off_t largo, const char* nombre) {
  if (::ftruncate(destino, 0) != 0 || !copiar(respaldo, destino, largo)) {
    return false;
  }
  ::unlink(nombre);
  return true;
}

void escribir(int fd, const char* texto) {
  escribir_todo(fd, texto, std::strlen(texto), 0, false);
}

void al_recibir(int senal) {
  if (limpieza.modo == 1) {
    ::unlink(limpieza.nombre);
  } else if (limpieza.modo == 2 &&
             !restaurar(limpieza.destino, limpieza.respaldo, limpieza.largo,
                        limpieza.nombre)) {
    escribir(STDERR_FILENO, kTextoRespaldoConservado);
    escribir(STDERR_FILENO, limpieza.nombre);
    escribir(STDERR_FILENO, "\n");
  }
  limpieza.modo = 0;
  escribir(limpieza.mensajes, kTextoInterrumpido);
  std::signal(senal, SIG_DFL);
  std::raise(senal);
}

// Records what a handler must clean up (signals blocked by the caller).
void anotar(int modo, const std::string& nombre = "", int destino = -1,
            int respaldo = -1, off_t largo = 0) {
  limpieza.modo = 0;
  std::snprintf(limpieza.nombre, sizeof limpieza.nombre, "%s", nombre.c_str());
  limpieza.destino = destino;
  limpieza.respaldo = respaldo;
  limpieza.largo = largo;
  limpieza.modo = modo;
}

// The directory part of a path, without its last '/' ("" for "/x", "." for
// a bare name).
std::string directorio(const std::string& ruta) {
  std::size_t barra = ruta.rfind('/');
  return barra == std::string::npos ? "." : ruta.substr(0, barra);
}

// A new file `patron` with its last six 'X' replaced, created with `modo`
// (less the umask, or as the directory's default ACL says); -1 and errno
// when it cannot be.
int crear_unico(std::string& patron, mode_t modo) {
  static constexpr char kLetras[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int intento = 0; intento < 100; ++intento) {
    unsigned char azar[6];
    if (getrandom(azar, sizeof azar, 0) != sizeof azar) {
      for (unsigned char& a : azar) a = static_cast<unsigned char>(std::rand());
    }
    for (std::size_t i = 0; i < 6; ++i) {
      patron[patron.size() - 6 + i] = kLetras[azar[i] % (sizeof kLetras - 1)];
    }
    int fd =
        ::open(patron.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, modo);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the file `fd` the extended attributes of the file at `camino`,
// its ACL among them (or none, when it has none, whatever the directory's
// default ACL gave the new file). False when one cannot be carried.
bool copiar_atributos(const std::string& camino, int fd) {
  ssize_t largo = ::listxattr(camino.c_str(), nullptr, 0);
  if (largo < 0) return errno == ENOTSUP;
  std::vector<char> nombres(static_cast<std::size_t>(largo) + 1);
  largo = ::listxattr(camino.c_str(), nombres.data(), nombres.size());
  if (largo < 0) return false;
  bool con_acl = false;
  std::vector<char> valor;
  for (const char* n = nombres.data(); n < nombres.data() + largo;
       n += std::strlen(n) + 1) {
    ssize_t v = ::getxattr(camino.c_str(), n, nullptr, 0);
    if (v < 0) return false;
    valor.resize(static_cast<std::size_t>(v) + 1);
    v = ::getxattr(camino.c_str(), n, valor.data(), valor.size());
    if (v < 0 ||
        ::fsetxattr(fd, n, valor.data(), static_cast<std::size_t>(v), 0) != 0) {
      return false;
    }
    con_acl = con_acl || std::strcmp(n, kAcl) == 0;
  }
  return con_acl || ::fremovexattr(fd, kAcl) == 0 || errno == ENODATA ||
         errno == ENOTSUP;
}

// True when the file at `camino` is the root of a mount of its own (a file
// bind-mounted over another), which no rename may replace.
bool montado_aparte(const std::string& camino) {
  struct statx archivo, carpeta;
  const std::string dir = directorio(camino);
  if (statx(AT_FDCWD, camino.c_str(), 0, STATX_MNT_ID, &archivo) != 0 ||
      statx(AT_FDCWD, dir.empty() ? "/" : dir.c_str(), 0, STATX_MNT_ID,
            &carpeta) != 0) {
    return false;
  }
  if ((archivo.stx_mask & carpeta.stx_mask & STATX_MNT_ID) != 0) {
    return archivo.stx_mnt_id != carpeta.stx_mnt_id;
  }
  return archivo.stx_dev_major != carpeta.stx_dev_major ||
         archivo.stx_dev_minor != carpeta.stx_dev_minor;
}

// The path a name that does not exist yet resolves to: through symbolic
// links that point to nothing yet, to the file that will be created.
bool resolver_nuevo(const std::string& ruta, std::string& camino) {
  camino = ruta;
  struct stat enlace;
  for (int saltos = 0; lstat(camino.c_str(), &enlace) == 0; ++saltos) {
    if (!S_ISLNK(enlace.st_mode) || saltos == 40) {
      errno = ELOOP;
      return false;
    }
    std::string destino(static_cast<std::size_t>(enlace.st_size) + 1, '\0');
    ssize_t n = readlink(camino.c_str(), destino.data(), destino.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= destino.size()) return false;
    destino.resize(static_cast<std::size_t>(n));
    camino = destino[0] == '/' ? destino : directorio(camino) + "/" + destino;
  }
  return errno == ENOENT;
}

}  // namespace

// ---- Signals --------------------------------------------------------------

void atender_senales(int fd_mensajes) {
  limpieza.mensajes = fd_mensajes;
  static bool instaladas = false;
  if (instaladas) return;
  instaladas = true;
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction accion = {};
  accion.sa_handler = al_recibir;
  sigemptyset(&accion.sa_mask);
  for (int s : kSenales) sigaddset(&accion.sa_mask, s);
  for (int s : kSenales) {
    struct sigaction antes;
    // A signal ignored by whoever started the program stays ignored (nohup).
    if (sigaction(s, nullptr, &antes) == 0 && antes.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(s, &accion, nullptr);
  }
}

BloqueoSenales::BloqueoSenales() {
  sigset_t senales;
  sigemptyset(&senales);
  for (int s : kSenales) sigaddset(&senales, s);
  pthread_sigmask(SIG_BLOCK, &senales, &antes_);
}

BloqueoSenales::~BloqueoSenales() {
  pthread_sigmask(SIG_SETMASK, &antes_, nullptr);
}

// ---- Destino --------------------------------------------------------------

void Destino::fallar(const std::string& que, int error) {
  motivo_ = que + ": " + std::strerror(error);
}

Apertura Destino::abrir(const std::string& ruta, const struct stat& origen) {
  struct stat st;
  if (stat(ruta.c_str(), &st) != 0) return crear(ruta);
  if (S_ISDIR(st.st_mode)) {
    fallar(ruta, EISDIR);
    return Apertura::kImposible;
  }
  // Replacing the extract would destroy it before it is read.
  if (st.st_dev == origen.st_dev && st.st_ino == origen.st_ino) {
    motivo_ = ruta + ": es el archivo de origen";
    return Apertura::kImposible;
  }
  if (!S_ISREG(st.st_mode)) {
    fd_ = ::open(ruta.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) {
      fallar(ruta, errno);
      return Apertura::kImposible;
    }
    modo_ = Modo::kDirecto;
    return Apertura::kAbierta;
  }
  // Only a document that could be written is replaced.
  if (faccessat(AT_FDCWD, ruta.c_str(), W_OK, AT_EACCESS) != 0) {
    fallar(ruta, errno);
    return Apertura::kImposible;
  }
  std::unique_ptr<char, decltype(&std::free)> real(
      realpath(ruta.c_str(), nullptr), &std::free);
  if (!real) {
    fallar(ruta, errno);
    return Apertura::kImposible;
  }
  return reemplazar(real.get(), st);
}

// A new document, with the permissions a new file gets there.
Apertura Destino::crear(const std::string& ruta) {
  std::string camino;
  if (errno != ENOENT || !resolver_nuevo(ruta, camino)) {
    fallar(ruta, errno);
    return Apertura::kImposible;
  }
  BloqueoSenales bloqueo;
  if (!crear_temporal(camino, 0666)) {
    fallar(ruta, errno);
    return Apertura::kImposible;
  }
  return Apertura::kAbierta;
}

// An existing regular file: by a new file when one can stand in for it,
// in place otherwise.
Apertura Destino::reemplazar(const std::string& camino, const struct stat& st) {
  const bool propio = geteuid() == 0 || geteuid() == st.st_uid;
  if (propio && st.st_nlink == 1 && !montado_aparte(camino)) {
    BloqueoSenales bloqueo;
    if (por_temporal(camino, st)) return Apertura::kAbierta;
  }
  return en_sitio(camino);
}

// A temporary file that carries what the document at `camino` has; false
// (nothing left) when it cannot be made or cannot carry it all.
bool Destino::por_temporal(const std::string& camino, const struct stat& st) {
  if (!crear_temporal(camino, 0600)) return false;
  // The group on its own when the owner cannot be given (not root): a
  // member of the group may give it.
  const uid_t dueno = geteuid() == 0 ? st.st_uid : static_cast<uid_t>(-1);
  if (::fchown(fd_, dueno, st.st_gid) == 0 && copiar_atributos(camino, fd_) &&
      ::fchmod(fd_, st.st_mode & 07777) == 0) {
    return true;
  }
  abandonar();
  return false;
}

bool Destino::crear_temporal(const std::string& camino, mode_t modo) {
  std::string patron = directorio(camino) + "/.tarelk_07.XXXXXX";
  int fd = crear_unico(patron, modo);
  if (fd < 0) return false;
  fd_ = fd;
  temporal_ = patron;
  final_ = camino;
  modo_ = Modo::kTemporal;
  anotar(1, temporal_);
  return true;
}

// Written in place after a backup copy, so that the file stays what it is.
Apertura Destino::en_sitio(const std::string& camino) {
  BloqueoSenales bloqueo;
  int fd = ::open(camino.c_str(), O_RDWR | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    fallar(camino, errno);
    if (fd >= 0) ::close(fd);
    return Apertura::kSinRespaldo;
  }
  fd_ = fd;
  final_ = camino;
  largo_respaldo_ = st.st_size;
  if (!crear_respaldo(camino) || !copiar(fd_, respaldo_, st.st_size)) {
    const int error = errno;
    if (respaldo_ >= 0) {
      ::close(respaldo_);
      ::unlink(temporal_.c_str());
    }
    respaldo_ = -1;
    ::close(fd_);
    fd_ = -1;
    fallar("no fue posible hacer la copia de respaldo de " + camino, error);
    return Apertura::kSinRespaldo;
  }
  modo_ = Modo::kEnSitio;
  anotar(2, temporal_, fd_, respaldo_, st.st_size);
  if (::ftruncate(fd_, 0) != 0) {
    const int error = errno;
    abandonar();
    fallar(camino, error);
    return Apertura::kImposible;
  }
  return Apertura::kAbierta;
}

// The backup's file: beside the document, or in TMPDIR.
bool Destino::crear_respaldo(const std::string& camino) {
  for (const std::string& dir :
       {directorio(camino), std::string(directorio_temporal())}) {
    std::string patron = dir + "/.tarelk_07.respaldo.XXXXXX";
    int fd = crear_unico(patron, 0600);
    if (fd >= 0) {
      respaldo_ = fd;
      temporal_ = patron;
      return true;
    }
  }
  return false;
}

bool Destino::terminar() {
  if (fd_ < 0) return false;
  BloqueoSenales bloqueo;
  const bool cerrado = ::close(fd_) == 0;
  const int error = errno;
  fd_ = -1;
  switch (modo_) {
    case Modo::kTemporal:
      if (cerrado && std::rename(temporal_.c_str(), final_.c_str()) == 0) {
        anotar(0);
        temporal_.clear();
        modo_ = Modo::kNinguno;
        return true;
      }
      fallar(final_, cerrado ? errno : error);
      abandonar();
      return false;
    case Modo::kEnSitio:
      if (!cerrado) {
        // What was written may not be on the file: put the backup back.
        fd_ = ::open(final_.c_str(), O_WRONLY | O_CLOEXEC);
        fallar(final_, error);
        abandonar();
        return false;
      }
      anotar(0);
      ::close(respaldo_);
      respaldo_ = -1;
      ::unlink(temporal_.c_str());
      modo_ = Modo::kNinguno;
      return true;
    default:
      modo_ = Modo::kNinguno;
      if (!cerrado) fallar(final_, error);
      return cerrado;
  }
}

void Destino::abandonar() {
  BloqueoSenales bloqueo;
  if (modo_ == Modo::kEnSitio) {
    if (fd_ < 0 ||
        !restaurar(fd_, respaldo_, largo_respaldo_, temporal_.c_str())) {
      std::fprintf(stderr, "%s%s\n", kTextoRespaldoConservado,
                   temporal_.c_str());
    }
    ::close(respaldo_);
    respaldo_ = -1;
  } else if (modo_ == Modo::kTemporal) {
    ::unlink(temporal_.c_str());
  }
  if (modo_ != Modo::kNinguno) anotar(0);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  temporal_.clear();
  modo_ = Modo::kNinguno;
}

}  // namespace conversor
