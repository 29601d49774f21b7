// Feeds arbitrary bytes and arguments to the text operations, the character
// conversion and the numbers in words, and checks what must always hold of
// their results. Any crash, sanitizer report or broken property stops it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "nomina/numbers/numeros.h"
#include "nomina/text/cadenas.h"
#include "nomina/text/caracteres.h"

namespace {

using C = CL002_CADENAS;

// Aborts directly instead of using assert, so the checks still run when NDEBUG is defined.
void exigir(bool condicion) {
  if (!condicion) std::abort();
}

bool contiene(const std::string& texto, const std::string& buscado) {
  return texto.find(buscado) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  // The order of these reads decides how an input is split, so changing it gives saved inputs
  // another meaning. The text takes whatever is left and must come last.
  FuzzedDataProvider p(datos, largo);
  int a = p.ConsumeIntegral<int>();
  // Reaches past both ends of the 1 to 999 widths checked below, and gives zero and negative
  // lengths and positions.
  int b = p.ConsumeIntegralInRange<int>(-3, 1200);
  char caracter = p.ConsumeIntegral<char>();
  std::string corto = p.ConsumeRandomLengthString(16);
  std::string texto = p.ConsumeRemainingBytesAsString();

  // The array is the caller's to free, with delete[].
  std::unique_ptr<char[]> arreglo(C::string_char(texto));
  (void)C::conver_num(texto);
  // A negative length counts as 0; cast directly to size_t it would become huge and the check
  // would prove nothing.
  exigir(C::subcadena(texto, a, b).size() <=
         static_cast<size_t>(b < 0 ? 0 : b));
  for (int modo = -1; modo <= 3; ++modo) (void)C::quitar_espacios(texto, modo);
  (void)C::alfanum(texto);
  std::string justificado = C::justificar(texto, b, caracter);
  if (b >= 1 && b <= 999) exigir(justificado.size() == static_cast<size_t>(b));
  (void)C::buscar_secuencia(corto, texto, a);
  (void)C::buscar_secuencia(corto, texto, 9999);
  std::vector<std::string> campos = C::campos_c(texto, caracter);
  // token_c counts from 1 and must agree with campos_c: position 2 is campos[1], and a position
  // outside the list gives an empty string.
  exigir(
      C::token_c(texto, caracter, b) ==
      (b >= 1 && static_cast<size_t>(b) <= campos.size() ? campos[b - 1] : ""));
  (void)C::token(texto, corto, b);
  (void)C::reemplazar(texto, corto, texto.substr(0, 8));
  (void)C::conver_ab(texto, a);

  std::string corregido = correccion_char(texto);
  for (int modo = 0; modo <= 4; ++modo) {
    std::string r = C::conver_char(texto, modo);
    // Mode 2 may not introduce this marker; a text that already holds it is exempt.
    if (modo == 2 && !contiene(texto, "::ERRCOD")) {
      exigir(!contiene(r, "::ERRCOD"));
    }
    if (modo == 1 || modo == 3) exigir(r.size() <= texto.size());
  }

  (void)CL001_NUMEROS::numtxt_letras(corto, a);
  (void)CL001_NUMEROS::numtxt_importe(corto, a);
  std::string palabras = CL001_NUMEROS::numtxt_letras(texto.substr(0, 110));
  // Empty is tested first because back() on an empty string is undefined.
  exigir(palabras.empty() || palabras.back() != ' ');
  return 0;
}
