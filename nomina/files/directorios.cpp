#include "nomina/files/directorios.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "nomina/context/mensajes.h"

namespace {

// The 200 messages: prefix, the directory path, suffix.
const char kSinAcceso[] = "200: ERROR -> No es posible acceder al directorio: ";
const char kSinAccesoFin[] =
    ", verifique existencia y permisos de lectura y escritura.";
const char kSinEstado[] =
    "200: ERROR -> El proceso de verificacion del directorio: ";
const char kSinEstadoFin[] =
    " no se concluyo debido a que no es posible acceder al estado de los "
    "archivos y subdirectorios, verifique configuracion y permisos de lectura "
    "y escritura.";
const char kSinEliminarArchivos[] =
    "200: ERROR -> No es posible eliminar archivos del directorio: ";
const char kSinEliminarDirectorio[] =
    "200: ERROR -> No es posible eliminar el directorio: ";
const char kConfiguracionFin[] =
    ", verifique configuracion y permisos de lectura y escritura.";
const char kSinVaciar[] = "200: ERROR -> No es posible vaciar el directorio: ";
const char kEsEnlaceFin[] = ", es un enlace simbolico.";
const char kEsMontajeFin[] =
    ", es el punto de montaje de otro sistema de archivos.";

void avisar(const char* prefijo, const std::string& ruta, const char* fin) {
  mensajes(prefijo + ruta + fin);
}

bool es_punto(const char* nombre) {
  return nombre[0] == '.' &&
         (nombre[1] == '\0' || (nombre[1] == '.' && nombre[2] == '\0'));
}

// An entry's path is the directory path followed by its name. Without the
// final '/' that path would name something beside the directory ("lote" +
// "a.txt" is "lotea.txt"), which must never be read or deleted in its place;
// such an entry is treated as one that cannot be reached.
bool con_separador(const std::string& directorio) {
  return !directorio.empty() && directorio.back() == '/';
}

// Tries to use an entry whose kind changed since it was read (a directory
// swapped for a link, say) this many times before giving up.
constexpr int kIntentos = 8;

// At most this many directories of the walk keep their listing open; going
// deeper closes the shallowest, which is opened again through ".." when the
// walk comes back up to it.
constexpr std::size_t kAbiertos = 16;

// What a directory is, whatever it is called: its file system, its inode
// and the mount it belongs to (a directory of the same file system mounted
// a second time inside the tree has the same device).
struct Identidad {
  dev_t dispositivo = 0;
  ino_t inodo = 0;
  std::uint64_t montaje = 0;
  bool con_montaje = false;  // the kernel told the mount
};

bool identidad(int fd, Identidad* id) {
  struct statx sx {};
  if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &sx) != 0)
    return false;
  id->dispositivo = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  id->inodo = sx.stx_ino;
  id->con_montaje = (sx.stx_mask & STATX_MNT_ID) != 0;
  id->montaje = sx.stx_mnt_id;
  return true;
}

bool mismo_directorio(const Identidad& a, const Identidad& b) {
  return a.dispositivo == b.dispositivo && a.inodo == b.inodo;
}

bool mismo_montaje(const Identidad& a, const Identidad& b) {
  if (a.dispositivo != b.dispositivo) return false;
  return !(a.con_montaje && b.con_montaje) || a.montaje == b.montaje;
}

// One directory of the path being walked. Only its name is kept, not its
// path: memory grows with the depth, not with its square.
struct Nivel {
  std::string nombre;  // in the directory above; empty for the top
  Identidad id;
  DIR* flujo = nullptr;       // null while closed to bound the descriptors
  bool con_entradas = false;  // this pass over the listing met an entry
};

