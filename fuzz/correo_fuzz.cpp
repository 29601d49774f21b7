// Fills a mail template with arbitrary values and checks, through a
// recording ejecutar_supervisado (nothing is ever run), that the command line
// gives each value to the agent as exactly one argument: split as the POSIX
// shell splits the forms comillas_shell writes, it has the template's words
// and nothing more, each value's word holds the value as the agent must
// receive it, and no expansion is left outside quotes. A value with a NUL
// byte must leave the line cut inside a quote. Any crash, sanitizer report
// or broken property stops it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nomina/context/contexto.h"
#include "nomina/files/ejecutar.h"
#include "nomina/files/internal/ejecutar.h"
#include "nomina/mail/comillas.h"
#include "nomina/mail/correo.h"

NOMINA_PROGRAMA("correo_fuzz");

namespace {

void exigir(bool condicion) {
  if (!condicion) std::abort();
}

// Every placeholder once, each as an argument of its own, and the list form
// of the attachments.
const char kPlantilla[] =
    "agente -s $servidor -p $puerto -u $usuario -w $password -f $remitente "
    "-t $destinatario -j $asunto -b $cuerpo -attach $archivo1,$archivo2";
constexpr std::size_t kPalabrasSinAdjuntos = 17;

std::vector<std::string> llamada;
int llamadas = 0;

est_ejecucion_resultado registrar(const est_ejecucion& orden) {
  llamada = orden.argumentos;
  ++llamadas;
  est_ejecucion_resultado r;
  r.iniciado = true;
  r.estado = 0;
  return r;
}

// The words of a command line as the POSIX shell reads them, for the forms
// this library writes: '...', "..." with a backslash before \ " $ ` or a
// newline, a backslash outside quotes, and plain template text. False when a
// quote is left open; aborts on anything the shell would expand or treat
// as an operator outside quotes, or on an unescaped $ or ` inside "...".
bool palabras(const std::string& linea, std::vector<std::string>* salida) {
  std::string palabra;
  bool en_palabra = false;
  std::size_t i = 0;
  while (i < linea.size()) {
    const char c = linea[i];
    if (c == ' ') {
      if (en_palabra) salida->push_back(palabra);
      palabra.clear();
      en_palabra = false;
      ++i;
      continue;
    }
    en_palabra = true;
    if (c == '\'') {
      const std::size_t fin = linea.find('\'', i + 1);
      if (fin == std::string::npos) return false;
      palabra.append(linea, i + 1, fin - i - 1);
      i = fin + 1;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= linea.size()) return false;
        const char d = linea[i];
        if (d == '"') break;
        exigir(d != '$' && d != '`');
        if (d == '\\' && i + 1 < linea.size() &&
            std::strchr("\\\"$`\n", linea[i + 1]) != nullptr) {
          if (linea[i + 1] != '\n') palabra += linea[i + 1];
          ++i;
        } else {
          palabra += d;
        }
      }
      ++i;
    } else if (c == '\\') {
      exigir(i + 1 < linea.size());
      palabra += linea[i + 1];
      i += 2;
    } else {
      exigir(std::strchr(";&|<>()$`*?[]#~=%{}!\t\n", c) == nullptr);
      palabra += c;
      ++i;
    }
  }
  if (en_palabra) salida->push_back(palabra);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  nomina::detail::sustituir_ejecutar_supervisado(registrar);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  FuzzedDataProvider p(datos, largo);
  // Half the runs keep placeholders out of the values, so that each value's
  // word can be compared with the value itself.
  const bool sin_marcas = p.ConsumeBool();
  std::string v[10];
  for (std::string& valor : v) {
    valor = p.ConsumeRandomLengthString(64);
    if (sin_marcas) {
      std::string limpio;
      for (char c : valor)
        if (c != '$') limpio += c;
      valor = limpio;
    }
  }
  llamadas = 0;
  llamada.clear();
  const int r = correo(0, kPlantilla, v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                       v[7], v[8], v[9]);
  bool falta = false;
  for (int i = 0; i < 6; ++i) falta = falta || v[i].empty();
  if (falta) {
    exigir(r == 1004 && llamadas == 0);
    return 0;
  }
  exigir(r == 0 && llamadas == 1);
  exigir(llamada.size() == 3 && llamada[0] == "/bin/sh" && llamada[1] == "-c");
  const std::string& comando = llamada[2];
  std::vector<std::string> lista;
  const std::size_t nul = comando.find('\0');
  if (nul != std::string::npos) {
    // The interpreter sees the line up to the NUL: cut inside a quote, it
    // refuses the line.
    exigir(!palabras(comando.substr(0, nul), &lista));
    return 0;
  }
  exigir(palabras(comando, &lista));
  // A second attachment alone is sent as the only one.
  const std::string a1 = v[8].empty() ? v[9] : v[8];
  const std::string a2 = v[8].empty() ? std::string() : v[9];
  exigir(lista.size() == kPalabrasSinAdjuntos + (a1.empty() ? 0 : 2));
  if (!sin_marcas) return 0;
  exigir(lista[0] == "agente");
  for (int i = 0; i < 8; ++i)
    exigir(lista[2 + 2 * static_cast<std::size_t>(i)] == lectura_shell(v[i]));
  if (!a1.empty()) {
    exigir(lista[17] == "-attach");
    exigir(lista[18] ==
           lectura_shell(a1) + (a2.empty() ? "" : "," + lectura_shell(a2)));
  }
  return 0;
}
