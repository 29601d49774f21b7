// bitacora_carga: writes audit rows through bitacora, alternately through
// two servers, and prints how many a second it wrote. With the same port
// twice it measures one server.
//
//   export NOMINA_TEST_DB_USER=... NOMINA_TEST_DB_PASSWORD=...
//   bitacora_carga 127.0.0.1 PUERTO_A PUERTO_B BASE N
//
// BASE is the settings and audit database (01_91_bitacora_mov); every row
// gets its own second of a fixed day through the library's clock seam, so
// that no two rows share the table's key. Ends with 1 at the first row that
// was not written.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "nomina/dates/internal/reloj.h"
#include "nomina/nomina.h"

NOMINA_PROGRAMA("bitacora_carga");

namespace {

int segundo = 0;

std::tm siguiente_segundo() {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 15;
  t.tm_hour = segundo / 3600;
  t.tm_min = segundo / 60 % 60;
  t.tm_sec = segundo % 60;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usuario = std::getenv("NOMINA_TEST_DB_USER");
  const char* clave = std::getenv("NOMINA_TEST_DB_PASSWORD");
  if (argc < 6 || usuario == nullptr || clave == nullptr) {
    std::puts(
        "ERROR :: USO :: bitacora_carga servidor puerto_a puerto_b base "
        "filas (usuario y clave en NOMINA_TEST_DB_USER y "
        "NOMINA_TEST_DB_PASSWORD)");
    return 1;
  }
  const int puertos[2] = {std::atoi(argv[2]), std::atoi(argv[3])};
  const int filas = std::atoi(argv[5]);
  sgbd.servidor = argv[1];
  sgbd.usuario = usuario;
  sgbd.password = clave;
  bd.nombre = argv[4];
  nomina::detail::sustituir_reloj(siguiente_segundo);
  const auto inicio = std::chrono::steady_clock::now();
  for (int i = 0; i < filas; ++i) {
    segundo = i;
    sgbd.puerto = puertos[i % 2];
    if (bitacora("Carga", "fila " + std::to_string(i), "1", 0) != 0) return 1;
  }
  const double s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio)
          .count();
  std::printf("%d filas en %.3f s: %.1f filas/s\n", filas, s, filas / s);
  return 0;
}