// The walk that empties one tree, depth first, every entry reached by its
// name in the open descriptor of its directory: a subdirectory is opened
// with O_NOFOLLOW, so a name that is a link (or becomes one) at the moment
// of use is removed as a link and never followed, and no path is resolved
// again. An empty subdirectory is removed without being opened; any other is
// read front to back, and once more to confirm it is empty (entries may come
// in meanwhile), so the work is linear in the number of entries. A
// subdirectory on another mount is not entered.
class Vaciado {
 public:
  // `raiz` is the directory's path as the messages show it; `flujo` its
  // open listing, which the walk now owns.
  Vaciado(std::string raiz, DIR* flujo, const Identidad& id)
      : raiz_(std::move(raiz)) {
    pila_.push_back({std::string(), id, flujo, false});
  }
  ~Vaciado() {
    for (Nivel& n : pila_)
      if (n.flujo != nullptr) closedir(n.flujo);
  }
  Vaciado(const Vaciado&) = delete;
  Vaciado& operator=(const Vaciado&) = delete;

  // 0 when the tree is empty; 1 after the messages of the first failure.
  int ejecutar();

 private:
  enum class Paso { kSigue, kFalla };

  Paso leer_entrada(const dirent& e);
  Paso quitar(const std::string& nombre, bool es_directorio);
  Paso bajar(int fd, const std::string& nombre);
  Paso subir();
  Paso reabrir_arriba(const Nivel& hijo);

  int fd() const { return dirfd(pila_.back().flujo); }
  // The path of the directory at `nivel` of the stack, ending with '/':
  // built only for a message.
  std::string ruta(std::size_t nivel) const;
  std::string ruta() const { return ruta(pila_.size() - 1); }
  Paso falla(const char* prefijo, const std::string& ruta, const char* fin,
             bool y_eliminar = true);

  std::string raiz_;
  std::vector<Nivel> pila_;
  std::size_t primero_abierto_ = 0;  // levels from here down are open
};

std::string Vaciado::ruta(std::size_t nivel) const {
  std::string r = raiz_;
  for (std::size_t i = 1; i <= nivel; ++i) r += pila_[i].nombre + '/';
  return r;
}

// The access or status message, then (when `y_eliminar`) the one saying
// that the directory cannot be removed.
Vaciado::Paso Vaciado::falla(const char* prefijo, const std::string& r,
                             const char* fin, bool y_eliminar) {
  avisar(prefijo, r, fin);
  if (y_eliminar) avisar(kSinEliminarDirectorio, r, kConfiguracionFin);
  return Paso::kFalla;
}

int Vaciado::ejecutar() {
  for (;;) {
    Nivel& nivel = pila_.back();
    errno = 0;
    const dirent* e = readdir(nivel.flujo);
    if (e != nullptr) {
      if (es_punto(e->d_name)) continue;
      nivel.con_entradas = true;
      if (leer_entrada(*e) == Paso::kFalla) return 1;
      continue;
    }
    if (errno != 0) {
      falla(kSinEstado, ruta(), kSinEstadoFin);
      return 1;
    }
    if (nivel.con_entradas) {
      // Another pass: it ends at once when nothing came in meanwhile.
      nivel.con_entradas = false;
      rewinddir(nivel.flujo);
      continue;
    }
    if (pila_.size() == 1) return 0;
    if (subir() == Paso::kFalla) return 1;
  }
}

