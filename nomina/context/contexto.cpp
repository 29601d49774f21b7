#include "nomina/context/contexto.h"

est_entorno entorno;
est_parametros parametros;
est_sgbd sgbd;
est_bd bd;
est_proceso proceso;
est_permisos permisos;

// idp belongs to the program (NOMINA_PROGRAMA). It is a constant, set before
// any code runs, so idprog can copy it here whatever the order in which the
// program's and the library's globals are constructed.
std::string idprog = idp;
int t_apl = 2;
