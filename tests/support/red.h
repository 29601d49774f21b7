// A free TCP port on 127.0.0.1, as the kernel hands one out: bound once and
// released, so nothing listens on it. For a server the test starts, or for a
// port that a client must find closed. 0 when no port could be had.
//
//   const int puerto = puerto_libre();
#ifndef NOMINA_TESTS_SUPPORT_RED_H
#define NOMINA_TESTS_SUPPORT_RED_H

int puerto_libre();

#endif  // NOMINA_TESTS_SUPPORT_RED_H
