// The library's version. The project's CMakeLists.txt reads its version from
// this file, so the library, its packages and every program's --version
// agree.
//
//   #if NOMINA_VERSION_MAJOR > 0 || NOMINA_VERSION_MINOR >= 3
//   std::puts(NOMINA_VERSION);   // "0.3.0"
//   #endif
#ifndef NOMINA_VERSION_H
#define NOMINA_VERSION_H

#define NOMINA_VERSION_MAJOR 0
#define NOMINA_VERSION_MINOR 3
#define NOMINA_VERSION_PATCH 0
// "MAJOR.MINOR.PATCH"
#define NOMINA_VERSION "0.3.0"

#endif  // NOMINA_VERSION_H
