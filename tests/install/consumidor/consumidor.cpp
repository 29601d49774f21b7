// A program of the suite built on the installed library: the umbrella
// header in both its forms, next to a header of the program's own whose
// name is also a folder of the library's.
#include <nomina.h>
#include <nomina/nomina.h>

#include <cstdio>

#include "text/cadenas.h"

// A program of the suite names itself.
NOMINA_PROGRAMA("consumidor");

// The umbrella header brings none of the client libraries' macros.
#if defined(NAME_LEN) || defined(MYSQL_ERRMSG_SIZE) || defined(HPDF_OK) || \
    defined(HPDF_TRUE) || defined(CLIENT_MULTI_STATEMENTS)
#error "the umbrella header defines a macro of a client library"
#endif
constexpr int NAME_LEN = 40;

int main() {
  std::string campo = CL002_CADENAS::token_c("01| A |B|", '|', 2);
  std::string numero = CL002_CADENAS::justificar("123", 8, '0');
  std::printf("%s %s %s %d\n", campo.c_str(), numero.c_str(), NOMINA_VERSION,
              consumidor::propio());
  return campo == "A" && numero == "00000123" && NAME_LEN == 40 &&
                 consumidor::propio() == 7
             ? 0
             : 1;
}
