// Feeds arbitrary query strings and command lines to the part of entrar
// that runs before any database session (nomina::detail::leer_entrada) and
// checks what must hold of the records it fills; and the same texts to
// html_texto, through which mensajes writes in the CGI form. Any crash,
// sanitizer report or broken property stops it.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nomina/context/contexto.h"
#include "nomina/context/html.h"
#include "nomina/program/entrada.h"
#include "nomina/program/internal/entrada.h"
#include "nomina/text/cadenas.h"

NOMINA_PROGRAMA("entrada_fuzz");

namespace {

void exigir(bool condicion) {
  if (!condicion) std::abort();
}

std::size_t veces(const std::string& texto, char c) {
  return static_cast<std::size_t>(std::count(texto.begin(), texto.end(), c));
}

// No & < > " ' is left as it was: every '&' begins one of the five entities.
void revisar_html(const std::string& texto) {
  static const char* const kEntidades[] = {"&amp;", "&lt;", "&gt;", "&quot;",
                                           "&#39;"};
  const std::string html = html_texto(texto);
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    exigir(c != '<' && c != '>' && c != '"' && c != '\'');
    if (c != '&') continue;
    bool entidad = false;
    for (const char* e : kEntidades)
      entidad = entidad || html.compare(i, std::strlen(e), e) == 0;
    exigir(entidad);
  }
}

// What a previous run left in the records; entrar starts from them empty.
void vaciar_registros() {
  entorno = est_entorno();
  parametros = est_parametros();
  sgbd = est_sgbd();
  bd = est_bd();
  proceso = est_proceso();
  permisos = est_permisos();
  t_apl = 2;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The refusals are message lines on standard output; nobody reads them.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  // The installation's list of servers names one, "srv" on port 3306, so
  // that inputs get past that check in both forms.
  static char ruta[] = "/tmp/entrada_fuzz_servidores_XXXXXX";
  const int fd = mkstemp(ruta);
  if (fd < 0 || write(fd, "srv\n", 4) != 4 || close(fd) != 0) std::abort();
  setenv("NOMINA_SERVIDORES", ruta, 1);
  std::atexit([] { unlink(ruta); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
  FuzzedDataProvider p(datos, largo);
  const bool cgi = p.ConsumeBool();
  std::vector<std::string> argumentos = {"programa"};
  std::string consulta;
  if (cgi) {
    argumentos.push_back("x");
    // The environment holds no NUL byte: the value ends at the first one.
    consulta = p.ConsumeRemainingBytesAsString();
    consulta.resize(std::strlen(consulta.c_str()));
    setenv("QUERY_STRING", consulta.c_str(), 1);
  } else {
    // One argument alone is the CGI form too, without a query string.
    unsetenv("QUERY_STRING");
    const int n = p.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < n; ++i)
      argumentos.push_back(p.ConsumeRandomLengthString(512));
    for (const std::string& a : argumentos) consulta += a;
  }
  std::vector<char*> argv;
  for (std::string& a : argumentos) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  vaciar_registros();
  bool validar = true;
  const int argc = static_cast<int>(argumentos.size());
  const int r = nomina::detail::leer_entrada(argc, argv.data(), &validar);
  exigir(r == 0 || r == 1);
  if (r == 1) exigir(!validar);
  if (argc == 2) {
    exigir(t_apl == 2);
    exigir(entorno.consulta.size() <= (cgi ? consulta.size() : 0));
    exigir(parametros.cadena_conexion.find('&') == std::string::npos);
    exigir(parametros.cadena_proceso.find('&') == std::string::npos);
  } else if (argc > 2) {
    exigir(t_apl == 1);
  }
  if (r == 0) {
    exigir(veces(parametros.cadena_conexion, '|') >= 11);
    exigir(veces(parametros.cadena_proceso, '|') >= 2);
    exigir(sgbd.puerto != 0);
    // Only the listed server gets through.
    exigir(sgbd.puerto == 3306 &&
           CL002_CADENAS::conver_ab(sgbd.servidor, 0) == "srv");
    exigir(sgbd.servidor ==
           CL002_CADENAS::token_c(parametros.cadena_conexion, '|', 1));
    exigir(bd.historica ==
           CL002_CADENAS::token_c(parametros.cadena_conexion, '|', 8));
    const int numero = proceso.numero;
    exigir(validar == !(numero >= 1 && numero <= 99));
    if (validar) {
      exigir(!sgbd.usuario.empty());
      if (numero >= 100 && numero <= 199) exigir(!sgbd.password.empty());
    }
    // Nothing of the privileges is read before the database is.
    exigir(permisos.insertar == 0 && permisos.tipos_nom.empty());
  }
  revisar_html(consulta);
  return 0;
}
