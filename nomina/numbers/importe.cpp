#include "nomina/numbers/importe.h"

// Not written yet: every operation refuses or gives zero.

int CL008_IMPORTE::leer(const std::string&, CL008_IMPORTE*) { return 0; }

int CL008_IMPORTE::sumar(const CL008_IMPORTE&) { return 0; }

int CL008_IMPORTE::restar(const CL008_IMPORTE&) { return 0; }

CL008_IMPORTE CL008_IMPORTE::a_centavos() const { return CL008_IMPORTE(); }

std::string CL008_IMPORTE::texto() const { return std::string(); }

std::string CL008_IMPORTE::con_separadores() const { return std::string(); }

std::string CL008_IMPORTE::en_letras(int) const { return std::string(); }
