#include <cstdio>

#include "genera_xml.h"

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  if (genera_xml(argv[1], argv[2]) == 0) std::puts("Proceso concluido.");
  return 0;
}
