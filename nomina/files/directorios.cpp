#include "nomina/files/directorios.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// A directory being emptied: its listing, its path for the messages (ending
// with '/'), its name in the directory above, and whether this pass over the
// listing met any entry.
struct Nivel {
  DIR* flujo;
  std::string ruta;
  std::string nombre;
  bool con_entradas;
};

// The directory `nombre` of the directory open as `base`, for listing; with
// O_NOFOLLOW in `extra`, a name that is a link fails with ELOOP.
DIR* abrir(int base, const char* nombre, int extra) {
  const int fd =
      openat(base, nombre, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra);
  if (fd < 0) return nullptr;
  DIR* d = fdopendir(fd);
  if (d == nullptr) close(fd);
  return d;
}

// Empties the directory at the top of the stack, descending through it.
// 0 when it is empty; 1 after the messages of the first failure.
int vaciar(std::vector<Nivel>& pila) {
  // Without its final separator the directory's entries would be named
  // beside it; an empty one is simply empty.
  if (!con_separador(pila.front().ruta)) {
    for (const dirent* e; (e = readdir(pila.front().flujo)) != nullptr;) {
      if (es_punto(e->d_name)) continue;
      avisar(kSinEstado, pila.front().ruta, kSinEstadoFin);
      avisar(kSinEliminarDirectorio, pila.front().ruta, kConfiguracionFin);
      return 1;
    }
    return 0;
  }
  for (;;) {
    Nivel& nivel = pila.back();
    const int fd = dirfd(nivel.flujo);
    errno = 0;
    const dirent* e = readdir(nivel.flujo);
    if (e == nullptr) {
      if (errno != 0) {
        avisar(kSinEstado, nivel.ruta, kSinEstadoFin);
        avisar(kSinEliminarDirectorio, nivel.ruta, kConfiguracionFin);
        return 1;
      }
      if (nivel.con_entradas) {
        // Another pass: it ends at once when nothing came in meanwhile.
        nivel.con_entradas = false;
        rewinddir(nivel.flujo);
        continue;
      }
      if (pila.size() == 1) return 0;
      // Empty: remove it from the directory above, by name.
      const Nivel hecho = nivel;
      closedir(hecho.flujo);
      pila.pop_back();
      if (unlinkat(dirfd(pila.back().flujo), hecho.nombre.c_str(),
                   AT_REMOVEDIR) != 0 &&
          errno != ENOENT) {
        if (errno != ENOTDIR) {
          avisar(kSinEliminarDirectorio, hecho.ruta, kConfiguracionFin);
          return 1;
        }
        // The name no longer is that directory: the next pass deals with
        // whatever it is now.
      }
      pila.back().con_entradas = true;
      continue;
    }
    if (es_punto(e->d_name)) continue;
    nivel.con_entradas = true;
    const std::string nombre = e->d_name;
    bool es_directorio = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st {};
      if (fstatat(fd, nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;  // gone already
        avisar(kSinEstado, nivel.ruta, kSinEstadoFin);
        avisar(kSinEliminarDirectorio, nivel.ruta, kConfiguracionFin);
        return 1;
      }
      es_directorio = S_ISDIR(st.st_mode);
    }
    for (int intento = 1;; ++intento) {
      if (es_directorio) {
        // An empty directory goes at once, without opening it; rmdir never
        // follows a link either.
        if (unlinkat(fd, nombre.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
          break;
        if (errno == ENOTDIR && intento < kIntentos) {
          es_directorio = false;
          continue;
        }
        DIR* sub = abrir(fd, nombre.c_str(), O_NOFOLLOW);
        if (sub != nullptr) {
          std::string ruta = nivel.ruta + nombre + '/';
          pila.push_back({sub, std::move(ruta), nombre, false});
          break;
        }
        if (errno == ENOENT) break;
        if ((errno == ELOOP || errno == ENOTDIR) && intento < kIntentos) {
          es_directorio = false;  // a link or a file by now: remove it
          continue;
        }
        const std::string ruta = nivel.ruta + nombre + '/';
        avisar(kSinAcceso, ruta, kSinAccesoFin);
        avisar(kSinEliminarDirectorio, ruta, kConfiguracionFin);
        return 1;
      }
      if (unlinkat(fd, nombre.c_str(), 0) == 0 || errno == ENOENT) break;
      if (errno == EISDIR && intento < kIntentos) {
        es_directorio = true;  // a directory by now: empty it
        continue;
      }
      avisar(kSinEliminarArchivos, nivel.ruta, kConfiguracionFin);
      return 1;
    }
  }
}

}  // namespace

int archivo_existe(std::string ruta) {
  std::FILE* f = std::fopen(ruta.c_str(), "rb");
  if (f == nullptr) return 0;
  // A directory opens for reading here but holds nothing to read.
  struct stat st {};
  bool es_directorio = fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
  std::fclose(f);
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

// Depth first, through directory descriptors: every entry is reached by its
// name in the open descriptor of its directory, a subdirectory is opened
// with O_NOFOLLOW, so a name that is a link (or becomes one) at the moment
// of use is removed as a link and never followed, and no path is resolved
// again. An empty subdirectory is removed without being opened; any other is
// read once, front to back, and once more to confirm it is empty (entries
// may come in meanwhile), so the work is linear in the number of entries.
// One descriptor is open per level of depth.
int directorio_vaciar(std::string directorio) {
  std::string raiz = directorio;
  for (char& c : raiz) {
    if (c == '\\') c = '/';
  }
  // The directory itself may be reached through links in its path: the
  // caller named it.
  DIR* d = abrir(AT_FDCWD, raiz.c_str(), 0);
  if (d == nullptr) {
    avisar(kSinAcceso, raiz, kSinAccesoFin);
    avisar(kSinEliminarDirectorio, raiz, kConfiguracionFin);
    return 1;
  }
  std::vector<Nivel> pila;
  pila.push_back({d, raiz, std::string(), false});
  const int estado = vaciar(pila);
  for (Nivel& n : pila) closedir(n.flujo);
  return estado;
}