// Works out what the entry is (the listing may not say) and removes it, or
// descends into it.
Vaciado::Paso Vaciado::leer_entrada(const dirent& e) {
  const std::string nombre = e.d_name;
  bool es_directorio = e.d_type == DT_DIR;
  if (e.d_type == DT_UNKNOWN) {
    struct stat st {};
    if (fstatat(fd(), nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return Paso::kSigue;  // gone already
      return falla(kSinEstado, ruta(), kSinEstadoFin);
    }
    es_directorio = S_ISDIR(st.st_mode);
  }
  return quitar(nombre, es_directorio);
}

// Removes the entry `nombre` of the current directory, or opens it and
// makes it the current directory. An entry whose kind changed meanwhile is
// taken again as what it is now.
Vaciado::Paso Vaciado::quitar(const std::string& nombre, bool es_directorio) {
  for (int intento = 1;; ++intento) {
    const bool otra_vez = intento < kIntentos;
    if (!es_directorio) {
      if (unlinkat(fd(), nombre.c_str(), 0) == 0 || errno == ENOENT)
        return Paso::kSigue;
      if (errno == EISDIR && otra_vez) {
        es_directorio = true;  // a directory by now: empty it
        continue;
      }
      avisar(kSinEliminarArchivos, ruta(), kConfiguracionFin);
      return Paso::kFalla;
    }
    // An empty directory goes at once, without opening it; rmdir never
    // follows a link either.
    if (unlinkat(fd(), nombre.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
      return Paso::kSigue;
    if (errno == ENOTDIR && otra_vez) {
      es_directorio = false;
      continue;
    }
    const int sub = openat(fd(), nombre.c_str(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) return bajar(sub, nombre);
    if (errno == ENOENT) return Paso::kSigue;
    if ((errno == ELOOP || errno == ENOTDIR) && otra_vez) {
      es_directorio = false;  // a link or a file by now: remove it
      continue;
    }
    return falla(kSinAcceso, ruta() + nombre + '/', kSinAccesoFin);
  }
}

// Makes the subdirectory open as `sub` the current directory, unless it is
// on another mount. Keeps at most kAbiertos listings open.
Vaciado::Paso Vaciado::bajar(int sub, const std::string& nombre) {
  Identidad id;
  const bool conocido = identidad(sub, &id);
  DIR* flujo = conocido && mismo_montaje(id, pila_.front().id) ? fdopendir(sub)
                                                               : nullptr;
  if (flujo == nullptr) {
    close(sub);
    if (conocido && !mismo_montaje(id, pila_.front().id))
      return falla(kSinVaciar, ruta() + nombre + '/', kEsMontajeFin, false);
    return falla(kSinAcceso, ruta() + nombre + '/', kSinAccesoFin);
  }
  if (pila_.size() - primero_abierto_ >= kAbiertos) {
    closedir(pila_[primero_abierto_].flujo);
    pila_[primero_abierto_].flujo = nullptr;
    ++primero_abierto_;
  }
  pila_.push_back({nombre, id, flujo, false});
  return Paso::kSigue;
}

// The current directory is empty: back to the one above, which removes it
// by name.
Vaciado::Paso Vaciado::subir() {
  const Nivel hijo = pila_.back();
  pila_.pop_back();
  if (pila_.back().flujo == nullptr && reabrir_arriba(hijo) == Paso::kFalla) {
    closedir(hijo.flujo);
    return Paso::kFalla;
  }
  closedir(hijo.flujo);
  Nivel& padre = pila_.back();
  padre.con_entradas = true;
  if (unlinkat(dirfd(padre.flujo), hijo.nombre.c_str(), AT_REMOVEDIR) == 0 ||
      errno == ENOENT || errno == ENOTDIR) {
    // ENOTDIR: the name no longer is that directory; the next pass deals
    // with whatever it is now.
    return Paso::kSigue;
  }
  std::string r = ruta() + hijo.nombre + '/';
  avisar(kSinEliminarDirectorio, r, kConfiguracionFin);
  return Paso::kFalla;
}

// Opens again the directory above `hijo`, closed to bound the descriptors,
// through `hijo`'s "..": it must be the directory the walk came down
// through (a tree moved meanwhile leads elsewhere, and is not followed).
// Its listing starts again from the top; what was removed is gone from it.
Vaciado::Paso Vaciado::reabrir_arriba(const Nivel& hijo) {
  Nivel& padre = pila_.back();
  const int fd_padre = openat(dirfd(hijo.flujo), "..",
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  Identidad id;
  DIR* flujo = fd_padre >= 0 && identidad(fd_padre, &id) &&
                       mismo_directorio(id, padre.id)
                   ? fdopendir(fd_padre)
                   : nullptr;
  if (flujo == nullptr) {
    if (fd_padre >= 0) close(fd_padre);
    return falla(kSinAcceso, ruta(), kSinAccesoFin);
  }
  padre.flujo = flujo;
  padre.con_entradas = false;
  primero_abierto_ = pila_.size() - 1;
  return Paso::kSigue;
}

}  // namespace

int archivo_existe(std::string ruta) {
  // Without waiting: a named pipe with no writer would block a plain open
  // for reading forever.
  const int fd = open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  // A directory opens for reading here but holds nothing to read.
  struct stat st {};
  const bool es_directorio = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  close(fd);
  return es_directorio ? 0 : 1;
}

std::string directorio_verificar(std::string directorio, int* archivos,
                                 int* subdirectorios) {
  DIR* d = opendir(directorio.c_str());
  if (d == nullptr) {
    avisar(kSinAcceso, directorio, kSinAccesoFin);
    return nomina::kError;
  }
  std::string primero;
  bool hay_subdirectorio = false;
  while (const dirent* e = readdir(d)) {
    if (es_punto(e->d_name)) continue;
    // Read where the listing is, not by path, and without following: a
    // symbolic link is an entry of its own, never its target.
    struct stat st {};
    if (!con_separador(directorio) ||
        fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      closedir(d);
      avisar(kSinEstado, directorio, kSinEstadoFin);
      return nomina::kError;
    }
    if (S_ISDIR(st.st_mode)) {
      if (subdirectorios != nullptr) ++*subdirectorios;
      if (!hay_subdirectorio) {
        hay_subdirectorio = true;
        primero = e->d_name;
      }
    } else if (archivos != nullptr) {
      ++*archivos;
    }
  }
  closedir(d);
  return primero;
}

int directorio_eliminar(std::string directorio) {
  DIR* d = opendir(directorio.c_str());
  if (d == nullptr) {
    avisar(kSinAcceso, directorio, kSinAccesoFin);
    return 1;
  }
  int estado = 0;
  while (const dirent* e = readdir(d)) {
    if (es_punto(e->d_name)) continue;
    // unlinkat removes a link itself and refuses a directory.
    if (!con_separador(directorio) || unlinkat(dirfd(d), e->d_name, 0) != 0) {
      avisar(kSinEliminarArchivos, directorio, kConfiguracionFin);
      estado = 1;
      break;
    }
  }
  closedir(d);
  return estado;
}

int directorio_vaciar(std::string directorio) {
  std::string raiz = directorio;
  for (char& c : raiz) {
    if (c == '\\') c = '/';
  }
  // The directory itself is not followed when its own name is a link (a
  // trailing '/' would make the system follow it, so it is left out); the
  // directories above it may be links: the caller named them.
  std::string nombre = raiz;
  while (nombre.size() > 1 && nombre.back() == '/') nombre.pop_back();
  const int fd =
      open(nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  Identidad id;
  DIR* d = fd >= 0 && identidad(fd, &id) ? fdopendir(fd) : nullptr;
  if (d == nullptr) {
    if (fd >= 0) close(fd);
    struct stat st {};
    if (lstat(nombre.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      avisar(kSinVaciar, raiz, kEsEnlaceFin);
      return 1;
    }
    avisar(kSinAcceso, raiz, kSinAccesoFin);
    avisar(kSinEliminarDirectorio, raiz, kConfiguracionFin);
    return 1;
  }
  // Without its final separator the directory's entries would be named
  // beside it; an empty one is simply empty.
  if (!con_separador(raiz)) {
    int estado = 0;
    for (const dirent* e; (e = readdir(d)) != nullptr;) {
      if (es_punto(e->d_name)) continue;
      avisar(kSinEstado, raiz, kSinEstadoFin);
      avisar(kSinEliminarDirectorio, raiz, kConfiguracionFin);
      estado = 1;
      break;
    }
    closedir(d);
    return estado;
  }
  return Vaciado(raiz, d, id).ejecutar();
}
