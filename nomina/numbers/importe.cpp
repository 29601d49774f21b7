#include "nomina/numbers/importe.h"

#include "nomina/numbers/numeros.h"

namespace {

constexpr int kDecimales = 5;
constexpr std::int64_t kUnidad = 100000;  // hundred-thousandths in one
constexpr std::int64_t kCentavo = 1000;   // hundred-thousandths in a cent

bool es_digito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int CL008_IMPORTE::leer(const std::string& texto, CL008_IMPORTE* destino) {
  if (destino == nullptr) return 0;
  std::size_t i = 0;
  const bool negativo = i < texto.size() && texto[i] == '-';
  if (negativo) ++i;
  // The integer digits: leading zeros cost nothing, and once they pass
  // 10^13 the value is out of range whatever follows.
  const std::size_t inicio = i;
  std::int64_t valor = 0;
  for (; i < texto.size() && es_digito(texto[i]); ++i) {
    valor = valor * 10 + (texto[i] - '0');
    if (valor > kMaximo / kUnidad) return 0;
  }
  if (i == inicio) return 0;
  valor *= kUnidad;
  if (i < texto.size()) {
    if (texto[i] != '.') return 0;
    const std::size_t decimales = ++i;
    std::int64_t peso = kUnidad / 10;
    for (; i < texto.size() && es_digito(texto[i]); ++i) {
      const int d = texto[i] - '0';
      if (i - decimales < kDecimales) {
        valor += d * peso;
        peso /= 10;
      } else if (d != 0) {
        return 0;  // a sixth decimal that is not zero cannot be held exactly
      }
    }
    if (i == decimales || i != texto.size()) return 0;
  }
  if (valor > kMaximo) return 0;
  destino->cienmilesimos_ = negativo ? -valor : valor;
  return 1;
}

int CL008_IMPORTE::sumar(const CL008_IMPORTE& otro) {
  // Both within +/-10^18, so the sum fits in 64 bits before it is checked.
  const std::int64_t suma = cienmilesimos_ + otro.cienmilesimos_;
  if (suma > kMaximo || suma < -kMaximo) return 0;
  cienmilesimos_ = suma;
  return 1;
}

int CL008_IMPORTE::restar(const CL008_IMPORTE& otro) {
  const std::int64_t diferencia = cienmilesimos_ - otro.cienmilesimos_;
  if (diferencia > kMaximo || diferencia < -kMaximo) return 0;
  cienmilesimos_ = diferencia;
  return 1;
}

CL008_IMPORTE CL008_IMPORTE::a_centavos() const {
  // Half away from zero on the magnitude; kMaximo is a whole number of
  // cents, so the result never leaves the range.
  const bool negativo = cienmilesimos_ < 0;
  const std::int64_t magnitud = negativo ? -cienmilesimos_ : cienmilesimos_;
  const std::int64_t redondo = (magnitud + kCentavo / 2) / kCentavo * kCentavo;
  CL008_IMPORTE r;
  r.cienmilesimos_ = negativo ? -redondo : redondo;
  return r;
}

std::string CL008_IMPORTE::texto() const {
  const bool negativo = cienmilesimos_ < 0;
  const std::int64_t magnitud = negativo ? -cienmilesimos_ : cienmilesimos_;
  std::string decimales = std::to_string(magnitud % kUnidad);
  decimales.insert(0, kDecimales - decimales.size(), '0');
  while (decimales.size() > 2 && decimales.back() == '0') decimales.pop_back();
  return (negativo ? "-" : "") + std::to_string(magnitud / kUnidad) + "." +
         decimales;
}

std::string CL008_IMPORTE::con_separadores() const {
  std::string t = texto();
  const std::size_t inicio = t[0] == '-' ? 1 : 0;
  for (std::size_t p = t.find('.'); p > inicio + 3; p -= 3)
    t.insert(p - 3, ",");
  return t;
}

std::string CL008_IMPORTE::en_letras(int mayusculas) const {
  return CL001_NUMEROS::numtxt_importe(a_centavos().texto(), mayusculas);
}
