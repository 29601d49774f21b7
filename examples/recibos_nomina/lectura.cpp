/*
 * Copies rows of the payroll database into the plain structs that the run works on. Each reader
 * opens a session of its own, and once it is open disconnects it before returning, so callers hold
 * no connection. A step's success is carried in a flag that the later steps test, and razon_sgbd
 * trims the server's error text before it is reported. Rows count from 1, and SQL NULL arrives as
 * the text "NULL". leer_nomina has to come before leer_empleados, which picks the movement table
 * from the estado and referencia it filled.
 */
#include "lectura.h"

#include <unordered_map>
#include <utility>

#include "nomina/nomina.h"

namespace recibos {
namespace {

const char kRutina[] = "recibos_nomina()";
const std::string kError = "300: ERROR -> recibos_nomina() :: ";

// The first address of a CORREOS value that may list several.
std::string primera_direccion(const std::string& correos) {
  // With no separator, fin is npos and substr takes the whole value; "uno;dos" gives "uno".
  const std::size_t fin = correos.find_first_of(",; ");
  return CL002_CADENAS::quitar_espacios(correos.substr(0, fin), 0);
}

// A column's value, "" for SQL NULL.
std::string valor(CL005_BD_MYSQL& s, const char* columna, int fila) {
  const std::string v = s.valor_campo(columna, fila);
  return v == "NULL" ? std::string() : v;
}

}  // namespace

std::string razon_sgbd(const std::string& mensaje) {
  static const char kSgbd[] = "   >>   Mensaje del SGBD: ";
  // Searching from the end finds the last mark, so the same words inside the quoted statement
  // cannot cut the text too early.
  const std::size_t p = mensaje.rfind(kSgbd);
  // rfind with position 0 only tests the start of the message. A message lacking either the prefix
  // or the mark comes back whole.
  if (mensaje.rfind("No es posible ejecutar la instruccion: [ ", 0) != 0 ||
      p == std::string::npos)
    return mensaje;
  // sizeof also counts the closing NUL, hence the - 1.
  return "Mensaje del SGBD: " + mensaje.substr(p + sizeof kSgbd - 1);
}

bool leer_nomina(const std::string& referencia, Nomina* n) {
  CL005_BD_MYSQL s;
  if (!abrir_sesion(s, 300, kRutina)) return false;
  // The left join keeps a payroll whose type is not in the types table: its DIAS_HORAS is then
  // NULL and dias ends up empty.
  bool hecho =
      s.ejecutar_isql(1, "select i.*, t.DIAS_HORAS from " +
                             sql_tabla(bd.nombre, "01_26_indice_nom") +
                             " i left join " +
                             sql_tabla(bd.nombre, "01_01_tipos_nom") +
                             " t on t.ID_TIPO_NOMINA = i.ID_TIPO_NOMINA"
                             " where i.ID_TABLA_NOM = " +
                             s.literal(referencia)) == 1;
  if (!hecho) {
    mensajes(kError +
             "Busca la nomina en el indice :: " + razon_sgbd(s.mensaje));
  } else if (s.num_registros == 0) {
    mensajes(kError + "No existe la nomina " + referencia +
             " en el indice de nominas.");
    // The query itself worked, but an unknown reference must still stop the caller.
    hecho = false;
  } else {
    // *n is written only in this branch, so a failed read leaves the caller's struct as it was.
    n->referencia = referencia;
    n->tipo = s.valor_campo("ID_TIPO_NOMINA", 1);
    n->descripcion = s.valor_campo("DESCRIPCION", 1);
    n->inicio =
        CL004_FECHAS::conver_fmto_fecha(s.valor_campo("FECHA_INICIO", 1), '/');
    n->fin =
        CL004_FECHAS::conver_fmto_fecha(s.valor_campo("FECHA_FIN", 1), '/');
    n->estado = s.valor_campo("ESTADO", 1);
    // "15.00" prints as "15", "7.50" as it is; none or 0 prints nothing.
    std::string dias = valor(s, "DIAS_HORAS", 1);
    // Without the test for a point, "10" would lose its zero and become "1".
    if (dias.find('.') != std::string::npos) {
      while (!dias.empty() && dias.back() == '0') dias.pop_back();
      if (!dias.empty() && dias.back() == '.') dias.pop_back();
    }
    // "0.00" has been cut to "0." and then to "0", which becomes empty here.
    n->dias = dias == "0" ? "" : dias;
  }
  s.desconectar_sgbd();
  return hecho;
}

bool leer_empresa(Empresa* e) {
  CL005_BD_MYSQL s;
  if (!abrir_sesion(s, 300, kRutina)) return false;
  const Ajustes leidos = leer_ajustes_empresa(s);
  if (leidos == Ajustes::kFallaConsulta)
    mensajes(kError +
             "Obtiene los datos de la empresa :: " + razon_sgbd(s.mensaje));
  if (leidos == Ajustes::kSinFilas)
    mensajes(
        "300: ERROR -> No se encuentra referencia de empresa ( tabla vacia ).");
  if (leidos == Ajustes::kLeidos) {
    // Reads row 1 of the result that leer_ajustes_empresa left in s, so the fields must be copied
    // before another query on s replaces it.
    auto campo = [&s](const char* c) {
      return CL002_CADENAS::quitar_espacios(valor(s, c, 1), 0);
    };
    e->razon_social = campo("RAZON_SOCIAL");
    e->rfc = campo("RFC");
    e->domicilio = campo("DIRECCION") + ", " + campo("COLONIA") + ", " +
                   campo("MUNICIPIO") + ", " + campo("CIUDAD") + ", C.P. " +
                   campo("CPOSTAL");
    e->temporales = campo("TEMPORALES_DIR");
    e->documentos = campo("DOCUMENTOS_DIR");
    e->logo = campo("ADICIONAL_01");
    e->agente = campo("CORREO_AGENTE");
    e->servidor = campo("CORREO_SERVIDOR");
    e->puerto = campo("CORREO_PUERTO");
    e->usuario = campo("CORREO_USUARIO");
    e->password = campo("CORREO_PASSWORD");
    e->remitente = campo("CORREO_REMITENTE");
  }
  s.desconectar_sgbd();
  return leidos == Ajustes::kLeidos;
}

bool leer_empleados(const Nomina& n, const std::string& desde,
                    std::vector<Empleado>* empleados) {
  CL005_BD_MYSQL s;
  if (!abrir_sesion(s, 300, kRutina)) return false;
  // Both queries see the same data, whatever changes meanwhile.
  bool hecho =
      s.ejecutar_isql(3, "start transaction with consistent snapshot") == 1;
  if (!hecho)
    mensajes(kError + "Inicia la lectura :: " + razon_sgbd(s.mensaje));
  // The && skips the query when the snapshot could not be started, since the two reads would then
  // not be tied together.
  hecho = hecho &&
          s.ejecutar_isql(
              1,
              "select ID_EMPLEADO, APELLIDO_PATERNO, APELLIDO_MATERNO, NOMBRE, "
              "RFC, CURP, SEGURIDAD_SOCIAL, PUESTO, AREA, CORREOS from " +
                  desde + " order by ID_EMPLEADO") == 1;
  if (!hecho && s.conectado == 1 && !s.mensaje.empty())
    mensajes(kError + "Consulta empleados :: " + razon_sgbd(s.mensaje));
  // Holds positions in *empleados, not pointers, because push_back may move the elements.
  std::unordered_map<std::string, std::size_t> por_id;
  for (int r = 1; hecho && r <= s.num_registros; ++r) {
    Empleado e;
    e.id = s.valor_campo("ID_EMPLEADO", r);
    e.nombre = CL002_CADENAS::quitar_espacios(
        valor(s, "NOMBRE", r) + " " + valor(s, "APELLIDO_PATERNO", r) + " " +
            valor(s, "APELLIDO_MATERNO", r),
        2);
    e.rfc = valor(s, "RFC", r);
    e.curp = valor(s, "CURP", r);
    e.seguridad_social = valor(s, "SEGURIDAD_SOCIAL", r);
    e.puesto = valor(s, "PUESTO", r);
    e.area = valor(s, "AREA", r);
    e.correo = primera_direccion(valor(s, "CORREOS", r));
    // Must come before the push_back: size() is still the position e is about to take, and e.id is
    // gone once e is moved. For a repeated identifier emplace keeps the first position.
    por_id.emplace(e.id, empleados->size());
    empleados->push_back(std::move(e));
  }

  // Every movement of the selected employees, each row carrying the
  // employee's identifier as the employee query returned it; a concept the
  // catalogue lacks comes with a NULL CATALOGO.
  const std::string base = n.estado == "C" ? bd.historica : bd.nombre;
  // Runs `desde` again inside the snapshot, so it selects the same employees. The inner join gives
  // no row for an employee without movements, who stays in the list with movimientos at 0. Sorting
  // the type in descending order puts "P" before "D", and the rows' order becomes the order of the
  // printed lines.
  hecho = hecho &&
          s.ejecutar_isql(
              1,
              "select e.ID_EMPLEADO, m.ID_CONCEPTO_TIPO, m.ID_CONCEPTO_CODIGO, "
              "c.ID_CONCEPTO_CODIGO as CATALOGO, c.DESCRIPCION, "
              "m.DESCRIPCION as DESCRIPCION_MOVIMIENTO, m.IMPORTE from "
              "(select ID_EMPLEADO from " +
                  desde + ") e join " + sql_tabla(base, n.referencia) +
                  " m on m.ID_EMPLEADO = e.ID_EMPLEADO left join " +
                  sql_tabla(bd.nombre, "01_03_conceptos_nom") +
                  " c on c.ID_CONCEPTO_TIPO = m.ID_CONCEPTO_TIPO and "
                  "c.ID_CONCEPTO_CODIGO = m.ID_CONCEPTO_CODIGO order by "
                  "e.ID_EMPLEADO, m.ID_CONCEPTO_TIPO desc, "
                  "m.ID_CONCEPTO_CODIGO, m.CONSECUTIVO") == 1;
  if (!hecho && s.conectado == 1 && !s.mensaje.empty())
    mensajes(kError +
             "Consulta movimientos de la nomina :: " + razon_sgbd(s.mensaje));
  for (int r = 1; hecho && r <= s.num_registros; ++r) {
    const auto p = por_id.find(s.valor_campo("ID_EMPLEADO", r));
    if (p == por_id.end()) continue;  // the snapshot makes this impossible
    Empleado& e = (*empleados)[p->second];
    // Counted before any check, so refused and skipped movements count too; 0 means that the
    // payroll holds nothing for this employee.
    ++e.movimientos;
    const std::string tipo = valor(s, "ID_CONCEPTO_TIPO", r);
    const std::string codigo = valor(s, "ID_CONCEPTO_CODIGO", r);
    const std::string texto = s.valor_campo("IMPORTE", r);
    Movimiento m{codigo, valor(s, "DESCRIPCION", r), CL008_IMPORTE()};
    const bool en_catalogo = s.valor_campo("CATALOGO", r) != "NULL";
    // The amount is read first because the later branches use it. From there, "P" with a catalogue
    // entry goes to percepciones, "P" without one is refused even at 0.00, and another type is
    // refused at 5.00 but dropped at 0.00.
    if (CL008_IMPORTE::leer(texto, &m.importe) != 1) {
      e.rechazos.push_back("el movimiento " + tipo + codigo +
                           " tiene un importe que no se puede leer: " + texto);
    } else if ((tipo == "P" || tipo == "D") && en_catalogo) {
      // The catalogue's description has priority; the movement's own only fills in when that is
      // NULL or empty.
      if (m.descripcion.empty())
        m.descripcion = valor(s, "DESCRIPCION_MOVIMIENTO", r);
      (tipo == "P" ? e.percepciones : e.deducciones).push_back(std::move(m));
    } else if (tipo == "P" || tipo == "D") {
      e.rechazos.push_back("el concepto " + tipo + codigo +
                           " no existe en el catalogo de conceptos, importe " +
                           cifra(m.importe));
    } else if (!m.importe.es_cero()) {
      e.rechazos.push_back("el movimiento " + tipo + codigo +
                           " no es percepcion ni deduccion, importe " +
                           cifra(m.importe));
    }
  }
  // Only ends the read transaction. Its result is ignored because the rows have already been
  // copied, and it runs after a failed query as well.
  if (s.conectado == 1) s.ejecutar_isql(3, "commit");
  s.desconectar_sgbd();
  // On false, *empleados may already hold employees without their movements, so the caller must
  // not use it.
  return hecho;
}

}  // namespace recibos
