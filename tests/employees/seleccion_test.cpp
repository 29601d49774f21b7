// qry_empleados and qry_empleados_78 on the test server. The fragment is
// proved by what it selects: every accepted case runs
// "select ID_EMPLEADO from <fragment>" and compares the employees found.
// Each selection runs in a child process, which starts with a fresh message
// counter and hands its result back on standard error.
#include "nomina/employees/seleccion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nomina/context/contexto.h"
#include "nomina/database/bd_mysql.h"
#include "support/empresa_prueba.h"
#include "support/hijo.h"
#include "support/servidor_prueba.h"

namespace {

// What precedes the first message of a process that no web server started:
// nothing (the CGI header belongs to the CGI form).
const char kCabecera[] = "";
// A case appends the type exactly as it was passed, then the closing words, so quotes and
// backslashes must come back in the message unchanged. qry_empleados_78 is expected to report
// under this same function name.
const std::string kNoExiste =
    "300: ERROR -> qry_empleados() :: No existe el identificador del tipo de "
    "nomina: ";
const std::string kSinClasificador =
    "300: ERROR -> qry_empleados() :: El tipo de nomina seleccionado no tiene "
    "programado ningun clasificador de empleados.";

using Funcion = std::string (*)(std::string, std::string, std::string,
                                std::string, std::string);

// Both texts come from the child's two output streams, which keeps the function's return value
// apart from what it printed on the way.
struct Seleccion {
  std::string resultado;  // the fragment or "qry_error"
  std::string salida;     // the messages written
};

// Links the two halves of each proof: seleccionar obtains a fragment in a child process, and
// empleados runs that fragment from the test process over a connection of its own.
class Seleccionar : public ::testing::Test {
 protected:
  // Runs once before the first test. The order matters: servidor_ must be filled in before any
  // selection or query uses it, and a fatal failure here leaves the method before the companies
  // are seeded.
  static void SetUpTestSuite() {
    ASSERT_TRUE(servidor_prueba(&servidor_));
    ASSERT_EQ(sembrar_empresas(), "");
  }

  // Runs the selection in a child with the context that entrar would leave.
  static Seleccion seleccionar(
      Funcion f, const std::string& base, const std::string& historica,
      const std::string& tipo, const std::string& referencia,
      const std::string& modo, const std::string& desde = "01/01/2024",
      const std::string& hasta = "15/01/2024",
      const std::string& password = servidor_.password) {
    // The globals sgbd and bd are set inside the child, so one case's database or wrong password
    // cannot carry over to the next.
    Hijo h = en_hijo([&] {
      sgbd.servidor = servidor_.host;
      sgbd.usuario = servidor_.usuario;
      sgbd.password = password;
      sgbd.puerto = servidor_.puerto;
      bd.nombre = base;
      bd.historica = historica;
      // Standard output already carries the messages under test, so the fragment goes to standard
      // error. fputs adds no newline, which lets the tests compare the result exactly.
      std::fputs(f(tipo, referencia, modo, desde, hasta).c_str(), stderr);
      return 0;
    });
    // The streams are swapped on purpose: standard error fills resultado and standard output fills
    // salida.
    return {h.errores, h.salida};
  }

  // ID_EMPLEADO of every row the fragment selects, in order.
  static std::vector<std::string> empleados(const std::string& fragmento) {
    CL005_BD_MYSQL s;
    std::vector<std::string> ids;
    // ASSERT macros need a function that returns void, so a failed connection is recorded with
    // ADD_FAILURE and an empty list is returned.
    if (s.conectar_sgbd(servidor_.host, servidor_.usuario, servidor_.password,
                        servidor_.puerto) == 0) {
      ADD_FAILURE() << s.mensaje;
      return ids;
    }
    // The fragment starts at the table name and already holds its WHERE, so only an ORDER BY can
    // follow it. The order makes the list comparable with the expected one. A failed query adds
    // its error text as an entry, which then shows up in the failed comparison.
    if (s.ejecutar_isql(1, "select ID_EMPLEADO from " + fragmento +
                               " order by ID_EMPLEADO") == 0)
      ids.push_back("fallo: " + s.mensaje);
    // Records are numbered from 1, so the last one is num_registros itself.
    for (int r = 1; r <= s.num_registros; ++r)
      ids.push_back(s.valor_campo("ID_EMPLEADO", r));
    s.desconectar_sgbd();
    return ids;
  }

