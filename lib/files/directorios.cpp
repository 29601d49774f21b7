#include "files/directorios.h"

#include <sys/stat.h>

#include <cstdio>

int archivo_existe(std::string ruta) {
  std::FILE* f = std::fopen(ruta.c_str(), "rb");
  if (f == nullptr) return 0;
  // A directory opens for reading here but holds nothing to read.
  struct stat st {};
  bool es_directorio = fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
  std::fclose(f);
  return es_directorio ? 0 : 1;
}
