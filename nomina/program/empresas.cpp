#include "nomina/program/empresas.h"

#include <fstream>
#include <string>
#include <vector>

#include "nomina/context/mensajes.h"
#include "nomina/text/cadenas.h"

namespace {

// The first company line holding `clave`, read whole whatever its length,
// or the empty text.
std::string linea_de(const std::string& clave) {
  std::ifstream archivo(nomina::kArchivoEmpresas);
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

// Field n (from 1) of the first company line holding `clave`, as token_c
// gives it; the line is split once.
std::string campo_de(const std::string& clave, std::size_t n) {
  const std::vector<std::string> campos =
      CL002_CADENAS::campos_c(linea_de(clave), '|');
  return n <= campos.size() ? campos[n - 1] : std::string();
}

std::string o_error(std::string resultado) {
  return resultado.empty() ? nomina::kError : resultado;
}

}  // namespace

std::string referencia_empresa(std::string clave) {
  return o_error(CL002_CADENAS::conver_ab(campo_de(clave, 1), 0));
}

std::string nbd_empresa(std::string clave) {
  return o_error(CL002_CADENAS::subcadena(campo_de(clave, 4), 11, 3));
}
