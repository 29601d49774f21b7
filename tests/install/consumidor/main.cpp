// Uses the installed library through its umbrella header only.
#include <nomina.h>

#include <cstdio>

int main() {
  std::string campo = CL002_CADENAS::token_c("01| A |B|", '|', 2);
  std::string numero = CL002_CADENAS::justificar("123", 8, '0');
  std::printf("%s %s\n", campo.c_str(), numero.c_str());
  return campo == "A" && numero == "00000123" ? 0 : 1;
}
