// A time limit in seconds taken from the environment, for the sessions and
// the mail agent that let an installation lengthen their waits. Not
// installed.
//
//   setenv("NOMINA_CORREO_SEGUNDOS", "300", 1);
//   nomina::detail::segundos_del_entorno("NOMINA_CORREO_SEGUNDOS", 120) == 300
#ifndef NOMINA_NUMBERS_INTERNAL_SEGUNDOS_H
#define NOMINA_NUMBERS_INTERNAL_SEGUNDOS_H

namespace nomina::detail {

// The whole number from 1 to 86400 (one day) that the environment variable
// `variable` holds, digits only and no leading zero; `predeterminados` when
// it is unset or holds anything else. Read at each call.
unsigned int segundos_del_entorno(const char* variable,
                                  unsigned int predeterminados);

}  // namespace nomina::detail

#endif  // NOMINA_NUMBERS_INTERNAL_SEGUNDOS_H
