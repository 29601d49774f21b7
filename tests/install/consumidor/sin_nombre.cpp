// A program that enters the process context without naming itself: it links,
// and entrar refuses it, naming what is missing.
#include <nomina/nomina.h>

int main(int argc, char** argv) { return entrar(argc, argv) == 0 ? 0 : 1; }
