#include "nomina/logs/archivo_mensajes.h"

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

  const int existia = archivo_existe(ruta);
  std::FILE* f = std::fopen(ruta.c_str(), "a+");
  if (f == nullptr) {
    mensajes(kErrorAbrir + ruta);
    return 1;
  }
  std::string texto;
  if (existia == 0) texto = encabezado + "\n\n";
  // The sum in a wider type: two large counters must not overflow.
  if (static_cast<long long>(total) + actual != 0)
    texto += CL001_NUMEROS::conver_justificar(actual, 9, '0') + " de " +
             CL001_NUMEROS::conver_justificar(total, 9, '0') + " :::: ";
  texto += linea + "\n";
  // A line that did not reach the file is a failure, not a success.
  const bool escrito =
      std::fwrite(texto.data(), 1, texto.size(), f) == texto.size();
  if (std::fclose(f) != 0 || !escrito) {
    mensajes(kErrorAbrir + ruta);
    return 1;
  }
  return 0;
}
