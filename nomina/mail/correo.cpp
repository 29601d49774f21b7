#include "nomina/mail/correo.h"

#include <cstddef>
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

}  // namespace

unsigned int segundos_correo() { return 120; }

int correo(int modo, std::string agente, std::string servidor,
           std::string puerto, std::string usuario, std::string password,
           std::string remitente, std::string destinatario, std::string asunto,
           std::string cuerpo, std::string archivo1, std::string archivo2,
           est_envio_resultado*) {
  if (modo == 1) {
    CL005_BD_MYSQL sesion;
    if (!abrir_sesion(sesion, 400, "correo()")) return 1001;
    const Ajustes leidos = leer_ajustes_empresa(sesion);
    if (leidos == Ajustes::kFallaConsulta) {
      mensajes(kErrorConsulta + sesion.mensaje);
      sesion.desconectar_sgbd();
      return 1002;
    }
    if (leidos == Ajustes::kSinFilas) {
      sesion.desconectar_sgbd();
      return 1003;
    }
    agente = sesion.valor_campo("CORREO_AGENTE", 1);
    servidor = sesion.valor_campo("CORREO_SERVIDOR", 1);
    puerto = sesion.valor_campo("CORREO_PUERTO", 1);
    usuario = sesion.valor_campo("CORREO_USUARIO", 1);
    password = sesion.valor_campo("CORREO_PASSWORD", 1);
    remitente = sesion.valor_campo("CORREO_REMITENTE", 1);
    if (destinatario == "administrador")
      destinatario = sesion.valor_campo("CORREO", 1);
    sesion.desconectar_sgbd();
  }

  if (agente.empty() || servidor.empty() || puerto.empty() || usuario.empty() ||
      password.empty() || remitente.empty() || destinatario.empty())
    return 1004;

  // A second attachment alone is sent as the only one.
  if (archivo1.empty()) archivo1.swap(archivo2);

  const std::string valores[8] = {servidor,  puerto,       usuario, password,
                                  remitente, destinatario, asunto,  cuerpo};
  const std::string comando =
      llenar(agente, pasos(valores, archivo1, archivo2));
  return ejecutar_programa({"/bin/sh", "-c", comando});
}