  // Static because the static helpers use it. The default password argument of seleccionar is
  // evaluated at each call, so it sees the value stored by SetUpTestSuite.
  static ServidorPrueba servidor_;
};

ServidorPrueba Seleccionar::servidor_;

// List ids in ascending order: they are compared, position by position, with a query sorted by
// ID_EMPLEADO.
struct Caso {
  const char* nombre;
  std::string tipo;
  std::string referencia;
  std::string modo;
  std::vector<std::string> ids;
};

// Current schema. Period 01/01/2024 to 15/01/2024; employees 5 and 6 left
// on its first and last day, 4 the day before, 7 the day after.
TEST_F(Seleccionar, EmpleadosDelEsquemaActual) {
  // Mode 1 takes active employees, 2 those who left within the period and 3 both. For Q01 in mode
  // 3 that gives 1 and 2, plus 5 (left 01/01/2024) and 6 (left 15/01/2024). Employees 4
  // (31/12/2023) and 7 (16/01/2024) appear in no list, which proves that both limits are inclusive
  // and go no further.
  const std::vector<Caso> casos = {
      {"activos", "Q01", "2024Q0102", "1", {"00000001", "00000002"}},
      {"bajas del periodo, extremos incluidos",
       "Q01",
       "2024Q0102",
       "2",
       {"00000005", "00000006"}},
      {"activos o bajas del periodo",
       "Q01",
       "2024Q0102",
       "3",
       {"00000001", "00000002", "00000005", "00000006"}},
      {"referencia que el indice no tiene",
       "Q01",
       "NOEXISTE",
       "3",
       {"00000001", "00000002", "00000005", "00000006"}},
      {"nomina cerrada: tabla historica",
       "Q01",
       "2024Q0101",
       "3",
       {"00000101", "00000102"}},
      {"ESTADO 'c' no es cerrada",
       "Q01",
       "2024Q0102",
       "1",
       {"00000001", "00000002"}},
      {"blancos quitados, el de en medio es clasificador",
       "Q02",
       "",
       "1",
       {"00000001", "00000002", "00000008"}},
      {"clasificador de dos bytes", "Q04", "", "1", {"00000010"}},
      {"clasificadores comilla y barra invertida",
       "Q05",
       "",
       "1",
       {"00000011", "00000012"}},
      {"referencia hostil: tabla actual, nada mas",
       "Q01",
       "2024Q0101' or '1'='1",
       "1",
       {"00000001", "00000002"}},
      {"referencia con barra y comentario",
       "Q01",
       "2024Q0101\\' -- ;",
       "1",
       {"00000001", "00000002"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Seleccion s = seleccionar(qry_empleados, kEmpresa, kHistorica, c.tipo,
                                    c.referencia, c.modo);
    // Checked before the result so that a refusal shows its message. The assertion after it stops
    // the test before "qry_error" could be run as a table name.
    EXPECT_EQ(s.salida, "");
    ASSERT_NE(s.resultado, "qry_error");
    EXPECT_EQ(empleados(s.resultado), c.ids) << s.resultado;
  }
}

// The fragment's shape, for callers that read it: no leading blank, the
// table qualified by its database, the dates in database form.
TEST_F(Seleccionar, FormaDelFragmento) {
  // In mode 3 the two alternatives share an outer pair of parentheses. Without it, AND would bind
  // before OR and employees who left would be selected whatever their classifier.
  EXPECT_EQ(
      seleccionar(qry_empleados, kEmpresa, kHistorica, "Q01", "2024Q0102", "3")
          .resultado,
      "`t6_sel`.`01_16_empleados_r1` WHERE CLASIFICADOR IN ( 'A', 'B' ) AND ( "
      "BAJA = 'N' "
      "OR ( BAJA = 'S' AND FECHA_BAJA >= '2024-01-01' AND FECHA_BAJA <= "
      "'2024-01-15' ) )");
  // A closed payroll changes the database as well as the table, and mode 1 adds no date condition
  // although dates are passed.
  EXPECT_EQ(
      seleccionar(qry_empleados, kEmpresa, kHistorica, "Q01", "2024Q0101", "1")
          .resultado,
      "`t6_sel_hist`.`e2024q01` WHERE CLASIFICADOR IN ( 'A', 'B' ) AND BAJA = "
      "'N'");
  // The older schema has its own column names, CLASIFICA and FECHABAJA, and writes BAJA as 'Si'
  // instead of 'S'.
  EXPECT_EQ(seleccionar(qry_empleados_78, kEmpresaLegado, kHistoricaLegado,
                        "Q01", "X2024Q02", "2", "01/02/2024", "29/02/2024")
                .resultado,
            "`t6_qelvar_1`.`qel1emp` WHERE CLASIFICA IN ( 'A', 'B' ) AND ( "
            "BAJA = 'Si' AND "
            "FECHABAJA >= '2024-02-01' AND FECHABAJA <= '2024-02-29' )");
}

TEST_F(Seleccionar, EmpleadosDelEsquemaAntiguo) {
  // The prefix of each id tells which table was read: L for the current one, H for the historical
  // one. In the last case, characters 2 to 11 of X2024Q01ABC are 2024Q01ABC, which follow the "e"
  // in the table's name.
  const std::vector<Caso> casos = {
      {"activos son No, no N", "Q01", "X2024Q02", "1", {"L0000001"}},
      {"bajas del periodo son Si", "Q01", "X2024Q02", "2", {"L0000002"}},
      {"referencia que el indice no tiene",
       "Q01",
       "NADA",
       "3",
       {"L0000001", "L0000002"}},
      {"ACTUAL 0: e y los caracteres 2 a 11",
       "Q01",
       "X2024Q01ABC",
       "3",
       {"H0000001", "H0000002"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Seleccion s =
        seleccionar(qry_empleados_78, kEmpresaLegado, kHistoricaLegado, c.tipo,
                    c.referencia, c.modo);
    EXPECT_EQ(s.salida, "");
    ASSERT_NE(s.resultado, "qry_error");
    EXPECT_EQ(empleados(s.resultado), c.ids) << s.resultado;
  }
}

// Each refusal writes one line and gives exactly "qry_error".
TEST_F(Seleccionar, Rechazos) {
  // The last two members have defaults, so a row states them only when it expects a longer line or
  // needs a password other than the server's.
  struct Rechazo {
    const char* nombre;
    Funcion f;
    std::string base;
    std::string tipo;
    std::string modo;
    std::string mensaje;
    bool prefijo = false;  // the line goes on with the session's text
    std::string password = "";
  };
  // Values are quoted in the messages as given, so an empty mode leaves two blanks between the
  // parentheses.
  const std::vector<Rechazo> casos = {
      {"tipo inexistente", qry_empleados, kEmpresa, "Q99", "1",
       kNoExiste + "Q99 en la configuracion del sistema."},
      {"tipo hostil no encuentra nada", qry_empleados, kEmpresa,
       "Q01' or '1'='1", "1",
       kNoExiste + "Q01' or '1'='1 en la configuracion del sistema."},
      {"tipo con barra invertida", qry_empleados, kEmpresa, "Q01\\", "1",
       kNoExiste + "Q01\\ en la configuracion del sistema."},
      {"tipo con punto y coma y comentario", qry_empleados, kEmpresa,
       "Q01'; -- ", "1",
       kNoExiste + "Q01'; --  en la configuracion del sistema."},
      {"sin clasificadores", qry_empleados, kEmpresa, "Q03", "1",
       kSinClasificador},
      // The type lookup fails first, so the index (absent here) is never read.
      {"tipo inexistente sin indice", qry_empleados, kSinIndice, "Q99", "1",
       kNoExiste + "Q99 en la configuracion del sistema."},
      {"modo 4", qry_empleados, kEmpresa, "Q01", "4",
       "300: ERROR -> qry_empleados() :: El modo de seleccion de empleados ( 4 "
       ") no es valido."},
      {"modo vacio", qry_empleados_78, kEmpresaLegado, "Q01", "",
       "300: ERROR -> qry_empleados() :: El modo de seleccion de empleados (  "
       ") no es valido."},
      {"antiguo: tipo de otro GRUPO", qry_empleados_78, kEmpresaLegado, "Q09",
       "1", kNoExiste + "Q09 en la configuracion del sistema."},
      {"antiguo: sin clasificadores", qry_empleados_78, kEmpresaLegado, "Q03",
       "1", kSinClasificador},
      {"conexion rechazada", qry_empleados, kEmpresa, "Q01", "1",
       "300: ERROR -> qry_empleados() :: Establece conexiones con sgbd :: "
       "No es posible conectar al SGBD con la cadena de conexion -> ",
       true, "mala"},
      {"base inexistente", qry_empleados, "t6_sel_nada", "Q01", "1",
       "300: ERROR -> qry_empleados() :: No es posible ejecutar la "
       "instruccion: [ select * from "
       "`t6_sel_nada`.`01_01_tipos_nom` where ID_TIPO_NOMINA = 'Q01' ]",
       true},
      {"indice inexistente", qry_empleados, kSinIndice, "Q01", "1",
       "300: ERROR -> qry_empleados() :: Busca referencia de nomina ( R1 ) en "
       "el Indice de "
       "Informacion Historica :: No es posible ejecutar la instruccion: [ "
       "select * from "
       "`t6_sel_sinidx`.`01_26_indice_nom` where ID_TABLA_NOM = 'R1' ]",
       true},
  };
  for (const Rechazo& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The historical database has to match the schema that the function under test reads, so it is
    // chosen from the function pointer.
    const std::string historica =
        c.f == qry_empleados ? kHistorica : kHistoricaLegado;
    // The dates repeat the defaults because the password comes after them and C++ cannot skip an
    // argument. R1 is the reference that the missing-index message names.
    const Seleccion s = seleccionar(
        c.f, c.base, historica, c.tipo, "R1", c.modo, "01/01/2024",
        "15/01/2024", c.password.empty() ? servidor_.password : c.password);
    EXPECT_EQ(s.resultado, "qry_error");
    const std::string linea = kCabecera + c.mensaje;
    if (c.prefijo) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test;
      // a mismatch gives npos, not 0.
      EXPECT_EQ(s.salida.rfind(linea, 0), 0u) << s.salida;
      // The first newline after the known text must be the last character written, which proves
      // that the refusal is a single line whatever the server's text says.
      EXPECT_EQ(s.salida.find('\n', linea.size()), s.salida.size() - 1)
          << s.salida;
    } else {
      EXPECT_EQ(s.salida, linea + "\n");
    }
  }
}

}  // namespace
