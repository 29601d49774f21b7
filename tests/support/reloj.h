// A fixed moment for the clock that CL004_FECHAS::hoy reads, and an object
// that installs such a clock for its lifetime and then puts the previous one
// back.
//
//   std::tm enero() { return momento(2024, 1, 31, 14, 25, 30); }
//   RelojFijo r(enero);  // the system clock again when r goes away
#ifndef NOMINA_TESTS_SUPPORT_RELOJ_H
#define NOMINA_TESTS_SUPPORT_RELOJ_H

#include <ctime>

#include "nomina/dates/internal/reloj.h"

// The broken-down time of that date and time of day (month and day from 1);
// every other field is zero.
std::tm momento(int anio, int mes, int dia, int h, int m, int s);

class RelojFijo {
 public:
  explicit RelojFijo(nomina::detail::reloj_local r);
  ~RelojFijo();
  RelojFijo(const RelojFijo&) = delete;
  RelojFijo& operator=(const RelojFijo&) = delete;

 private:
  nomina::detail::reloj_local anterior_;
};

#endif  // NOMINA_TESTS_SUPPORT_RELOJ_H
