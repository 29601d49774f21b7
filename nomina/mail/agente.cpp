#include "nomina/mail/internal/agente.h"

#include <langinfo.h>
#include <locale.h>
#include <mysql.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "nomina/context/mensajes.h"
#include "nomina/database/bd_mysql.h"
#include "nomina/files/ejecutar.h"
#include "nomina/mail/comillas.h"
#include "nomina/program/servicio.h"
#include "nomina/text/cadenas.h"

namespace {

const char kErrorConsulta[] =
    "400: ERROR -> correo() :: Busca referencia empresa :: ";
const char kSinAjustes[] =
    "No es posible leer los ajustes de la empresa   >>   Mensaje del SGBD: ";

// One step of filling the template: every `marca` becomes `valor`. A step
// with `es_valor` puts a caller's or a setting's value, which enters the
// command quoted; the others remove option texts of the template.
struct Paso {
  std::string marca;
  std::string valor;
  bool es_valor;
};

// The steps in the order in which the placeholders are filled.
std::vector<Paso> pasos(const std::string (&valores)[8],
                        const std::string& archivo1,
                        const std::string& archivo2) {
  static const char* const kMarcas[8] = {
      "$servidor",  "$puerto",       "$usuario", "$password",
      "$remitente", "$destinatario", "$asunto",  "$cuerpo"};
  std::vector<Paso> lista;
  for (int i = 0; i < 8; ++i) lista.push_back({kMarcas[i], valores[i], true});
  if (!archivo1.empty() && !archivo2.empty()) {
    lista.push_back({"$archivo1", archivo1, true});
    lista.push_back({"$archivo2", archivo2, true});
  } else if (!archivo1.empty()) {
    lista.push_back({"$archivo1", archivo1, true});
    lista.push_back({"-a $archivo2", "", false});
    lista.push_back({",$archivo2", "", false});
  } else {
    lista.push_back({"-a $archivo1 -a $archivo2", "", false});
    lista.push_back({"-attach $archivo1,$archivo2", "", false});
  }
  return lista;
}

// The command line. Each value's final text is what the later steps make of
// it (placeholders inside it filled, in order, with the values as the agent
// receives them: without the pair of double quotes a caller put around one);
// it is quoted once and put into the template in one left-to-right pass that
// never looks again at what it inserted, so no value can reach into
// another's quotes.
std::string llenar(const std::string& plantilla,
                   const std::vector<Paso>& lista) {
  std::vector<std::string> insertos(lista.size());
  for (std::size_t k = 0; k < lista.size(); ++k) {
    if (!lista[k].es_valor) continue;
    std::string texto = lista[k].valor;
    for (std::size_t j = k + 1; j < lista.size(); ++j)
      texto = CL002_CADENAS::reemplazar(texto, lista[j].marca,
                                        lectura_shell(lista[j].valor));
    insertos[k] = comillas_shell(texto);
  }
  std::string comando;
  std::size_t i = 0;
  while (i < plantilla.size()) {
    std::size_t k = 0;
    while (k < lista.size() &&
           plantilla.compare(i, lista[k].marca.size(), lista[k].marca) != 0)
      ++k;
    if (k < lista.size()) {
      comando += insertos[k];
      i += lista[k].marca.size();
    } else {
      comando += plantilla[i++];
    }
  }
  return comando;
}

// Whether `nombre` is a locale this machine has whose characters are UTF-8.
bool local_utf8(const char* nombre) {
  const locale_t l = newlocale(LC_CTYPE_MASK, nombre, static_cast<locale_t>(0));
  if (l == static_cast<locale_t>(0)) return false;
  const char* juego = nl_langinfo_l(CODESET, l);
  const bool utf8 = juego != nullptr && std::strcmp(juego, "UTF-8") == 0;
  freelocale(l);
  return utf8;
}

// The locale a program started with this environment takes for its
// characters: LC_ALL, else LC_CTYPE, else LANG, the first that is set and
// not empty; "C" when none is.
const char* local_del_entorno() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* valor = std::getenv(variable);
    if (valor != nullptr && *valor != '\0') return valor;
  }
  return "C";
}

}  // namespace

