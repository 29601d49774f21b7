/*
 * Maps database names by text replacement; only the pattern in bd_legado includes the underscore.
 */
#include "nomina/context/bases.h"

#include "nomina/text/cadenas.h"

std::string bd_ajustes(const std::string& base) {
  return CL002_CADENAS::reemplazar(base, "qelvar", "zd");
}

std::string bd_legado(const std::string& base) {
  return CL002_CADENAS::reemplazar(base, "zd_", "qelvar_");
}
