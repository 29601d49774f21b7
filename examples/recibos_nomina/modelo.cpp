#include "modelo.h"

#include "nomina/numbers/numeros.h"

namespace recibos {

Importe leer_importe(const std::string& texto) {
  Importe entero = 0, fraccion = 0;
  std::size_t i = 0;
  const bool negativo = !texto.empty() && texto[0] == '-';
  if (negativo) ++i;
  for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i)
    entero = entero * 10 + (texto[i] - '0');
  int decimales = 0;
  if (i < texto.size() && texto[i] == '.')
    for (++i; i < texto.size() && texto[i] >= '0' && texto[i] <= '9' &&
              decimales < 5;
         ++i, ++decimales)
      fraccion = fraccion * 10 + (texto[i] - '0');
  for (; decimales < 5; ++decimales) fraccion *= 10;
  const Importe v = entero * 100000 + fraccion;
  return negativo ? -v : v;
}

long long a_centavos(Importe valor) {
  return valor < 0 ? -((-valor + 500) / 1000) : (valor + 500) / 1000;
}

std::string con_miles(long long centavos) {
  const bool negativo = centavos < 0;
  const long long c = negativo ? -centavos : centavos;
  std::string enteros = CL001_NUMEROS::conver_str(c / 100);
  for (int p = static_cast<int>(enteros.size()) - 3; p > 0; p -= 3)
    enteros.insert(static_cast<std::size_t>(p), ",");
  return (negativo ? "-" : "") + enteros + "." +
         CL001_NUMEROS::conver_justificar(static_cast<int>(c % 100), 2, '0');
}

std::string decimal(long long centavos) {
  const bool negativo = centavos < 0;
  const long long c = negativo ? -centavos : centavos;
  return (negativo ? "-" : "") + CL001_NUMEROS::conver_str(c / 100) + "." +
         CL001_NUMEROS::conver_justificar(static_cast<int>(c % 100), 2, '0');
}

const char* texto_estado(Estado e) {
  switch (e) {
    case Estado::kPendiente:
      return "pendiente";
    case Estado::kImpreso:
      return "impreso";
    case Estado::kSinCorreo:
      return "sin correo";
    case Estado::kEnviado:
      return "enviado";
    case Estado::kEnviadoAntes:
      return "enviado antes";
    case Estado::kInciertoAntes:
      return "correo incierto antes";
    case Estado::kIncierto:
      return "correo incierto";
    case Estado::kNoImpreso:
      return "recibo no impreso";
    case Estado::kSinMovimientos:
      return "sin movimientos";
    case Estado::kNoEnviado:
      return "correo no enviado";
  }
  return "";
}

bool es_falla(Estado e) {
  return e == Estado::kNoImpreso || e == Estado::kSinMovimientos ||
         e == Estado::kNoEnviado;
}

}  // namespace recibos
