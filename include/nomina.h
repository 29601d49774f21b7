// The older way to include the whole library, kept working: the same as
// #include <nomina/nomina.h>.
#ifndef NOMINA_REENVIO_H
#define NOMINA_REENVIO_H
#include <nomina/nomina.h>
#endif  // NOMINA_REENVIO_H
