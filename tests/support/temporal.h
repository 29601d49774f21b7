// A temporary directory that exists for the life of the object and is
// removed with everything in it afterwards.
//
//   DirectorioTemporal dir;
//   std::string ruta = dir.ruta() + "/extracto.txt";
#ifndef NOMINA_TESTS_SUPPORT_TEMPORAL_H
#define NOMINA_TESTS_SUPPORT_TEMPORAL_H

#include <string>

class DirectorioTemporal {
 public:
  DirectorioTemporal();
  ~DirectorioTemporal();
  DirectorioTemporal(const DirectorioTemporal&) = delete;
  DirectorioTemporal& operator=(const DirectorioTemporal&) = delete;

  // Absolute path, without a final '/'.
  const std::string& ruta() const { return ruta_; }

 private:
  std::string ruta_;
};

// Writes `contenido` to `ruta` byte for byte; false on failure.
bool escribir_archivo(const std::string& ruta, const std::string& contenido);
// The whole file, or the empty text when it cannot be read.
std::string leer_archivo(const std::string& ruta);
// Whether the name exists (a link counts, whatever it points at).
bool existe(const std::string& ruta);

#endif  // NOMINA_TESTS_SUPPORT_TEMPORAL_H
