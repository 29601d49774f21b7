/*
 * Converts calendar values to the offsets of std::tm, and swaps the library's clock; nested
 * RelojFijo objects must end in reverse order.
 */
#include "support/reloj.h"

std::tm momento(int anio, int mes, int dia, int h, int m, int s) {
  std::tm t{};
  t.tm_year = anio - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = dia;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return t;
}

RelojFijo::RelojFijo(nomina::detail::reloj_local r)
    : anterior_(nomina::detail::sustituir_reloj(r)) {}

RelojFijo::~RelojFijo() { nomina::detail::sustituir_reloj(anterior_); }
