/*
 * Makes a uniquely named directory, deletes it with its contents on destruction, and reads, writes
 * and looks up files by path. File system failures show as an empty path, an empty text or false,
 * and those during removal are ignored.
 */
#include "support/temporal.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

DirectorioTemporal::DirectorioTemporal() {
  const char* base = std::getenv("TMPDIR");
  std::string plantilla =
      std::string(base && *base ? base : "/tmp") + "/nomina_prueba_XXXXXX";
  // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer ending in NUL.
  std::vector<char> buffer(plantilla.begin(), plantilla.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) != nullptr) ruta_ = buffer.data();
}

DirectorioTemporal::~DirectorioTemporal() {
  if (ruta_.empty()) return;
  std::error_code ec;
  // Tests may leave read-only directories behind; make them writable first.
  for (auto it = std::filesystem::recursive_directory_iterator(ruta_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec)) {
    // permissions follows links, so they are left out to keep directories outside the tree
    // unchanged. The change comes before the iterator steps into the directory, which it could not
    // open without read permission.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(),
                                   std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  // The iterator visits only what is below ruta_, so the top directory needs its own call.
  std::filesystem::permissions(ruta_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(ruta_, ec);
}

bool escribir_archivo(const std::string& ruta, const std::string& contenido) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f.write(contenido.data(), static_cast<std::streamsize>(contenido.size()));
  return static_cast<bool>(f);
}

std::string leer_archivo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f),
                     std::istreambuf_iterator<char>());
}

bool existe(const std::string& ruta) {
  struct stat st {};
  return lstat(ruta.c_str(), &st) == 0;
}
