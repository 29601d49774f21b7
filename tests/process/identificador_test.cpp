/*
 * Checks that identificador_procesos() writes the clock's moment as YYYYMMDD_HHMMSS, with fixed
 * clocks swapped in through Reloj and, in the last test, only the shape of the real one's answer.
 */
#include "process/identificador.h"

#include <gtest/gtest.h>

#include <ctime>

#include "dates/fechas.h"

namespace {

std::tm fijar(int anio, int mes, int dia, int h, int m, int s) {
  std::tm t{};
  // tm counts years from 1900 and months from 0: 2024 and 1 are stored as 124 and 0.
  t.tm_year = anio - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = dia;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return t;
}

std::tm enero() { return fijar(2024, 1, 31, 14, 25, 30); }
std::tm madrugada() { return fijar(2025, 3, 4, 0, 0, 5); }

// Each call reads the clock once: a clock that moves on every reading must
// still give a date and a time of the same moment.
int lecturas = 0;
std::tm medianoche() {
  // Mixing both readings would give 20241231_000000.
  return ++lecturas == 1 ? fijar(2024, 12, 31, 23, 59, 59)
                         : fijar(2025, 1, 1, 0, 0, 0);
}

// The destructor puts the previous clock back, so a fake one never outlives its scope.
struct Reloj {
  explicit Reloj(detail::reloj_local r) : anterior(detail::cambiar_reloj(r)) {}
  ~Reloj() { detail::cambiar_reloj(anterior); }
  detail::reloj_local anterior;
};

TEST(IdentificadorProcesos, RelojFijo) {
  {
    Reloj r(enero);
    EXPECT_EQ(identificador_procesos(), "20240131_142530");
    EXPECT_EQ(identificador_procesos(), identificador_procesos());
  }
  Reloj r(madrugada);
  EXPECT_EQ(identificador_procesos(), "20250304_000005");
}

TEST(IdentificadorProcesos, UnaLecturaPorLlamada) {
  // A count left from an earlier run would skip the 2024 reading.
  lecturas = 0;
  Reloj r(medianoche);
  EXPECT_EQ(identificador_procesos(), "20241231_235959");
}

TEST(IdentificadorProcesos, RelojDelSistema) {
  std::string id = identificador_procesos();
  // 8 date digits, the underscore at index 8, 6 time digits.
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
