/*
 * Creates a temporary system account, runs commands under its user and group ids, and deletes it
 * when the object goes. nombre_ carries the state: when it is empty there is no account, motivo_
 * holds the reason, and the destructor does nothing.
 */
#include "support/otro_usuario.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// useradd and userdel lock the user database; tests running side by side
// may hold it for a moment (status 10: cannot lock or update the file).
Hijo con_reintentos(const std::vector<std::string>& orden) {
  Hijo h;
  // Waits about five seconds in all; the last result is returned even if it is still status 10.
  for (int intento = 0; intento < 100; ++intento) {
    h = ejecutar(orden);
    if (h.estado != 10) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return h;
}

}  // namespace

OtroUsuario::OtroUsuario() {
  if (geteuid() != 0) {
    motivo_ = "needs root to create a second local user (useradd)";
    return;
  }
  static std::atomic<int> contador{0};
  // The process id separates test processes and the counter separates objects within one, as in
  // nt_4321_0 and nt_4321_1.
  nombre_ = "nt_" + std::to_string(getpid()) + "_" +
            std::to_string(contador.fetch_add(1));
  const Hijo h = con_reintentos(
      {"useradd", "--system", "--user-group", "--no-create-home", "--home-dir",
       "/nonexistent", "--shell", "/usr/sbin/nologin", nombre_});
  const passwd* pw = h.estado == 0 ? getpwnam(nombre_.c_str()) : nullptr;
  if (pw == nullptr) {
    motivo_ = "useradd " + nombre_ + " failed: " + h.errores;
    nombre_.clear();
    return;
  }
  uid_ = pw->pw_uid;
  gid_ = pw->pw_gid;
}

OtroUsuario::~OtroUsuario() {
  if (!nombre_.empty()) con_reintentos({"userdel", nombre_});
}

Hijo OtroUsuario::ejecutar(const std::vector<std::string>& orden) const {
  // Clearing the groups drops root's supplementary ones, and "--" stops setpriv from reading
  // options in `orden` as its own.
  std::vector<std::string> todo = {"setpriv", "--reuid=" + std::to_string(uid_),
                                   "--regid=" + std::to_string(gid_),
                                   "--clear-groups", "--"};
  todo.insert(todo.end(), orden.begin(), orden.end());
  // The leading :: selects the free function; without it the member would call itself.
  return ::ejecutar(todo);
}

bool directorio_compartido(const std::string& ruta) {
  // The parent must be open for other users to pass through. The second chmod is needed because
  // mkdir's mode is reduced by the umask; the sticky bit in 01777 stops ordinary users from
  // deleting each other's files.
  const std::string padre = ruta.substr(0, ruta.rfind('/'));
  return chmod(padre.c_str(), 0755) == 0 && mkdir(ruta.c_str(), 0700) == 0 &&
         chmod(ruta.c_str(), 01777) == 0;
}
