#include "nomina/process/empresas.h"

#include <fstream>

#include "nomina/context/contexto.h"
#include "nomina/text/cadenas.h"

namespace {

const char kArchivo[] = "../07_aconfig/empresas.txt";

// The first company line holding `clave`, read whole whatever its length,
// or the empty text.
std::string linea_de(const std::string& clave) {
  std::ifstream archivo(kArchivo);
  std::string linea;
  while (std::getline(archivo, linea)) {
    // Lines written with CR LF ends read as they do in text mode elsewhere.
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    if (CL002_CADENAS::buscar_secuencia("|", linea, 9999) < 10) continue;
    if (CL002_CADENAS::buscar_secuencia(clave, linea, 9999) == 0) continue;
    return linea;
  }
  return std::string();
}

std::string o_error(std::string resultado) {
  return resultado.empty() ? nomina::kError : resultado;
}

}  // namespace

std::string referencia_empresa(std::string clave) {
  return o_error(CL002_CADENAS::conver_ab(
      CL002_CADENAS::token_c(linea_de(clave), '|', 1), 0));
}

std::string nbd_empresa(std::string clave) {
  return o_error(CL002_CADENAS::subcadena(
      CL002_CADENAS::token_c(linea_de(clave), '|', 4), 11, 3));
}
