#include "nomina/files/directorios.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "nomina/context/contexto.h"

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

// Removes the last directory of a path that ends with '/': "a/b/c/" gives
// "a/b/".
std::string padre(const std::string& ruta) {
  std::string::size_type fin = ruta.size() - 1;
  std::string::size_type barra = ruta.rfind('/', fin - 1);
  return ruta.substr(0, barra + 1);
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
    // lstat: a symbolic link is an entry of its own, never its target.
    struct stat st {};
    if (!con_separador(directorio) ||
        lstat((directorio + e->d_name).c_str(), &st) != 0) {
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
    // unlink removes a link itself and refuses a directory.
    if (!con_separador(directorio) ||
        unlink((directorio + e->d_name).c_str()) != 0) {
      avisar(kSinEliminarArchivos, directorio, kConfiguracionFin);
      estado = 1;
      break;
    }
  }
  closedir(d);
  return estado;
}

// Depth first: descend into the first subdirectory until one holds none,
// delete its files, remove it and go back to its parent. Every step removes
// an entry or goes one level deeper, so the walk ends on its own: with the
// tree empty, or with the first failure reported.
int directorio_vaciar(std::string directorio) {
  std::string raiz = directorio;
  for (char& c : raiz) {
    if (c == '\\') c = '/';
  }
  std::string actual = raiz;
  for (;;) {
    int archivos = 0;
    int subdirectorios = 0;
    std::string primero =
        directorio_verificar(actual, &archivos, &subdirectorios);
    if (primero == nomina::kError) {
      avisar(kSinEliminarDirectorio, actual, kConfiguracionFin);
      return 1;
    }
    if (subdirectorios > 0) {
      actual += primero + '/';
      continue;
    }
    if (archivos > 0 && directorio_eliminar(actual) != 0) return 1;
    if (actual == raiz) return 0;
    if (rmdir(actual.c_str()) != 0) {
      avisar(kSinEliminarDirectorio, actual, kConfiguracionFin);
      return 1;
    }
    actual = padre(actual);
  }
}
