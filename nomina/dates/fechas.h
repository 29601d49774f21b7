// Calendar dates in the display form DD/MM/YYYY, the current date and time,
// and the suite's other date forms (YYYY-MM-DD in the database).
//
//   CL004_FECHAS::sumar_dias("28/02/2024", 1)            == "29/02/2024"
//   CL004_FECHAS::conver_fmto_fecha("2024-02-05", '/')   == "05/02/2024"
//
// The calendar is the proleptic Gregorian one, computed on a serial day
// number: results never depend on the time zone or on daylight saving. A
// display date names a real day when its year lies from 1 to 9999 (the years
// its four positions can hold); dates outside that range are not valid, and
// every operation treats them as it treats any invalid date. Only hoy reads
// the clock. Day, month and year are read from positions 1-2, 4-5 and 7-10
// with conver_num; the separators at positions 3 and 6 are not looked at, and
// day and month need their leading zero ("5/2/2024" is not valid).
//
// Threads: no state but the clock, which is read with localtime_r; every
// operation may be called from any thread at once (esperar sleeps only the
// thread that calls it). Pointers: n_dias and n_meses are constant texts
// that last as long as the program; every other result is a new value.
#ifndef NOMINA_DATES_FECHAS_H
#define NOMINA_DATES_FECHAS_H

#include <ctime>
#include <string>

class CL004_FECHAS {
 public:
  CL004_FECHAS() = delete;

  // Weekday names from "Domingo" (0) to "Sabado" (6), and month names from
  // "Enero" (0) to "Diciembre" (11); no accents.
  static const char* const n_dias[7];
  static const char* const n_meses[12];

  // 1 when the text names a real day (see above), else 0.
  static int validar(std::string fecha);

  // -1, 0 or 1 as the first date is before, the same as or after the second.
  // 0 when either date is not valid.
  static int comparar(std::string primera, std::string segunda);

  // Counts over the days from `inicial` to `ultima` (both included): tipo 1
  // days, 2 Saturdays, 3 Sundays, 4 Saturdays + Sundays, 5 days - Saturdays,
  // 6 days - Sundays, 7 Monday to Friday. 0 for any other tipo, an invalid
  // date or a period that ends before it begins. At most the first 999,999
  // days of a period are counted.
  static int eval_periodo(std::string inicial, std::string ultima, int tipo);

  // The date `dias` days later (earlier when negative), as DD/MM/YYYY. The
  // date unchanged when it is not valid or the result would fall outside the
  // years 1 to 9999.
  static std::string sumar_dias(std::string fecha, int dias);

  // Mode 'D': the weekday's name; any other mode: the month's name. "error"
  // when the date is not valid.
  static std::string nombre_dm(std::string fecha, char modo);

  // Mode 'D': the day of the year (1 to 366); 0 for any other mode or an
  // invalid date.
  static int numero_ds(std::string fecha, char modo);

  // Fills 6 rows of 7 cells (Sunday to Saturday) with the day numbers of the
  // 42 days from the Sunday on or before the 1st of the month; neighbouring
  // months' days appear unmarked. Nothing is written when mes is outside 1-12
  // or anio outside 1901-3000.
  static void calendario(int cuadro[][7], int mes, int anio);

  // The current local date and time, read once: mode 'F' DD/MM/YYYY, 'H'
  // HH:MM:SS, 'D' "Lunes 05 de Febrero de 2024,  dia 36,  [ 09:07:03 ]".
  // Any other mode: the empty text.
  static std::string hoy(char modo);
  // The same texts for the given moment: only tm_year, tm_mon, tm_mday,
  // tm_hour, tm_min and tm_sec are read; the weekday and the day of the year
  // are computed from the date.
  static std::string hoy(char modo, const std::tm& momento);

  // Seconds since midnight of HH:MM:SS: hours from positions 1-2, minutes
  // from 4-5, seconds from 7-8, nothing checked ("8:30:00" reads 8 h 0 min).
  static int conver_hs(std::string hora);

  // Sleeps until the clock's whole seconds exceed now + segundos: more than
  // segundos and at most segundos + 1 seconds; returns at once when segundos
  // is negative. The clock is the system clock as hoy reads it (time(),
  // which may lag the kernel's clock by a tick), so after esperar(0) hoy
  // shows a later second. The thread sleeps; it does not poll.
  static void esperar(long segundos);

  // forma '/': YYYY-MM-DD to DD/MM/YYYY; forma '-': DD/MM/YYYY to YYYY-MM-DD;
  // any other forma: the empty text. Only the characters are moved, nothing
  // is checked: the empty text gives "//" or "--".
  static std::string conver_fmto_fecha(std::string fecha, char forma);

  // A date keyed with any punctuation as YYYY-MM-DD, from its digits only:
  // 8 or more digits DDMMYYYY (the rest ignored); 6 digits DDMMYY in the
  // years 2000; 7 digits returned as they are; fewer than 6 "0000-00-00".
  static std::string conver_ctp(std::string fecha);
};

#endif  // NOMINA_DATES_FECHAS_H
