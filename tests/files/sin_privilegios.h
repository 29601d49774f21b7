// For tests of "cannot read / cannot remove" cases: root ignores file
// permissions, so code that must meet them runs in a child (en_hijo) that
// first drops to the unprivileged user 65534 when it runs as root.
#ifndef NOMINA_TESTS_FILES_SIN_PRIVILEGIOS_H
#define NOMINA_TESTS_FILES_SIN_PRIVILEGIOS_H

#include <grp.h>
#include <unistd.h>

// True when the process now runs without root's privileges.
inline bool sin_privilegios() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

#endif  // NOMINA_TESTS_FILES_SIN_PRIVILEGIOS_H
