#include "nomina/dates/fechas.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include "support/reloj.h"

// These tests run twice, under TZ=UTC and under a zone with daylight saving
// (see CMakeLists.txt): no calendar result may depend on the zone.

namespace {

using F = CL004_FECHAS;
using std::string;

TEST(Fechas, ZonaHorariaDeLaCorrida) {
  const char* tz = std::getenv("TZ");
  ASSERT_NE(tz, nullptr);
  RecordProperty("TZ", tz);
}

TEST(Validar, Casos) {
  const std::pair<const char*, int> casos[] = {
      {"29/02/2024", 1},
      {"29/02/2023", 0},
      {"29/02/2100", 0},
      {"29/02/2000", 1},
      {"31/04/2024", 0},
      {"00/01/2024", 0},
      {"32/01/2024", 0},
      {"15/13/2024", 0},
      {"01-02-2024", 1},
      {"5/2/2024", 0},
      {"", 0},
      {"ab/cd/efgh", 0},
      {"31/12/9999", 1},
      {"01/01/0001", 1},
      {"01/01/0000", 0},
      {"01/01/-001", 0},
      {"31/01/1901", 1},
      {"01/01/3000", 1},
      {"\xFF\xFE/\x80\x81/\xC3\xB1\xC3\xB1", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(F::validar(c.first), c.second);
  }
}

TEST(Comparar, Casos) {
  EXPECT_EQ(F::comparar("01/02/2024", "31/01/2024"), 1);
  EXPECT_EQ(F::comparar("31/01/2024", "01/02/2024"), -1);
  EXPECT_EQ(F::comparar("05/02/2024", "05/02/2024"), 0);
  EXPECT_EQ(F::comparar("05-02-2024", "05/02/2024"), 0);
  // An invalid date compares as equal to anything.
  EXPECT_EQ(F::comparar("31/02/2024", "01/01/2024"), 0);
  EXPECT_EQ(F::comparar("01/01/2024", ""), 0);
}

TEST(EvalPeriodo, Casos) {
  // 01/01/2024 was a Monday: the week holds one Saturday and one Sunday.
  const int esperado[] = {0, 7, 1, 1, 2, 6, 6, 5, 0};
  for (int k = 0; k <= 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(F::eval_periodo("01/01/2024", "07/01/2024", k), esperado[k]);
  }
  EXPECT_EQ(F::eval_periodo("06/01/2024", "06/01/2024", 2), 1);
  EXPECT_EQ(F::eval_periodo("07/01/2024", "01/01/2024", 1), 0);
  EXPECT_EQ(F::eval_periodo("01/01/2024", "31/02/2024", 1), 0);
  EXPECT_EQ(F::eval_periodo("01/01/2024", "31/12/2024", 1), 366);
  EXPECT_EQ(F::eval_periodo("01/01/2024", "31/12/2024", 7), 262);
  EXPECT_EQ(F::eval_periodo("01/01/2024", "07/01/2024", -1), 0);
  // Weeks that a daylight-saving change shortens or lengthens count 7 days.
  EXPECT_EQ(F::eval_periodo("25/03/2024", "31/03/2024", 1), 7);
  EXPECT_EQ(F::eval_periodo("21/10/2024", "27/10/2024", 7), 5);
  // The count stops after 999,999 days.
  EXPECT_EQ(F::eval_periodo("01/01/0001", "31/12/9999", 1), 999999);
  EXPECT_EQ(F::eval_periodo("01/01/0001", "31/12/9999", 4),
            F::eval_periodo("01/01/0001", "31/12/9999", 1) -
                F::eval_periodo("01/01/0001", "31/12/9999", 7));
}

TEST(SumarDias, Casos) {
  struct {
    const char* fecha;
    int dias;
    const char* esperado;
  } casos[] = {
      {"28/02/2024", 1, "29/02/2024"},
      {"28/02/2023", 1, "01/03/2023"},
      {"01/01/2024", -1, "31/12/2023"},
      {"31/02/2024", 5, "31/02/2024"},
      {"30/03/2024", 1, "31/03/2024"},
      {"31/03/2024", 1, "01/04/2024"},
      {"27/10/2024", 1, "28/10/2024"},
      {"05-02-2024", 0, "05/02/2024"},
      {"01/01/1901", 365243, "01/01/2901"},
      {"01/01/2000", -730119, "01/01/1"},
      // Results outside the years 1 to 9999 leave the date unchanged.
      {"31/12/9999", 1, "31/12/9999"},
      {"01/01/0001", -1, "01/01/0001"},
      {"01/01/2024", INT_MAX, "01/01/2024"},
      {"01/01/2024", INT_MIN, "01/01/2024"},
      {"", 1, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(string(c.fecha) + " + " + std::to_string(c.dias));
    EXPECT_EQ(F::sumar_dias(c.fecha, c.dias), c.esperado);
  }
  // The year is written without leading zeros.
  EXPECT_EQ(F::sumar_dias("01/01/0100", 0), "01/01/100");
}

// Walks every day from 1901 to 3000 with a plain day counter and checks that
// each operation agrees with it: the next day, the way back, the weekday and
// the day of the year.
TEST(SumarDias, CadaDiaDe1901A3000) {
  int dia = 1, mes = 1, anio = 1901, semana = 2;  // 01/01/1901 was a Tuesday
  int del_anio = 1;
  auto texto = [](int d, int m, int a) {
    char b[48];
    std::snprintf(b, sizeof b, "%02d/%02d/%d", d, m, a);
    return string(b);
  };
  string actual = texto(dia, mes, anio);
  while (anio <= 3000) {
    ASSERT_EQ(F::validar(actual), 1) << actual;
    ASSERT_EQ(F::nombre_dm(actual, 'D'), F::n_dias[semana]) << actual;
    ASSERT_EQ(F::nombre_dm(actual, 'M'), F::n_meses[mes - 1]) << actual;
    ASSERT_EQ(F::numero_ds(actual, 'D'), del_anio) << actual;
    int largo =
        (mes == 2)
            ? ((anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0 ? 29 : 28)
        : (mes == 4 || mes == 6 || mes == 9 || mes == 11) ? 30
                                                          : 31;
    ASSERT_EQ(F::validar(texto(largo + 1, mes, anio)), 0);
    if (++dia > largo) {
      dia = 1;
      if (++mes > 12) {
        mes = 1;
        ++anio;
        del_anio = 0;
      }
    }
    ++del_anio;
    semana = (semana + 1) % 7;
    string siguiente = texto(dia, mes, anio);
    ASSERT_EQ(F::sumar_dias(actual, 1), siguiente) << actual;
    ASSERT_EQ(F::sumar_dias(siguiente, -1), actual) << siguiente;
    ASSERT_EQ(F::comparar(actual, siguiente), -1) << actual;
    actual = siguiente;
  }
  EXPECT_EQ(F::sumar_dias("01/01/1901", 401767), "01/01/3001");
}

TEST(NombreDm, Casos) {
  EXPECT_EQ(F::nombre_dm("01/01/2024", 'D'), "Lunes");
  EXPECT_EQ(F::nombre_dm("01/01/2024", 'M'), "Enero");
  EXPECT_EQ(F::nombre_dm("01/12/2024", 'x'), "Diciembre");
  EXPECT_EQ(F::nombre_dm("30/02/2024", 'D'), "error");
  EXPECT_EQ(F::nombre_dm("", 'M'), "error");
}

TEST(NumeroDs, Casos) {
  EXPECT_EQ(F::numero_ds("31/12/2024", 'D'), 366);
  EXPECT_EQ(F::numero_ds("31/12/2023", 'D'), 365);
  EXPECT_EQ(F::numero_ds("01/01/2024", 'D'), 1);
  EXPECT_EQ(F::numero_ds("01/01/2024", 'X'), 0);
  EXPECT_EQ(F::numero_ds("29/02/2023", 'D'), 0);
}

TEST(Calendario, Meses) {
  int c[6][7];
  F::calendario(c, 2, 2024);
  const int febrero[6][7] = {
      {28, 29, 30, 31, 1, 2, 3},    {4, 5, 6, 7, 8, 9, 10},
      {11, 12, 13, 14, 15, 16, 17}, {18, 19, 20, 21, 22, 23, 24},
      {25, 26, 27, 28, 29, 1, 2},   {3, 4, 5, 6, 7, 8, 9}};
  for (int f = 0; f < 6; ++f) {
    for (int d = 0; d < 7; ++d)
      EXPECT_EQ(c[f][d], febrero[f][d]) << f << "," << d;
  }
  F::calendario(c, 9, 2024);  // begins on a Sunday
  EXPECT_EQ(c[0][0], 1);
  EXPECT_EQ(c[4][1], 30);
  EXPECT_EQ(c[5][6], 12);
  F::calendario(c, 3, 2024);  // the month of a daylight-saving change
  EXPECT_EQ(c[0][0], 25);
  EXPECT_EQ(c[5][0], 31);
  EXPECT_EQ(c[5][1], 1);
  F::calendario(c, 1, 1901);
  EXPECT_EQ(c[0][0], 30);  // Tuesday 01/01/1901
  EXPECT_EQ(c[0][2], 1);
  F::calendario(c, 12, 3000);
  EXPECT_EQ(c[0][0], 30);  // 01/12/3000 is a Monday
  EXPECT_EQ(c[0][1], 1);
}

TEST(Calendario, FueraDeRangoNoEscribe) {
  const std::pair<int, int> casos[] = {{0, 2024}, {13, 2024}, {1, 1900},
                                       {1, 3001}, {-1, 2024}, {1, INT_MIN}};
  for (const auto& c : casos) {
    int cuadro[6][7];
    for (auto& fila : cuadro)
      for (int& v : fila) v = -7;
    F::calendario(cuadro, c.first, c.second);
    for (auto& fila : cuadro)
      for (int v : fila) EXPECT_EQ(v, -7) << c.first << "/" << c.second;
  }
}

// The weekday is deliberately wrong: hoy computes it from the date.
std::tm con_dia_falso(std::tm t) {
  t.tm_wday = 3;
  return t;
}

std::tm cinco_de_febrero() {
  return con_dia_falso(momento(2024, 2, 5, 9, 7, 3));
}
std::tm fin_de_anio() {
  return con_dia_falso(momento(2024, 12, 31, 23, 59, 59));
}

TEST(Hoy, RelojFijo) {
  {
    RelojFijo r(cinco_de_febrero);
    EXPECT_EQ(F::hoy('F'), "05/02/2024");
    EXPECT_EQ(F::hoy('H'), "09:07:03");
    EXPECT_EQ(F::hoy('D'),
              "Lunes 05 de Febrero de 2024,  dia 36,  [ 09:07:03 ]");
    EXPECT_EQ(F::hoy('x'), "");
    EXPECT_EQ(F::hoy('f'), "");
  }
  {
    RelojFijo r(fin_de_anio);
    EXPECT_EQ(F::hoy('D'),
              "Martes 31 de Diciembre de 2024,  dia 366,  [ 23:59:59 ]");
  }
  // A moment that names no day gives no long form, and nothing breaks.
  EXPECT_EQ(F::hoy('D', con_dia_falso(momento(2024, 13, 40, 0, 0, 0))), "");
  // Fields at the ends of int are written as they are, without overflow.
  std::tm extremo{};
  extremo.tm_year = INT_MAX;
  extremo.tm_mon = INT_MAX;
  extremo.tm_mday = 5;
  EXPECT_EQ(F::hoy('F', extremo), "05/48/2147485547");
  EXPECT_EQ(F::hoy('D', extremo), "");
  extremo.tm_year = INT_MIN;
  extremo.tm_mon = 1;
  EXPECT_EQ(F::hoy('F', extremo), "05/02/-2147481748");
  EXPECT_EQ(F::hoy('D', extremo), "");
}

// The system clock is local time in the zone of the run.
TEST(Hoy, RelojDelSistemaEsHoraLocal) {
  for (int intento = 0; intento < 3; ++intento) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char esperado[32];
    std::strftime(esperado, sizeof esperado, "%d/%m/%Y %H:%M:%S", &local);
    string obtenido = F::hoy('F') + " " + F::hoy('H');
    if (std::time(nullptr) != t) continue;  // the second changed meanwhile
    EXPECT_EQ(obtenido, esperado);
    return;
  }
}

TEST(ConverHs, Casos) {
  EXPECT_EQ(F::conver_hs("08:30:15"), 30615);
  EXPECT_EQ(F::conver_hs("00:00:00"), 0);
  EXPECT_EQ(F::conver_hs("23:59:59"), 86399);
  EXPECT_EQ(F::conver_hs("8:30:00"), 28800);  // minutes read from "0:"
  EXPECT_EQ(F::conver_hs("99:99:99"), 99 * 3600 + 99 * 60 + 99);
  EXPECT_EQ(F::conver_hs(""), 0);
}

TEST(ConverFmtoFecha, Casos) {
  EXPECT_EQ(F::conver_fmto_fecha("2024-02-05", '/'), "05/02/2024");
  EXPECT_EQ(F::conver_fmto_fecha("05/02/2024", '-'), "2024-02-05");
  EXPECT_EQ(F::conver_fmto_fecha("05/02/2024", 'x'), "");
  EXPECT_EQ(F::conver_fmto_fecha("", '-'), "--");
  EXPECT_EQ(F::conver_fmto_fecha("", '/'), "//");
  EXPECT_EQ(F::conver_fmto_fecha("05/02", '-'), "-02-05");
}

TEST(ConverCtp, Casos) {
  const std::pair<const char*, const char*> casos[] = {
      {"05/02/2024", "2024-02-05"},
      {"05-02-2024 10:30", "2024-02-05"},
      {"050224", "2024-02-05"},
      {"5/2/24", "0000-00-00"},
      {"0502202", "0502202"},
      {"", "0000-00-00"},
      {"\xC3\xB1"
       "31.12.99",
       "2099-12-31"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(F::conver_ctp(c.first), c.second);
  }
}

double segundos_cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

TEST(Esperar, DuraMasDeSYAlMaximoSMasUno) {
  using reloj = std::chrono::steady_clock;
  auto inicio = reloj::now();
  F::esperar(-5);
  EXPECT_LT(std::chrono::duration<double>(reloj::now() - inicio).count(), 0.1);

  inicio = reloj::now();
  F::esperar(0);
  EXPECT_LE(std::chrono::duration<double>(reloj::now() - inicio).count(), 1.1);

  double cpu = segundos_cpu();
  inicio = reloj::now();
  F::esperar(1);
  double espera = std::chrono::duration<double>(reloj::now() - inicio).count();
  EXPECT_GT(espera, 0.99);
  EXPECT_LE(espera, 2.1);
  // The thread sleeps instead of polling the clock.
  EXPECT_LT(segundos_cpu() - cpu, 0.2);
}

// esperar ends only when the clock that hoy (and so the audit log) reads has
// passed the target, which may lag the kernel's by a clock tick: a program
// that waits a second between two audit rows never gets the same second.
TEST(Esperar, TheClockHoyReadsHasMovedOn) {
  for (int i = 0; i < 10; ++i) {
    const std::string antes = F::hoy('H');
    F::esperar(0);
    EXPECT_NE(F::hoy('H'), antes) << "try " << i;
  }
}

}  // namespace
