#include "nomina/context/contexto.h"

est_entorno entorno;
est_parametros parametros;
est_sgbd sgbd;
est_bd bd;
est_proceso proceso;
est_permisos permisos;

// idp belongs to the program (NOMINA_PROGRAMA), and only to a program that
// names itself: the library refers to it weakly, so that a program which
// never uses the process context links against the shared libnomina.so as
// it does against libnomina.a, without naming anything. In a program that
// names nothing idp's address is null and idprog stays empty; entrar refuses
// such a program. idp is a constant, set before any code runs, so idprog can
// copy it here whatever the order in which the program's and the library's
// globals are constructed.
#pragma weak idp
std::string idprog = idp != nullptr ? idp : "";
int t_apl = 2;
