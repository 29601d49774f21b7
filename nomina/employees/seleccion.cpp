#include "nomina/employees/seleccion.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "nomina/context/contexto.h"
#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "nomina/dates/fechas.h"
#include "nomina/program/servicio.h"
#include "nomina/text/cadenas.h"
#include "nomina/text/utf8.h"

namespace {

// Where the employee table of a closed payroll is named.
enum class TablaHistorica {
  kColumnaDelIndice,   // a column of the index row holds the table name
  kPrefijoReferencia,  // "e" + characters 2 to 11 of the payroll reference
};

std::string misma_base(const std::string& nombre) { return nombre; }

// Everything in which the two schemas differ; the routine below reads the
// rest of its behaviour from here.
struct Esquema {
  // The database that holds the tables, from the company's (or the
  // historical) database name.
  std::string (*base)(const std::string& nombre);
  const char* tabla_empleados;
  const char* tabla_tipos;
  const char* columna_grupo;  // nullptr: every row is a payroll type
  const char* valor_grupo;
  const char* columna_tipo;
  const char* columna_clasificadores;
  const char* tabla_indice;
  const char* columna_referencia;
  const char* columna_estado;
  const char* estado_historico;  // the payroll is closed when equal to this
  TablaHistorica historica;
  const char* columna_tabla_historica;  // for kColumnaDelIndice
  const char* columna_clasificador;
  const char* columna_baja;
  const char* valor_activo;
  const char* valor_baja;
  const char* columna_fecha_baja;
};

// clang-format off
constexpr Esquema kActual = {
    /* database names  */ misma_base,
    /* employees       */ "01_16_empleados_r1",
    /* payroll types   */ "01_01_tipos_nom", nullptr, nullptr, "ID_TIPO_NOMINA",
                          "CLASIFICADORES",
    /* payroll index   */ "01_26_indice_nom", "ID_TABLA_NOM", "ESTADO", "C",
    /* closed payroll  */ TablaHistorica::kColumnaDelIndice, "ID_TABLA_EST",
    /* condition       */ "CLASIFICADOR", "BAJA", "N", "S", "FECHA_BAJA",
};

constexpr Esquema kLegado = {
    /* database names  */ bd_legado,
    /* employees       */ "qel1emp",
    /* payroll types   */ "qel1par", "GRUPO", "TDNOM", "CODIGO", "VAR1",
    /* payroll index   */ "qel1ind", "TABLA", "ACTUAL", "0",
    /* closed payroll  */ TablaHistorica::kPrefijoReferencia, nullptr,
    /* condition       */ "CLASIFICA", "BAJA", "No", "Si", "FECHABAJA",
};
// clang-format on

const std::string kError = "qry_error";
const std::string kPrefijo = "300: ERROR -> qry_empleados() :: ";

// The characters of the text: a well-formed UTF-8 sequence counts as one,
// and so does each byte that begins none.
std::vector<std::string> caracteres(const std::string& texto) {
  std::vector<std::string> lista;
  for (std::size_t i = 0; i < texto.size();) {
    const std::size_t largo =
        std::max<std::size_t>(utf8_caracter(texto, i, nullptr), 1);
    lista.push_back(texto.substr(i, largo));
    i += largo;
  }
  return lista;
}

struct Peticion {
  std::string tipo_nomina;
  std::string referencia;
  std::string modo;
  std::string fecha_inicial;
  std::string fecha_final;
};

// The classifiers of the payroll type as an SQL list, "( 'A', 'B' )", looked
// up on the first session in the database `base`. Writes its message and
// returns false when the lookup fails or finds no type or no classifier.
bool lista_clasificadores(const Esquema& e, const Peticion& p,
                          const std::string& base, CL005_BD_MYSQL& tipos,
                          std::string* lista) {
  std::string consulta =
      "select * from " + sql_tabla(base, e.tabla_tipos) + " where ";
  if (e.columna_grupo != nullptr)
    consulta += std::string(e.columna_grupo) + " = " +
                tipos.literal(e.valor_grupo) + " and ";
  consulta +=
      std::string(e.columna_tipo) + " = " + tipos.literal(p.tipo_nomina);
  if (tipos.ejecutar_isql(1, consulta) == 0) {
    mensajes(kPrefijo + tipos.mensaje);
    return false;
  }
  if (tipos.num_registros == 0) {
    mensajes(kPrefijo + "No existe el identificador del tipo de nomina: " +
             p.tipo_nomina + " en la configuracion del sistema.");
    return false;
  }
  const std::string clasificadores = CL002_CADENAS::quitar_espacios(
      tipos.valor_campo(e.columna_clasificadores, 1), 0);
  if (clasificadores.empty()) {
    mensajes(kPrefijo +
             "El tipo de nomina seleccionado no tiene programado ningun "
             "clasificador de empleados.");
    return false;
  }
  *lista = "( ";
  for (const std::string& c : caracteres(clasificadores)) {
    if (lista->size() > 2) *lista += ", ";
    *lista += tipos.literal(c);
  }
  *lista += " )";
  return true;
}

// The employee table of the payroll, qualified by its database: the current
// one in `base`, or the historical copy when the index, looked up on the
// second session, marks the payroll closed. Writes its message and returns
// false when the lookup fails.
bool tabla_empleados(const Esquema& e, const Peticion& p,
                     const std::string& base, CL005_BD_MYSQL& indice,
                     std::string* tabla) {
  if (indice.ejecutar_isql(
          1, "select * from " + sql_tabla(base, e.tabla_indice) + " where " +
                 e.columna_referencia + " = " + indice.literal(p.referencia)) ==
      0) {
    mensajes(kPrefijo + "Busca referencia de nomina ( " + p.referencia +
             " ) en el Indice de Informacion Historica :: " + indice.mensaje);
    return false;
  }
  if (indice.num_registros > 0 &&
      indice.valor_campo(e.columna_estado, 1) == e.estado_historico) {
    const std::string nombre =
        e.historica == TablaHistorica::kColumnaDelIndice
            ? indice.valor_campo(e.columna_tabla_historica, 1)
            : "e" + CL002_CADENAS::subcadena(p.referencia, 2, 10);
    *tabla = sql_tabla(e.base(bd.historica), nombre);
  } else {
    *tabla = sql_tabla(base, e.tabla_empleados);
  }
  return true;
}

// The condition on BAJA and the date of leaving that modo "1", "2" or "3"
// asks for, its literals written for the session `s`.
std::string condicion_estado(const Esquema& e, const Peticion& p,
                             CL005_BD_MYSQL& s) {
  const std::string baja = std::string(e.columna_baja) + " = ";
  const std::string activos = baja + s.literal(e.valor_activo);
  const std::string fecha = e.columna_fecha_baja;
  const std::string desde =
      s.literal(CL004_FECHAS::conver_fmto_fecha(p.fecha_inicial, '-'));
  const std::string hasta =
      s.literal(CL004_FECHAS::conver_fmto_fecha(p.fecha_final, '-'));
  const std::string bajas = "( " + baja + s.literal(e.valor_baja) + " AND " +
                            fecha + " >= " + desde + " AND " + fecha +
                            " <= " + hasta + " )";
  if (p.modo == "1") return activos;
  if (p.modo == "2") return bajas;
  if (p.modo == "3") return "( " + activos + " OR " + bajas + " )";
  return std::string();
}

// The lookups and the fragment, on two open sessions. Writes its message and
// returns kError on failure.
std::string armar(const Esquema& e, const Peticion& p, CL005_BD_MYSQL& tipos,
                  CL005_BD_MYSQL& indice) {
  const std::string base = e.base(bd.nombre);
  std::string lista;
  std::string empleados;
  if (!lista_clasificadores(e, p, base, tipos, &lista) ||
      !tabla_empleados(e, p, base, indice, &empleados))
    return kError;
  return empleados + " WHERE " + e.columna_clasificador + " IN " + lista +
         " AND " + condicion_estado(e, p, tipos);
}

std::string seleccionar(const Esquema& e, const Peticion& p) {
  if (p.modo != "1" && p.modo != "2" && p.modo != "3") {
    mensajes(kPrefijo + "El modo de seleccion de empleados ( " + p.modo +
             " ) no es valido.");
    return kError;
  }
  CL005_BD_MYSQL tipos;
  if (!abrir_sesion(tipos, 300, "qry_empleados()")) return kError;
  // A refused second connection is reported by the index lookup that needs it.
  CL005_BD_MYSQL indice;
  conectar_con_sgbd(indice);

  const std::string resultado = armar(e, p, tipos, indice);
  tipos.desconectar_sgbd();
  indice.desconectar_sgbd();
  return resultado;
}

}  // namespace

std::string qry_empleados(std::string tipo_nomina,
                          std::string referencia_nomina, std::string modo,
                          std::string fecha_inicial, std::string fecha_final) {
  return seleccionar(
      kActual,
      {std::move(tipo_nomina), std::move(referencia_nomina), std::move(modo),
       std::move(fecha_inicial), std::move(fecha_final)});
}

std::string qry_empleados_78(std::string tipo_nomina,
                             std::string referencia_nomina, std::string modo,
                             std::string fecha_inicial,
                             std::string fecha_final) {
  return seleccionar(
      kLegado,
      {std::move(tipo_nomina), std::move(referencia_nomina), std::move(modo),
       std::move(fecha_inicial), std::move(fecha_final)});
}