namespace nomina::detail {

int leer_ajustes_correo(est_correo_ajustes* ajustes,
                        std::string* administrador) {
  CL005_BD_MYSQL sesion;
  if (!abrir_sesion(sesion, 400, "correo()")) return 1001;
  const Ajustes leidos = leer_ajustes_empresa(sesion);
  if (leidos == Ajustes::kFallaConsulta) {
    // A statement the server refused goes to standard error only (a message
    // may reach a page); a refusal of the settings' own (several rows for
    // the company) is shown as it stands.
    if (mysql_errno(sesion.conexion) != 0) {
      mensajes(kErrorConsulta + std::string(kSinAjustes) +
               mysql_error(sesion.conexion));
      std::fprintf(stderr, "correo(): %s\n", sesion.mensaje.c_str());
    } else {
      mensajes(kErrorConsulta + sesion.mensaje);
    }
    sesion.desconectar_sgbd();
    return 1002;
  }
  if (leidos == Ajustes::kSinFilas) {
    sesion.desconectar_sgbd();
    return 1003;
  }
  ajustes->agente = sesion.valor_campo("CORREO_AGENTE", 1);
  ajustes->servidor = sesion.valor_campo("CORREO_SERVIDOR", 1);
  ajustes->puerto = sesion.valor_campo("CORREO_PUERTO", 1);
  ajustes->usuario = sesion.valor_campo("CORREO_USUARIO", 1);
  ajustes->password = sesion.valor_campo("CORREO_PASSWORD", 1);
  ajustes->remitente = sesion.valor_campo("CORREO_REMITENTE", 1);
  *administrador = sesion.valor_campo("CORREO", 1);
  sesion.desconectar_sgbd();
  return 0;
}

bool ajustes_incompletos(const est_correo_ajustes& a) {
  return a.agente.empty() || a.servidor.empty() || a.puerto.empty() ||
         a.usuario.empty() || a.password.empty() || a.remitente.empty();
}

std::string linea_agente(const est_correo_ajustes& a, const est_envio& e) {
  const std::string valores[8] = {a.servidor, a.puerto,    a.usuario,
                                  a.password, a.remitente, e.destinatario,
                                  e.asunto,   e.cuerpo};
  // A second attachment alone is sent as the only one.
  const bool solo_segundo = e.archivo1.empty();
  return llenar(a.agente, pasos(valores, solo_segundo ? e.archivo2 : e.archivo1,
                                solo_segundo ? std::string() : e.archivo2));
}

std::vector<std::string> entorno_agente(const std::string& password) {
  std::vector<std::string> entorno = {"NOMINA_CORREO_PASSWORD=" + password};
  if (!local_utf8(local_del_entorno())) {
    for (const char* candidato : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
      if (local_utf8(candidato)) {
        entorno.push_back(std::string("LC_ALL=") + candidato);
        break;
      }
  }
  return entorno;
}

// An agent killed at the time limit is reported failed: its whole process
// group was killed, so nothing of it sends afterwards, and a rerun sends the
// message again. A signal from elsewhere may have left an agent of the group
// running (or it may have sent before it died): its fate is unknown.
DestinoEnvio destino_de(int estado, bool vencido) {
  if (vencido) return DestinoEnvio::kFallido;
  if (estado > 128 && estado <= 128 + 64) return DestinoEnvio::kIncierto;
  return estado == 0 ? DestinoEnvio::kEnviado : DestinoEnvio::kFallido;
}

void ejecutar_agente(const std::string& linea,
                     const std::vector<std::string>& entorno,
                     unsigned int segundos, est_envio_resultado* resultado) {
  est_ejecucion orden;
  orden.argumentos = {"/bin/sh", "-c", linea};
  orden.entorno = entorno;
  orden.segundos = segundos;
  est_ejecucion_resultado r = ejecutar_supervisado(orden);
  resultado->estado = r.estado;
  resultado->vencido = r.vencido;
  resultado->destino = destino_de(r.estado, r.vencido);
  resultado->salida = std::move(r.salida);
  resultado->errores = std::move(r.errores);
  resultado->segundos = r.segundos;
}

}  // namespace nomina::detail
