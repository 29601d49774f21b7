// A program that only writes an amount in words: it names no identity and
// uses no process context, and links against the static and the shared
// library alike.
#include <nomina/nomina.h>

#include <cstdio>

int main() {
  const std::string letras = CL001_NUMEROS::numtxt_importe("1234.50", 1);
  std::printf("%s\n", letras.c_str());
  return letras.find("MIL DOSCIENTOS") != std::string::npos ? 0 : 1;
}
