/*
 * Turns text dates into a serial day number, calculates on that number and turns the result back
 * into text. leer_fecha cuts day, month and year out of fixed positions and refuses anything that
 * is no real day; serial_de and civil_de then convert to and from days since 1970-01-01, so
 * comparing, adding days and counting weekdays become integer arithmetic. The one-argument hoy
 * takes its moment from leer_reloj, which honours a substitute clock, while esperar reads the
 * system seconds directly and ignores it. The atomic pointer to that substitute is the only state
 * that changes between calls.
 */
#include "nomina/dates/fechas.h"

#include <time.h>

#include <atomic>
#include <cstdint>
#include <limits>

#include "nomina/dates/internal/reloj.h"
#include "nomina/numbers/numeros.h"
#include "nomina/text/cadenas.h"

// Indexed by the result of dia_semana, so Sunday must stay first.
const char* const CL004_FECHAS::n_dias[7] = {
    "Domingo", "Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado"};

const char* const CL004_FECHAS::n_meses[12] = {
    "Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
    "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

namespace {

using Serial = std::int64_t;  // days since 1970-01-01

constexpr int kAnioMinimo = 1;
constexpr int kAnioMaximo = 9999;
// Valid dates can span more than three million days, so this cap is reachable.
constexpr int kPasosMaximos = 999999;

struct Civil {
  int anio;
  int mes;
  int dia;
};

bool bisiesto(int anio) {
  return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
}

// mes must already be 1 to 12, because it indexes the table; es_civil_valida tests the month
// before it calls here.
int dias_del_mes(int anio, int mes) {
  static constexpr int kDias[12] = {31, 28, 31, 30, 31, 30,
                                    31, 31, 30, 31, 30, 31};
  return (mes == 2 && bisiesto(anio)) ? 29 : kDias[mes - 1];
}

bool es_civil_valida(const Civil& c) {
  return c.anio >= kAnioMinimo && c.anio <= kAnioMaximo && c.mes >= 1 &&
         c.mes <= 12 && c.dia >= 1 && c.dia <= dias_del_mes(c.anio, c.mes);
}

// Days from civil and back, on the proleptic Gregorian calendar: eras of
// 400 years that begin on 1 March, so that the leap day ends the year.
Serial serial_de(const Civil& c) {
  // January and February belong to the year that began the previous March: 29/02/2024 counts in
  // 2023.
  Serial y = c.anio - (c.mes <= 2 ? 1 : 0);
  // Division truncates toward zero; subtracting 399 first makes it round down, so year -1 falls in
  // era -1 and not in era 0.
  Serial era = (y >= 0 ? y : y - 399) / 400;
  Serial yoe = y - era * 400;
  // Months count from March = 0, and (153 * m + 2) / 5 gives the days before month m: 31 for April
  // (m = 1), 61 for May (m = 2).
  Serial doy = (153 * (c.mes + (c.mes > 2 ? -3 : 9)) + 2) / 5 + c.dia - 1;
  Serial doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 shifts day 0 from 0000-03-01 to 1970-01-01. For that date
  // era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

Civil civil_de(Serial z) {
  z += 719468;
  Serial era = (z >= 0 ? z : z - 146096) / 146097;
  Serial doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters only on the final day of
  // an era: doe 146096 gives 145999 / 365 = 399, where 146000 would give a year 400 that the era
  // does not have.
  Serial yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  Serial doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverse of the month formula in serial_de: doy 31 gives 157 / 153 = 1, April, and then day 31
  // - 31 + 1 = 1.
  Serial mp = (5 * doy + 2) / 153;
  int dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  int anio = static_cast<int>(yoe + era * 400 + (mes <= 2 ? 1 : 0));
  return Civil{anio, mes, dia};
}

// 0 = Sunday; 1970-01-01 was a Thursday.
int dia_semana(Serial z) {
  // The remainder is negative for days well before 1970: z = -5 gives -1, corrected to 6,
  // Saturday.
  Serial r = (z + 4) % 7;
  return static_cast<int>(r < 0 ? r + 7 : r);
}

int dia_del_anio(const Civil& c) {
  return static_cast<int>(serial_de(c) - serial_de(Civil{c.anio, 1, 1})) + 1;
}

int campo(const std::string& texto, int inicio, int longitud) {
  // At most four characters: the value always fits an int.
  return static_cast<int>(CL002_CADENAS::conver_num(
      CL002_CADENAS::subcadena(texto, inicio, longitud)));
}

// Fills *c even when the date is refused, so callers may use it only after a true result.
bool leer_fecha(const std::string& texto, Civil* c) {
  *c = Civil{campo(texto, 7, 4), campo(texto, 4, 2), campo(texto, 1, 2)};
  return es_civil_valida(*c);
}

std::string dos_cifras(int valor) {
  return CL001_NUMEROS::conver_justificar(valor, 2, '0');
}

std::string texto_fecha(const Civil& c) {
  return dos_cifras(c.dia) + "/" + dos_cifras(c.mes) + "/" +
         CL001_NUMEROS::conver_str(c.anio);
}

// Days of weekday `dia` among the n consecutive days from serial `desde`.
int contar_dia_semana(Serial desde, int n, int dia) {
  // Each full week holds the weekday once; the remaining days hold it when its distance from the
  // first day is below their number. Ten days from a Friday, counting Sundays: 1 + (2 < 3) = 2.
  int primero = dia_semana(desde);
  int resto = n % 7;
  return n / 7 + (((dia - primero + 7) % 7) < resto ? 1 : 0);
}

// The seconds of the system clock as hoy and the audit log see them. time()
// may lag the kernel's CLOCK_REALTIME by up to a clock tick.
std::time_t segundos_del_reloj() { return std::time(nullptr); }

std::tm reloj_del_sistema() {
  std::time_t ahora = segundos_del_reloj();
  std::tm local{};
  localtime_r(&ahora, &local);
  return local;
}

// nullptr while the system clock is in use.
std::atomic<nomina::detail::reloj_local> reloj_sustituto{nullptr};

}  // namespace

std::tm nomina::detail::leer_reloj() {
  // Loaded once, so the test and the call use the same pointer even if another thread swaps it in
  // between.
  nomina::detail::reloj_local r = reloj_sustituto.load();
  return r != nullptr ? r() : reloj_del_sistema();
}

nomina::detail::reloj_local nomina::detail::sustituir_reloj(
    reloj_local sustituto) {
  // Returns the previous pointer so that a caller can put it back; passing nullptr returns to the
  // system clock.
  return reloj_sustituto.exchange(sustituto);
}

int CL004_FECHAS::validar(std::string fecha) {
  Civil c;
  return leer_fecha(fecha, &c) ? 1 : 0;
}

int CL004_FECHAS::comparar(std::string primera, std::string segunda) {
  Civil a, b;
  if (!leer_fecha(primera, &a) || !leer_fecha(segunda, &b)) return 0;
  Serial x = serial_de(a), y = serial_de(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int CL004_FECHAS::eval_periodo(std::string inicial, std::string ultima,
                               int tipo) {
  Civil a, b;
  if (!leer_fecha(inicial, &a) || !leer_fecha(ultima, &b)) return 0;
  Serial desde = serial_de(a), hasta = serial_de(b);
  if (desde > hasta) return 0;
  Serial largo = hasta - desde + 1;
  // Capped while still 64 bits wide, before the narrowing to int.
  int dias = static_cast<int>(largo < kPasosMaximos ? largo : kPasosMaximos);
  int sabados = contar_dia_semana(desde, dias, 6);
  int domingos = contar_dia_semana(desde, dias, 0);
  switch (tipo) {
    case 1:
      return dias;
    case 2:
      return sabados;
    case 3:
      return domingos;
    case 4:
      return sabados + domingos;
    case 5:
      return dias - sabados;
    case 6:
      return dias - domingos;
    case 7:
      return dias - sabados - domingos;
    default:
      return 0;
  }
}

std::string CL004_FECHAS::sumar_dias(std::string fecha, int dias) {
  Civil c;
  if (!leer_fecha(fecha, &c)) return fecha;
  // The sum is made in 64 bits, so no int value of dias overflows it; the year is checked
  // afterwards.
  Civil r = civil_de(serial_de(c) + dias);
  if (r.anio < kAnioMinimo || r.anio > kAnioMaximo) return fecha;
  return texto_fecha(r);
}

std::string CL004_FECHAS::nombre_dm(std::string fecha, char modo) {
  Civil c;
  if (!leer_fecha(fecha, &c)) return "error";
  if (modo == 'D') return n_dias[dia_semana(serial_de(c))];
  return n_meses[c.mes - 1];
}

int CL004_FECHAS::numero_ds(std::string fecha, char modo) {
  Civil c;
  if (!leer_fecha(fecha, &c) || modo != 'D') return 0;
  return dia_del_anio(c);
}

void CL004_FECHAS::calendario(int cuadro[][7], int mes, int anio) {
  if (mes < 1 || mes > 12 || anio <= 1900 || anio > 3000) return;
  Serial primero = serial_de(Civil{anio, mes, 1});
  // February 2024 starts on a Thursday (4), so its grid starts four days earlier, on 28 January.
  // Six rows always suffice: at most 6 leading days plus 31 make 37 cells.
  Serial domingo = primero - dia_semana(primero);
  for (int celda = 0; celda < 42; ++celda) {
    cuadro[celda / 7][celda % 7] = civil_de(domingo + celda).dia;
  }
}

std::string CL004_FECHAS::hoy(char modo) {
  return hoy(modo, nomina::detail::leer_reloj());
}

std::string CL004_FECHAS::hoy(char modo, const std::tm& momento) {
  // Widened, so that no int a moment may hold overflows.
  long long anio = momento.tm_year + 1900LL;
  long long mes = momento.tm_mon + 1LL;
  std::string hora = dos_cifras(momento.tm_hour) + ":" +
                     dos_cifras(momento.tm_min) + ":" +
                     dos_cifras(momento.tm_sec);
  switch (modo) {
    case 'F':
      return dos_cifras(momento.tm_mday) + "/" +
             CL001_NUMEROS::conver_justificar(mes, 2, '0') + "/" +
             CL001_NUMEROS::conver_str(anio);
    case 'H':
      return hora;
    case 'D': {
      // The names need a real day; a clock never gives anything else.
      if (anio < kAnioMinimo || anio > kAnioMaximo || mes < 1 || mes > 12) {
        return std::string();
      }
      // The range test above makes these narrowing casts exact; the day is still unchecked until
      // es_civil_valida.
      Civil c{static_cast<int>(anio), static_cast<int>(mes), momento.tm_mday};
      if (!es_civil_valida(c)) return std::string();
      return std::string(n_dias[dia_semana(serial_de(c))]) + " " +
             dos_cifras(c.dia) + " de " + n_meses[c.mes - 1] + " de " +
             CL001_NUMEROS::conver_str(c.anio) + ",  dia " +
             CL001_NUMEROS::conver_str(dia_del_anio(c)) + ",  [ " + hora + " ]";
    }
    default:
      return std::string();
  }
}

int CL004_FECHAS::conver_hs(std::string hora) {
  // "09:07:03" gives 32400 + 420 + 3 = 32823.
  return campo(hora, 1, 2) * 3600 + campo(hora, 4, 2) * 60 + campo(hora, 7, 2);
}

void CL004_FECHAS::esperar(long segundos) {
  if (segundos < 0) return;
  // Target and end are read on the clock hoy reads, so that hoy shows a
  // later second once esperar returns; kept representable.
  const std::time_t ahora = segundos_del_reloj();
  const std::time_t limite = std::numeric_limits<std::time_t>::max() - 1;
  // Compares by subtraction because ahora + segundos could overflow; objetivo stays below limite,
  // so objetivo + 1 is representable too.
  const std::time_t objetivo = segundos >= limite - ahora
                                   ? limite - 1
                                   : ahora + static_cast<std::time_t>(segundos);
  // The start of the first second after the target: at 100 with segundos 2, objetivo is 102 and
  // the sleep ends at 103.
  const timespec fin{objetivo + 1, 0};
  while (segundos_del_reloj() <= objetivo) {
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    if (real.tv_sec <= objetivo) {
      // An absolute deadline survives signals and early wake-ups.
      clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &fin, nullptr);
    } else {
      // The kernel's clock has passed the second; time() follows within a
      // tick.
      const timespec tic{0, 1000000};
      nanosleep(&tic, nullptr);
    }
  }
}

std::string CL004_FECHAS::conver_fmto_fecha(std::string fecha, char forma) {
  using C = CL002_CADENAS;
  if (forma == '/') {
    // Positions count from 1: in "2024-02-05" the day starts at 9, the month at 6.
    return C::subcadena(fecha, 9, 2) + "/" + C::subcadena(fecha, 6, 2) + "/" +
           C::subcadena(fecha, 1, 4);
  }
  if (forma == '-') {
    return C::subcadena(fecha, 7, 4) + "-" + C::subcadena(fecha, 4, 2) + "-" +
           C::subcadena(fecha, 1, 2);
  }
  return std::string();
}

std::string CL004_FECHAS::conver_ctp(std::string fecha) {
  std::string d;
  for (char c : fecha) {
    if (c >= '0' && c <= '9') d.push_back(c);
  }
  if (d.size() < 6) return "0000-00-00";
  if (d.size() == 6) {
    // "05/02/24" leaves 050224 and becomes "2024-02-05".
    return "20" + d.substr(4, 2) + "-" + d.substr(2, 2) + "-" + d.substr(0, 2);
  }
  if (d.size() == 7) return d;
  return d.substr(4, 4) + "-" + d.substr(2, 2) + "-" + d.substr(0, 2);
}
