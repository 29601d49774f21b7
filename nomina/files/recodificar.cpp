#include "nomina/files/recodificar.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "nomina/context/mensajes.h"
#include "nomina/files/ejecutar.h"

namespace {

const char kSinConvertir[] =
    "400: ERROR -> No fue posible cambiar la codificacion del archivo: ";
const char kSinEliminar[] =
    "400: ERROR -> No fue posible eliminar el archivo original: ";
const char kPermisosFin[] = ", verifique permisos de lectura y escritura.";

// Truncating the destination would destroy the source before iconv reads
// it when both name one file.
bool mismo_archivo(const std::string& origen, const std::string& destino) {
  if (origen == destino) return true;
  struct stat a {};
  struct stat b {};
  return stat(origen.c_str(), &a) == 0 && stat(destino.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "-" alone means standard input to iconv even after "--"; "./" keeps any
// path that begins with '-' a file name.
std::string como_archivo(const std::string& ruta) {
  return !ruta.empty() && ruta[0] == '-' ? "./" + ruta : ruta;
}

}  // namespace

int utf8_conver_archivo(std::string origen, std::string destino) {
  if (destino.empty() || mismo_archivo(origen, destino) ||
      ejecutar_programa({"iconv", "-f", "ISO-8859-15", "-t", "UTF-8", "--",
                         como_archivo(origen)},
                        destino) != 0) {
    mensajes(kSinConvertir + origen + kPermisosFin);
    return 1;
  }
  if (std::remove(origen.c_str()) != 0) {
    mensajes(kSinEliminar + origen + kPermisosFin);
    return 1;
  }
  return 0;
}
