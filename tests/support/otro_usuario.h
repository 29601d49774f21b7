// A real second local user, for tests of what another user of the machine
// can do to a directory both of them write in: made with useradd for the
// life of the object and removed with userdel afterwards. Only root can make
// one; elsewhere the object says why not, and the test skips.
//
//   OtroUsuario otro;
//   if (!otro.creado()) GTEST_SKIP() << otro.motivo();
//   EXPECT_EQ(otro.ejecutar({"ln", "-s", victima, compartido + "/x"}).estado,
//             0);
#ifndef NOMINA_TESTS_SUPPORT_OTRO_USUARIO_H
#define NOMINA_TESTS_SUPPORT_OTRO_USUARIO_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/hijo.h"

class OtroUsuario {
 public:
  OtroUsuario();
  ~OtroUsuario();
  OtroUsuario(const OtroUsuario&) = delete;
  OtroUsuario& operator=(const OtroUsuario&) = delete;

  bool creado() const { return uid_ != 0; }
  // Why the user could not be made (not root, useradd failed).
  const std::string& motivo() const { return motivo_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

  // Runs the program as this user, without root's groups (setpriv).
  Hijo ejecutar(const std::vector<std::string>& orden) const;

 private:
  std::string nombre_;
  std::string motivo_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// A directory that every user may write in and only an entry's owner may
// remove from, as a shared temporary directory is (mode 1777), made at
// `ruta`; its parent is made searchable by all. False when it cannot be.
bool directorio_compartido(const std::string& ruta);

#endif  // NOMINA_TESTS_SUPPORT_OTRO_USUARIO_H
