#include "nomina/logs/archivo_mensajes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "nomina/context/mensajes.h"
#include "nomina/database/bd_mysql.h"
#include "nomina/files/directorios.h"
#include "nomina/numbers/numeros.h"
#include "nomina/program/servicio.h"
#include "nomina/text/cadenas.h"

namespace {

const char kErrorConsulta[] =
    "300: ERROR -> archivo_mensajes() :: Obtiene directorio temporal :: ";
const char kErrorSinEmpresa[] =
    "300: ERROR -> No se encuentra referencia de empresa ( tabla vacia ).";
const char kErrorAbrir[] =
    "200: ERROR -> No fue posible crear o abrir archivo de mensajes ( monitor "
    "de procesos ) en la ubicacion determinada, verifique ruta y permisos de "
    "escritura del directorio destino: ";
const char kErrorAjeno[] =
    "200: ERROR -> El archivo de mensajes ( monitor de procesos ) ya existe y "
    "no es un archivo propio de este proceso, no se escribe en el: ";
const char kErrorEliminar[] =
    "200: ERROR -> No es posible eliminar archivo temporal de mensajes ( "
    "monitor de  procesos ): ";
const char kErrorEliminarFin[] =
    ", verifique configuracion y permisos de lectura y escritura.";

// The company's temporary directory into *directorio; 1 after a message.
int directorio_temporal(std::string* directorio) {
  CL005_BD_MYSQL sesion;
  if (!abrir_sesion(sesion, 300, "archivo_mensajes()")) return 1;
  int resultado = 0;
  const Ajustes leidos = leer_ajustes_empresa(sesion);
  if (leidos == Ajustes::kFallaConsulta) {
    mensajes(kErrorConsulta + sesion.mensaje);
    resultado = 1;
  } else if (leidos == Ajustes::kSinFilas) {
    mensajes(kErrorSinEmpresa);
    resultado = 1;
  } else {
    *directorio = CL002_CADENAS::quitar_espacios(
        sesion.valor_campo("TEMPORALES_DIR", 1), 0);
  }
  sesion.desconectar_sgbd();
  return resultado;
}

// What opening the file for appending gave.
enum class Apertura { kNuevo, kExistente, kAjeno, kFalla };

// Opens `ruta` for appending without ever following a final link, and
// without waiting on a pipe: created anew when missing (then the header goes
// first), otherwise used only when it is a regular file of the process's
// effective user. Anything else under the name (a link, a pipe, a device, a
// file of another user, planted in a directory others write in) is kAjeno.
Apertura abrir_para_agregar(const std::string& ruta, int* fd) {
  const int modo = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
  // A file removed between the two opens is created again; a name that
  // keeps changing is given up.
  for (int intento = 0; intento < 8; ++intento) {
    *fd = open(ruta.c_str(), modo | O_CREAT | O_EXCL, 0666);
    if (*fd >= 0) return Apertura::kNuevo;
    if (errno != EEXIST) return Apertura::kFalla;
    *fd = open(ruta.c_str(), modo | O_NONBLOCK);
    if (*fd < 0 && errno == ENOENT) continue;
    struct stat st {};
    const bool propio =
        *fd >= 0 ? fstat(*fd, &st) == 0 : lstat(ruta.c_str(), &st) == 0;
    if (propio && (!S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
      if (*fd >= 0) close(*fd);
      return Apertura::kAjeno;
    }
    return *fd >= 0 ? Apertura::kExistente : Apertura::kFalla;
  }
  return Apertura::kFalla;
}

// Writes all of `texto` to `fd`; false when some of it did not get there.
bool escribir_todo(int fd, const std::string& texto) {
  std::size_t hecho = 0;
  while (hecho < texto.size()) {
    const ssize_t n = write(fd, texto.data() + hecho, texto.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    hecho += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int archivo_mensajes(int escribir, int con_temporales, std::string archivo,
                     std::string encabezado, int total, int actual,
                     std::string linea) {
  std::string ruta = archivo;
  if (con_temporales != 0) {
    std::string directorio;
    if (directorio_temporal(&directorio) != 0) return 1;
    ruta = directorio + archivo;
  }

  if (escribir == 0) {
    if (archivo_existe(ruta) == 0) return 0;
    if (std::remove(ruta.c_str()) == 0) return 0;
    mensajes(kErrorEliminar + ruta + kErrorEliminarFin);
    return 1;
  }

  int fd = -1;
  const Apertura apertura = abrir_para_agregar(ruta, &fd);
  if (apertura == Apertura::kAjeno) {
    mensajes(kErrorAjeno + ruta);
    return 1;
  }
  if (apertura == Apertura::kFalla) {
    mensajes(kErrorAbrir + ruta);
    return 1;
  }
  std::string texto;
  if (apertura == Apertura::kNuevo) texto = encabezado + "\n\n";
  // The sum in a wider type: two large counters must not overflow.
  if (static_cast<long long>(total) + actual != 0)
    texto += CL001_NUMEROS::conver_justificar(actual, 9, '0') + " de " +
             CL001_NUMEROS::conver_justificar(total, 9, '0') + " :::: ";
  texto += linea + "\n";
  // A line that did not reach the file is a failure, not a success.
  const bool escrito = escribir_todo(fd, texto);
  if (close(fd) != 0 || !escrito) {
    mensajes(kErrorAbrir + ruta);
    return 1;
  }
  return 0;
}
