// Numbers and amounts in Spanish words: the building blocks numtxt_UDC and
// numtxt_NG and the whole numbers and amounts written with them. Declared
// with the number helpers in numbers/numeros.h.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nomina/numbers/numeros.h"
#include "nomina/text/cadenas.h"

namespace {

// Words of one digit by its weight. Index 1 of the units and the hundreds has
// forms that depend on the neighbours; see numtxt_UDC.
constexpr const char* kUnidades[10] = {"",        "",       "dos ",  "tres ",
                                       "cuatro ", "cinco ", "seis ", "siete ",
                                       "ocho ",   "nueve "};
// Tens followed by a 0, and followed by another digit.
constexpr const char* kDecenas[10] = {
    "",           "diez ",    "veinte ",  "treinta ", "cuarenta ",
    "cincuenta ", "sesenta ", "setenta ", "ochenta ", "noventa "};
constexpr const char* kDecenasY[10] = {
    "",           "dieci",       "veinti",
    "treinta y ", "cuarenta y ", "cincuenta y ",
    "sesenta y ", "setenta y ",  "ochenta y ",
    "noventa y "};
constexpr const char* kCentenas[10] = {"",
                                       "ciento ",
                                       "doscientos ",
                                       "trescientos ",
                                       "cuatrocientos ",
                                       "quinientos ",
                                       "seiscientos ",
                                       "setecientos ",
                                       "ochocientos ",
                                       "novecientos "};
constexpr const char* kOnceAQuince[5] = {"once ", "doce ", "trece ", "catorce ",
                                         "quince "};

// Names of the odd groups from the millions up: slot k (from 1) begins at
// position 15k - 14 and is padded with spaces to 15 characters.
constexpr int kAnchoNombre = 15;
constexpr int kNombres = 16;
constexpr char kGrandes[] =
    "millon         "
    "billon         "
    "trillon        "
    "cuatrillon     "
    "quintillon     "
    "sextillon      "
    "septillon      "
    "octillon       "
    "nonillon       "
    "decallon       "
    "undecallon     "
    "dodecallon     "
    "tridecallon    "
    "cuatridecallon "
    "pentadecallon  "
    "hexadecallon   ";
static_assert(sizeof(kGrandes) - 1 == kAnchoNombre * kNombres,
              "16 slots of 15 characters");

constexpr size_t kCifrasMaximas = 3 * 34;

int cifra(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

// The number formed by the digits from `desde` to `hasta` places before
// `posicion` (0 is the digit at `posicion`), counting only digits within the
// text: (p, 0, 2) is the value of the group of three that ends at p.
int valor_hacia_atras(const char* inicio, const char* posicion, int desde,
                      int hasta) {
  int valor = 0;
  int peso = 1;
  for (int k = 0; k <= hasta; ++k, peso *= 10) {
    if (posicion - inicio < k) break;
    if (k >= desde) valor += peso * cifra(*(posicion - k));
  }
  return valor;
}

bool son_cifras(const std::string& t) {
  for (char c : t) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string sin_ceros_a_la_izquierda(const std::string& t) {
  size_t i = t.find_first_not_of('0');
  return i == std::string::npos ? std::string() : t.substr(i);
}

// Words of a text of digits without leading zeros (not empty, at most 102),
// as the blocks put them together, without the final space.
std::string componer(const std::string& digitos, int corto) {
  const char* inicio = digitos.c_str();
  int n = static_cast<int>(digitos.size());
  std::string palabras;
  bool decena_de_once = false;
  for (int i = 0; i < n; ++i) {
    const char* posicion = inicio + i;
    int derecha = n - 1 - i;
    int grupo = derecha / 3 + 1;
    int lugar = derecha % 3;
    int d = cifra(*posicion);
    if (lugar == 1) {
      int siguiente = cifra(posicion[1]);
      decena_de_once = d == 1 && siguiente >= 1 && siguiente <= 5;
      int valor = decena_de_once ? 10 + siguiente : d;
      palabras +=
          CL001_NUMEROS::numtxt_UDC(valor, 10, inicio, posicion, grupo, corto);
    } else if (lugar == 0) {
      if (!decena_de_once) {
        palabras +=
            CL001_NUMEROS::numtxt_UDC(d, 1, inicio, posicion, grupo, corto);
      }
      decena_de_once = false;
      if (grupo >= 2)
        palabras += CL001_NUMEROS::numtxt_NG(grupo, inicio, posicion);
    } else {
      palabras +=
          CL001_NUMEROS::numtxt_UDC(d, 100, inicio, posicion, grupo, corto);
    }
  }
  if (!palabras.empty() && palabras.back() == ' ') palabras.pop_back();
  return palabras;
}

// Words of the integer given by its digits (no leading zeros; empty is 0).
std::string en_letras(const std::string& digitos, int corto) {
  return digitos.empty() ? std::string("cero") : componer(digitos, corto);
}

// A number split into its parts: sign, integer digits without leading zeros
// (empty for 0) and decimal digits.
struct Decimal {
  bool negativo = false;
  std::string entero;
  std::string decimales;
};

// Reads [sign] digits [. digits] with at least one digit, blanks around.
bool leer_decimal(const std::string& texto, Decimal* d) {
  std::string t = CL002_CADENAS::quitar_espacios(texto, 0);
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) d->negativo = t[i++] == '-';
  size_t punto = t.find('.', i);
  std::string entero =
      t.substr(i, punto == std::string::npos ? std::string::npos : punto - i);
  std::string decimales =
      punto == std::string::npos ? std::string() : t.substr(punto + 1);
  if (entero.empty() && decimales.empty()) return false;
  if (!son_cifras(entero) || !son_cifras(decimales)) return false;
  d->entero = sin_ceros_a_la_izquierda(entero);
  d->decimales = decimales;
  return d->entero.size() <= kCifrasMaximas;
}

// The double in scientific notation ([-]d[.ddd]e[+-]xx) with the fewest
// significant digits that read back as the same double, the digits being
// those of the value rounded to that many. std::to_chars finds them in one
// call. Only at an exact power of two, where the gap to the next double
// below is half the gap above, can a shorter text that is not the rounded
// value read back too; there the rounded values are tried from 1 to 17
// digits, as the texts have always been.
std::string cientifico_mas_corto(double valor) {
  char e[64];
  int exponente;
  if (std::fabs(std::frexp(valor, &exponente)) == 0.5) {
    for (int cifras = 1; cifras <= 17; ++cifras) {
      std::snprintf(e, sizeof e, "%.*e", cifras - 1, valor);
      if (std::strtod(e, nullptr) == valor) break;
    }
    return e;
  }
  std::to_chars_result r =
      std::to_chars(e, e + sizeof e, valor, std::chars_format::scientific);
  return std::string(e, r.ptr);
}

// The shortest decimal text that reads back as the same double, in fixed
// notation: 2.675 gives "2.675", 1e23 gives "100000000000000000000000".
// Empty for NaN and infinities.
std::string decimal_mas_corto(double valor) {
  if (!std::isfinite(valor)) return std::string();
  std::string cientifico = cientifico_mas_corto(valor);
  // The decimal point of snprintf may follow the locale: only the digits,
  // the sign and the exponent are read.
  std::string mantisa;
  bool negativo = false;
  const char* p = cientifico.c_str();
  for (; *p != '\0' && *p != 'e'; ++p) {
    if (*p == '-') negativo = true;
    if (*p >= '0' && *p <= '9') mantisa.push_back(*p);
  }
  long exponente = (*p == 'e') ? std::strtol(p + 1, nullptr, 10) : 0;
  std::string texto;
  if (exponente >= 0) {
    size_t enteras = static_cast<size_t>(exponente) + 1;
    if (mantisa.size() < enteras) mantisa.append(enteras - mantisa.size(), '0');
    texto = mantisa.substr(0, enteras);
    if (mantisa.size() > enteras) texto += "." + mantisa.substr(enteras);
  } else {
    texto =
        "0." + std::string(static_cast<size_t>(-exponente - 1), '0') + mantisa;
  }
  return negativo ? "-" + texto : texto;
}

// Adds one to a text of digits ("" is 0).
std::string mas_uno(std::string digitos) {
  for (size_t i = digitos.size(); i-- > 0;) {
    if (digitos[i] != '9') {
      ++digitos[i];
      return digitos;
    }
    digitos[i] = '0';
  }
  return "1" + digitos;
}

}  // namespace

std::string CL001_NUMEROS::numtxt_UDC(int valor, int peso, const char* inicio,
                                      const char* posicion, int grupo,
                                      int corto) {
  if (valor >= 11 && valor <= 15) return kOnceAQuince[valor - 11];
  if (valor < 0 || valor > 9 || inicio == nullptr || posicion == nullptr) {
    return std::string();
  }
  switch (peso) {
    case 1:
      if (valor != 1) return kUnidades[valor];
      if (grupo % 2 == 0) {
        return valor_hacia_atras(inicio, posicion, 0, 2) == 1 ? "" : "un ";
      }
      return (posicion[1] == '\0' && corto == 0) ? "uno" : "un ";
    case 10:
      return posicion[1] == '0' ? kDecenas[valor] : kDecenasY[valor];
    case 100:
      if (valor == 1 && posicion[1] == '0' && posicion[2] == '0') {
        return "cien ";
      }
      return kCentenas[valor];
    default:
      return std::string();
  }
}

std::string CL001_NUMEROS::numtxt_NG(int grupo, const char* inicio,
                                     const char* posicion) {
  // Group 34, the thousands of the last name, is the highest there is.
  if (grupo < 2 || grupo > 2 * kNombres + 2 || inicio == nullptr ||
      posicion == nullptr) {
    return std::string();
  }
  bool impar = grupo % 2 == 1;
  int v = valor_hacia_atras(inicio, posicion, 0, impar ? 5 : 2);
  if (v == 0) return std::string();
  if (!impar) return "mil ";
  int hueco = grupo / 2;
  if (hueco > kNombres) return std::string();
  std::string nombre = CL002_CADENAS::quitar_espacios(
      CL002_CADENAS::subcadena(kGrandes, kAnchoNombre * hueco - 14,
                               kAnchoNombre),
      1);
  return nombre + (v == 1 ? " " : "es ");
}

std::string CL001_NUMEROS::numtxt_letras(std::string numero, int corto) {
  Decimal d;
  if (!leer_decimal(numero, &d) || numero.find('.') != std::string::npos) {
    return std::string();
  }
  std::string palabras = en_letras(d.entero, corto);
  return (d.negativo && !d.entero.empty()) ? "menos " + palabras : palabras;
}

std::string CL001_NUMEROS::numtxt_letras(double numero, int corto) {
  std::string texto = decimal_mas_corto(numero);
  if (texto.empty()) return texto;
  return numtxt_letras(texto.substr(0, texto.find('.')), corto);
}

std::string CL001_NUMEROS::numtxt_importe(std::string importe, int mayusculas,
                                          std::string moneda,
                                          std::string monedas,
                                          std::string sufijo) {
  Decimal d;
  if (!leer_decimal(importe, &d)) return std::string();
  const std::string& x = d.decimales;
  int centavos = (x.size() > 0 ? cifra(x[0]) * 10 : 0) +
                 (x.size() > 1 ? cifra(x[1]) : 0) +
                 (x.size() > 2 && x[2] >= '5' ? 1 : 0);
  if (centavos == 100) {
    centavos = 0;
    d.entero = mas_uno(d.entero);
    if (d.entero.size() > kCifrasMaximas) return std::string();
  }

  std::string texto;
  if (d.negativo && (!d.entero.empty() || centavos != 0)) texto = "menos ";
  texto += en_letras(d.entero, 1);
  const std::string& unidad = d.entero == "1" ? moneda : monedas;
  if (!unidad.empty()) {
    bool millones_exactos =
        d.entero.size() > 6 &&
        d.entero.compare(d.entero.size() - 6, 6, "000000") == 0;
    texto += millones_exactos ? " de " : " ";
    texto += unidad;
  }
  texto += " ";
  texto.push_back(static_cast<char>('0' + centavos / 10));
  texto.push_back(static_cast<char>('0' + centavos % 10));
  texto += "/100";
  if (!sufijo.empty()) texto += " " + sufijo;
  return CL002_CADENAS::conver_ab(texto, mayusculas == 1 ? 1 : 0);
}

std::string CL001_NUMEROS::numtxt_importe(double importe, int mayusculas,
                                          std::string moneda,
                                          std::string monedas,
                                          std::string sufijo) {
  std::string texto = decimal_mas_corto(importe);
  if (texto.empty()) return texto;
  return numtxt_importe(texto, mayusculas, moneda, monedas, sufijo);
}
