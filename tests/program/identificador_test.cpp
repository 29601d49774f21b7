#include "nomina/program/identificador.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/reloj.h"

namespace {

std::tm enero() { return momento(2024, 1, 31, 14, 25, 30); }
std::tm madrugada() { return momento(2025, 3, 4, 0, 0, 5); }

// Each call reads the clock once: a clock that moves on every reading must
// still give a date and a time of the same moment.
int lecturas = 0;
std::tm medianoche() {
  return ++lecturas == 1 ? momento(2024, 12, 31, 23, 59, 59)
                         : momento(2025, 1, 1, 0, 0, 0);
}

TEST(IdentificadorProcesos, RelojFijo) {
  {
    RelojFijo r(enero);
    EXPECT_EQ(identificador_procesos(), "20240131_142530");
    EXPECT_EQ(identificador_procesos(), identificador_procesos());
  }
  RelojFijo r(madrugada);
  EXPECT_EQ(identificador_procesos(), "20250304_000005");
}

TEST(IdentificadorProcesos, UnaLecturaPorLlamada) {
  lecturas = 0;
  RelojFijo r(medianoche);
  EXPECT_EQ(identificador_procesos(), "20241231_235959");
}

TEST(IdentificadorProcesos, RelojDelSistema) {
  std::string id = identificador_procesos();
  ASSERT_EQ(id.size(), 15u);
  for (size_t i = 0; i < id.size(); ++i) {
    if (i == 8) {
      EXPECT_EQ(id[i], '_');
    } else {
      EXPECT_TRUE(id[i] >= '0' && id[i] <= '9') << id;
    }
  }
}

}  // namespace
