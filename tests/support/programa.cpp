// The tests exercise the library as the converter's program carries it, so
// they run under its identifier.
#include "nomina/context/contexto.h"

NOMINA_PROGRAMA("tarelk_07");
