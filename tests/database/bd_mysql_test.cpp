#include "nomina/database/bd_mysql.h"

#include <gtest/gtest.h>
#include <mysql.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nomina/database/sql.h"
#include "nomina/database/tablas.h"
#include "support/hijo.h"
#include "support/red.h"
#include "support/servidor_prueba.h"
#include "support/temporal.h"

namespace {

const char kNoResponde[] =
    "Error: No es posible ejecutar la instruccion debido a que el SGBD no "
    "responde, conexion no establecida o perdida.   >>   Mensaje del SGBD: ";
const char kFueraDeRango[] =
    "El numero de registro requerido esta fuera del rango de la consulta.";

bool empieza(const std::string& texto, const std::string& prefijo) {
  return texto.compare(0, prefijo.size(), prefijo) == 0;
}

// A connected session and a database of its own, with 01_36_usuarios_r1
// holding three users.
class Sesion : public ::testing::Test {
 protected:
  void SetUp() override {
    db = std::string("prueba_bd_") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(
        ejecutar_admin(
            "drop database if exists " + db + "; create database " + db + "; " +
            CL005_TABLAS::tb_generales(db, "01_36_usuarios_r1") +
            "; insert into " + db +
            ".01_36_usuarios_r1 (ID_TIPO, ID_USUARIO, "
            "NOMBRE, SESION) values ('U', 'ana', 'Ana', 1), ('U', 'luis', "
            "'Luis', 0), ('U', 'eva', 'Eva', 0)"),
        "");
    ASSERT_TRUE(conectar_prueba(&bd));
    usuarios = db + ".01_36_usuarios_r1";
  }
  void TearDown() override {
    bd.desconectar_sgbd();
    ejecutar_admin("drop database if exists " + db);
  }

  std::string db, usuarios;
  CL005_BD_MYSQL bd;
};

TEST(BdMysqlConexion, EstadoInicial) {
  CL005_BD_MYSQL bd;
  EXPECT_NE(bd.conexion, nullptr);
  EXPECT_EQ(bd.resultado, nullptr);
  EXPECT_EQ(bd.conectado, 0);
  EXPECT_EQ(bd.registro_actual, -1);
  EXPECT_EQ(bd.campo_indice, -1);
  // Never connected: the ping fails and nothing is sent.
  EXPECT_EQ(bd.ejecutar_isql(1, "select 1"), 0);
  EXPECT_TRUE(empieza(bd.mensaje, kNoResponde)) << bd.mensaje;
  EXPECT_EQ(bd.consulta_abierta, 0);
}

// The connection text names server, user and port, never the password.
TEST(BdMysqlConexion, FalloNoMuestraLaPassword) {
  ServidorPrueba s;
  if (!servidor_prueba(&s)) return;
  int cerrado = puerto_libre();
  struct Caso {
    std::string usuario, password;
    int puerto;
  } casos[] = {
      {s.usuario, "", s.puerto},
      {s.usuario, "mala'\"\\;%*clave", s.puerto},
      {"nadie", std::string(300, 'k'), s.puerto},
      {s.usuario, s.password, cerrado},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.password + " @" + std::to_string(c.puerto));
    CL005_BD_MYSQL bd;
    EXPECT_EQ(bd.conectar_sgbd(s.host, c.usuario, c.password, c.puerto), 0);
    EXPECT_EQ(bd.conectado, 0);
    EXPECT_TRUE(empieza(
        bd.mensaje,
        "No es posible conectar al SGBD con la cadena de conexion -> "
        "Servidor: " +
            s.host + ", Usuario: " + c.usuario +
            ", Password: ********, Puerto: " + std::to_string(c.puerto) +
            "   >>   Mensaje del SGBD: "))
        << bd.mensaje;
    EXPECT_GT(bd.mensaje.size(), bd.mensaje.find("SGBD: ") + 6)
        << "no server text";
    if (!c.password.empty()) {
      EXPECT_EQ(bd.mensaje.find(c.password), std::string::npos);
    }
    // A failed object can try again.
    EXPECT_EQ(bd.conectar_sgbd(s.host, s.usuario, s.password, s.puerto), 1)
        << bd.mensaje;
    bd.desconectar_sgbd();
  }
}

TEST_F(Sesion, ConectarDeNuevoNoHaceNada) {
  EXPECT_EQ(bd.conectar_sgbd("127.0.0.1", "otro", "x", 1), 1);
  EXPECT_EQ(bd.mensaje, "");
  EXPECT_EQ(bd.ejecutar_isql(1, "select 1 as UNO"), 1) << bd.mensaje;
}

TEST_F(Sesion, Modos) {
  ASSERT_EQ(
      bd.ejecutar_isql(1, "select * from " + usuarios + " order by ID_USUARIO"),
      1);
  EXPECT_EQ(bd.num_registros, 3);
  EXPECT_EQ(bd.num_campos, 8);
  EXPECT_EQ(bd.consulta_abierta, 1);
  EXPECT_EQ(bd.registro_actual, 0);

  // Modes 2 and 3 leave the held result in place.
  ASSERT_EQ(bd.ejecutar_isql(2, "update " + usuarios + " set SESION = 1"), 1)
      << bd.mensaje;
  EXPECT_EQ(bd.filas_afectadas, 2);
  EXPECT_EQ(bd.actualizacion_ejecutada, 1);
  ASSERT_EQ(bd.ejecutar_isql(3, "update " + usuarios + " set SESION = 0"), 1);
  EXPECT_EQ(bd.instruccion_ejecutada, 1);
  EXPECT_EQ(bd.consulta_abierta, 1);
  EXPECT_EQ(bd.valor_campo("id_usuario", 1), "ana");

  // A refused statement clears the success flags of its mode.
  EXPECT_EQ(bd.ejecutar_isql(2, "update " + usuarios + " set NADA = 1"), 0);
  EXPECT_EQ(bd.actualizacion_ejecutada, 0);
  EXPECT_EQ(bd.filas_afectadas, 0);

  // Nothing found: done, no rows.
  ASSERT_EQ(bd.ejecutar_isql(
                1, "select * from " + usuarios + " where ID_USUARIO = 'zoe'"),
            1);
  EXPECT_EQ(bd.num_registros, 0);
  EXPECT_EQ(bd.registro_actual, -1);
  EXPECT_EQ(bd.consulta_abierta, 1);

  // A mode-1 statement without a result set: done, nothing held.
  ASSERT_EQ(bd.ejecutar_isql(1, "update " + usuarios + " set SESION = 0"), 1)
      << bd.mensaje;
  EXPECT_EQ(bd.consulta_abierta, 0);
  EXPECT_EQ(bd.num_registros, 0);

  // Another mode runs the statement and reports 0 with no text.
  EXPECT_EQ(bd.ejecutar_isql(
                7, "delete from " + usuarios + " where ID_USUARIO = 'eva'"),
            0);
  EXPECT_EQ(bd.mensaje, "");
  EXPECT_EQ(bd.existe(3, db, "01_36_usuarios_r1", "1 = 1"), 2);

  // A query run in mode 2 is read and dropped: the session stays usable.
  EXPECT_EQ(bd.ejecutar_isql(2, "select * from " + usuarios), 1);
  EXPECT_EQ(bd.ejecutar_isql(1, "select 1 as UNO"), 1) << bd.mensaje;
}

TEST_F(Sesion, ConsultaRechazadaNoDejaResultado) {
  ASSERT_EQ(bd.ejecutar_isql(1, "select * from " + usuarios), 1);
  std::string mala = "select * from " + db + ".no_existe";
  EXPECT_EQ(bd.ejecutar_isql(1, mala), 0);
  EXPECT_TRUE(empieza(bd.mensaje, "No es posible ejecutar la instruccion: [ " +
                                      mala +
                                      " ]   >>   Mensaje del SGBD: Table "))
      << bd.mensaje;
  EXPECT_EQ(bd.consulta_abierta, 0);
  EXPECT_EQ(bd.resultado, nullptr);
  EXPECT_EQ(bd.num_registros, 0);
  EXPECT_EQ(bd.valor_campo("ID_USUARIO", 1), "NULL");
  EXPECT_EQ(bd.mensaje, kFueraDeRango);
  // Only one statement per call: a second one is a syntax error.
  EXPECT_EQ(bd.ejecutar_isql(3, "select 1; drop database " + db), 0);
  EXPECT_EQ(bd.existe(1, db, "", ""), 1);
}

TEST_F(Sesion, ValorCampo) {
  ASSERT_EQ(bd.ejecutar_isql(1, "select ID_USUARIO, NOMBRE, SESION from " +
                                    usuarios + " order by ID_USUARIO"),
            1);
  struct Caso {
    const char* campo;
    int registro;
    const char* valor;
    const char* mensaje;  // nullptr: left as it was
  } casos[] = {
      {"ID_USUARIO", 1, "ana", nullptr},
      {"nombre", 3, "Luis", nullptr},  // the last record, name in any case
      {"SeSiOn", 2, "0", nullptr},
      {"ID_USUARIO", 0, "NULL", kFueraDeRango},
      {"ID_USUARIO", 4, "NULL", kFueraDeRango},
      {"ID_USUARIO", -2147483647 - 1, "NULL", kFueraDeRango},
      {"apellido", 1, "NULL", "El campo [ APELLIDO ] no existe."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(c.registro));
    bd.mensaje = "previo";
    EXPECT_EQ(bd.valor_campo(c.campo, c.registro), c.valor);
    EXPECT_EQ(bd.mensaje, c.mensaje ? c.mensaje : "previo");
  }
  // Records read in any order, any number of times.
  EXPECT_EQ(bd.valor_campo("ID_USUARIO", 3), "luis");
  EXPECT_EQ(bd.valor_campo("ID_USUARIO", 1), "ana");
  EXPECT_EQ(bd.valor_campo("ID_USUARIO", 3), "luis");
}

// A record is fetched once for all its values, but never read stale: moving
// the read position (valores_campos_registro, the client library itself) or
// holding a new result makes valor_campo fetch again.
TEST_F(Sesion, ValorCampoTrasMoverLaPosicion) {
  ASSERT_EQ(bd.ejecutar_isql(1, "select ID_USUARIO, NOMBRE from " + usuarios +
                                    " order by ID_USUARIO"),
            1);
  EXPECT_EQ(bd.valor_campo("ID_USUARIO", 1), "ana");
  EXPECT_EQ(bd.valores_campos_registro(), "eva|Eva|");
  EXPECT_EQ(bd.valor_campo("NOMBRE", 1), "Ana");
  EXPECT_EQ(bd.valores_campos_registro(), "eva|Eva|");
  EXPECT_EQ(bd.valor_campo("NOMBRE", 1), "Ana");
  mysql_data_seek(bd.resultado, 2);
  EXPECT_EQ(bd.valor_campo("ID_USUARIO", 1), "ana");
  EXPECT_EQ(bd.valores_campos_registro(), "eva|Eva|");
  EXPECT_EQ(bd.valor_campo("NOMBRE", 3), "Luis");
  EXPECT_EQ(bd.valores_campos_registro(), "");
  EXPECT_EQ(bd.valor_campo("NOMBRE", 3), "Luis");

  // The same number of columns under other names.
  ASSERT_EQ(bd.ejecutar_isql(1, "select 'x' as OTRO, 'y' as MAS"), 1);
  EXPECT_EQ(bd.valor_campo("NOMBRE", 1), "NULL");
  EXPECT_EQ(bd.valor_campo("mas", 1), "y");
}

// Many columns, names that differ only in case (the first wins) or that
// begin with another name.
TEST_F(Sesion, ValorCampoEntreMuchasColumnas) {
  std::string columnas = "select 'primero' as Dup, 'segundo' as DUP";
  for (int i = 1; i <= 123; ++i) {
    columnas += ", " + std::to_string(i * 7) + " as C" + std::to_string(i);
  }
  ASSERT_EQ(bd.ejecutar_isql(1, columnas + " union all " + columnas), 1);
  EXPECT_EQ(bd.valor_campo("dup", 2), "primero");
  EXPECT_EQ(bd.info_campo("DUP"), 0);
  for (int r = 1; r <= 2; ++r) {
    for (int i = 1; i <= 123; ++i) {
      ASSERT_EQ(bd.valor_campo("c" + std::to_string(i), r),
                std::to_string(i * 7))
          << i;
      ASSERT_EQ(bd.campo_indice, i + 1);
    }
  }
  bd.mensaje.clear();
  EXPECT_EQ(bd.valor_campo("C124", 1), "NULL");
  EXPECT_EQ(bd.mensaje, "El campo [ C124 ] no existe.");
  EXPECT_EQ(bd.campo, mysql_fetch_field_direct(bd.resultado, 124));
}

TEST_F(Sesion, NulosYValoresDelRegistro) {
  ASSERT_EQ(bd.ejecutar_isql(
                1,
                "select 'a' as A, NULL as B, 'c' as C union all "
                "select 'd', 'e', NULL union all select NULL, NULL, NULL"),
            1);
  bd.mensaje = "previo";
  EXPECT_EQ(bd.valor_campo("B", 1), "NULL");
  EXPECT_EQ(bd.mensaje, "previo");
  // valor_campo leaves the read position on the next record.
  EXPECT_EQ(bd.valores_campos_registro(), "d|e|");
  EXPECT_EQ(bd.valores_campos_registro(), "");
  EXPECT_EQ(bd.valores_campos_registro(), "");  // past the last row

  ASSERT_EQ(bd.ejecutar_isql(
                1,
                "select 'a' as A, NULL as B, 'c' as C union all select 'x', "
                "'y', 'z'"),
            1);
  EXPECT_EQ(bd.valores_campos_registro(), "a|c|");
  EXPECT_EQ(bd.valores_campos_registro(), "x|y|z|");
  bd.cerrar_consulta();
  EXPECT_EQ(bd.valores_campos_registro(), "");
  bd.cerrar_consulta();  // twice is harmless
}

TEST_F(Sesion, InfoCampo) {
  ASSERT_EQ(ejecutar_admin("create table " + db +
                           ".tipos (T text, F datetime, I int)"),
            "");
  ASSERT_EQ(
      bd.ejecutar_isql(
          1,
          "select u.ID_TIPO, u.ID_USUARIO, u.SESION, u.VIGENCIA_FECHA_01, "
          "t.T, t.F, t.I, 1.25 as ID_TIPO from " +
              usuarios + " u left join " + db + ".tipos t on 1 = 1"),
      1)
      << bd.mensaje;
  struct Caso {
    const char* campo;
    int indice, tipo;
  } casos[] = {{"id_tipo", 0, 1}, {"ID_USUARIO", 1, 2},
               {"SESION", 2, 3},  {"VIGENCIA_FECHA_01", 3, 0},
               {"T", 4, 5},       {"F", 5, 4},
               {"I", 6, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.campo);
    EXPECT_EQ(bd.info_campo(c.campo), c.indice);
    EXPECT_EQ(bd.campo_indice, c.indice);
    EXPECT_EQ(bd.campo_tipo, c.tipo);
    EXPECT_EQ(bd.campo_enteros, bd.campo_longitud - bd.campo_decimales);
  }
  EXPECT_EQ(bd.info_campo("SESION"), 2);
  EXPECT_EQ(bd.campo_decimales, 0);
  EXPECT_EQ(bd.campo_longitud, static_cast<int>(bd.campo->length));
  EXPECT_EQ(bd.info_campo("nada"), -1);
  EXPECT_EQ(bd.campo_tipo, 0);
  EXPECT_EQ(bd.campo_longitud, 0);
  EXPECT_EQ(bd.mensaje, "El campo [ NADA ] no existe.");
}

TEST_F(Sesion, CalcularFormula) {
  EXPECT_EQ(bd.calcular_formula("2 + 3"), "5");
  EXPECT_EQ(bd.formula_resultado, "5");
  EXPECT_EQ(bd.consulta_abierta, 1);  // the result stays held
  EXPECT_EQ(bd.valor_campo("resultado", 1), "5");
  EXPECT_EQ(bd.calcular_formula("round(10 / 3, 2)"), "3.33");
  EXPECT_EQ(bd.calcular_formula("NULL"), "NULL");
  std::string r = bd.calcular_formula("nada(");
  EXPECT_TRUE(empieza(r, "ERROR: You have an error in your SQL syntax")) << r;
  EXPECT_EQ(r, "ERROR: " + std::string(mysql_error(bd.conexion)));
  EXPECT_TRUE(
      empieza(bd.mensaje,
              "No es posible ejecutar la instruccion: [ select nada( as "
              "RESULTADO ]"))
      << bd.mensaje;
}

TEST_F(Sesion, Existe) {
  EXPECT_EQ(bd.existe(1, db, "cualquiera", "cualquiera"), 1);
  EXPECT_EQ(bd.existe(1, db + "_no", "", ""), 0);
  EXPECT_EQ(bd.existe(2, db, "01_36_usuarios_r1", ""), 1);
  EXPECT_EQ(bd.existe(2, db, "01_36_usuarios_r2", ""), 0);
  EXPECT_EQ(bd.existe(3, db, "01_36_usuarios_r1", "SESION = 0"), 2);
  EXPECT_EQ(bd.existe(3, db, "01_36_usuarios_r1",
                      "ID_USUARIO = " + bd.literal("zoe")),
            0);
  EXPECT_EQ(bd.existe(3, db, "no_existe", "1 = 1"), 0);
  // Any other kind sends an empty statement, which the server refuses.
  EXPECT_EQ(bd.existe(4, db, "01_36_usuarios_r1", ""), 0);
  EXPECT_TRUE(
      empieza(bd.mensaje,
              "No es posible ejecutar la instruccion: [  ]   >>   Mensaje "
              "del SGBD: "))
      << bd.mensaje;
}

// Names with quotes, backquotes, dots, spaces and backslashes are looked up
// as names: the real objects are found, and nothing else matches or runs.
TEST_F(Sesion, ExisteConNombresHostiles) {
  const std::string raro = db + "_a'b`c.d e\\";
  const std::string tabla = "t`x.y z'";
  ASSERT_EQ(ejecutar_admin("create database " + sql_identificador(raro) +
                           "; create table " + sql_identificador(raro) + "." +
                           sql_identificador(tabla) + " (N int); insert into " +
                           sql_identificador(raro) + "." +
                           sql_identificador(tabla) + " values (1), (2)"),
            "");
  EXPECT_EQ(bd.existe(1, raro, "", ""), 1);
  EXPECT_EQ(bd.existe(2, raro, tabla, ""), 1);
  EXPECT_EQ(bd.existe(3, raro, tabla, "N > 0"), 2);

  const std::string ataques[] = {
      "x' or '1'='1",
      "x\\' or 1=1 -- ",
      "x' union select * from information_schema.schemata -- ",
      db + "`.`01_36_usuarios_r1` where 1=1 -- ",
      "'; drop database " + db + "; -- ",
  };
  for (const std::string& a : ataques) {
    SCOPED_TRACE(a);
    EXPECT_EQ(bd.existe(1, a, "", ""), 0);
    EXPECT_EQ(bd.existe(2, a, a, ""), 0);
    EXPECT_EQ(bd.existe(2, db, a, ""), 0);
    EXPECT_EQ(bd.existe(3, a, "01_36_usuarios_r1", "1 = 1"), 0);
    EXPECT_EQ(bd.existe(3, db, a, "1 = 1"), 0);
  }
  EXPECT_EQ(bd.existe(3, db, "01_36_usuarios_r1", "1 = 1"), 3);
  ejecutar_admin("drop database " + sql_identificador(raro));
}

// 'Ñandú Peña Ávila' goes through a catalogue table and comes back byte for
// byte, and the server holds it as 16 characters, not as mangled bytes.
TEST_F(Sesion, TextoUtf8IdaYVuelta) {
  const std::string nombre =
      "\xC3\x91"
      "and\xC3\xBA"
      " Pe\xC3\xB1"
      "a \xC3\x81"
      "vila";
  ASSERT_EQ(bd.ejecutar_isql(2, "update " + usuarios +
                                    " set NOMBRE = " + bd.literal(nombre) +
                                    " where ID_USUARIO = 'ana'"),
            1)
      << bd.mensaje;
  ASSERT_EQ(bd.ejecutar_isql(
                1, "select NOMBRE, char_length(NOMBRE) as C from " + usuarios +
                       " where NOMBRE = " + bd.literal(nombre)),
            1);
  ASSERT_EQ(bd.num_registros, 1);
  EXPECT_EQ(bd.valor_campo("NOMBRE", 1), nombre);
  EXPECT_EQ(bd.valor_campo("C", 1), "16");
}

// The connection is killed from outside: the next statement reports the
// server as gone, the stored result is still readable, and disconnecting
// releases everything (the sanitizer run checks that).
TEST_F(Sesion, ConexionPerdida) {
  std::string id = bd.calcular_formula("connection_id()");
  ASSERT_EQ(bd.ejecutar_isql(1, "select ID_USUARIO from " + usuarios +
                                    " order by ID_USUARIO"),
            1);
  ASSERT_EQ(ejecutar_admin("kill " + id), "");
  EXPECT_EQ(bd.ejecutar_isql(2, "update " + usuarios + " set SESION = 1"), 0);
  EXPECT_TRUE(empieza(bd.mensaje, kNoResponde)) << bd.mensaje;
  EXPECT_EQ(bd.valor_campo("ID_USUARIO", 2), "eva");
  EXPECT_EQ(bd.ejecutar_isql(1, "select 1"), 0);
  EXPECT_TRUE(empieza(bd.mensaje, kNoResponde)) << bd.mensaje;
  EXPECT_EQ(bd.consulta_abierta, 0);
  bd.desconectar_sgbd();
  EXPECT_EQ(bd.conectado, 0);
  EXPECT_EQ(bd.conexion, nullptr);
  // A disconnected object fails cleanly too.
  EXPECT_EQ(bd.ejecutar_isql(1, "select 1"), 0);
  EXPECT_TRUE(empieza(bd.mensaje, kNoResponde));
}

// The read and write bound: NOMINA_SGBD_SEGUNDOS when it is a whole number
// from 1 to 86400, 60 seconds otherwise.
TEST(BdMysqlConexion, SegundosDeEspera) {
  struct Caso {
    const char* valor;  // nullptr: unset
    unsigned int segundos;
  } casos[] = {
      {nullptr, 60},
      {"2", 2},
      {"86400", 86400},
      {"300", 300},
      {"0", 60},
      {"86401", 60},
      {"-5", 60},
      {" 5", 60},
      {"5s", 60},
      {"", 60},
      {"99999999999999999999", 60},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor == nullptr ? "(unset)" : c.valor);
    if (c.valor == nullptr)
      unsetenv("NOMINA_SGBD_SEGUNDOS");
    else
      setenv("NOMINA_SGBD_SEGUNDOS", c.valor, 1);
    EXPECT_EQ(CL005_BD_MYSQL::segundos_espera(), c.segundos);
  }
  unsetenv("NOMINA_SGBD_SEGUNDOS");
}

// A server of this test's own, which it stops with SIGSTOP (the shared
// server serves other tests meanwhile): scripts/servidor_bd_prueba.sh starts
// it on a free port of 127.0.0.1 in a temporary directory and stops it.
class ServidorDetenido : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new DirectorioTemporal;
    datos_ = dir_->ruta() + "/bd";
    clave_ = "Clave-" + std::to_string(getpid());
    puerto_ = puerto_libre();
    ASSERT_NE(puerto_, 0);
    entorno_ = {"NOMINA_TEST_DB_HOST=127.0.0.1",
                "NOMINA_TEST_DB_PORT=" + std::to_string(puerto_),
                "NOMINA_TEST_DB_USER=detenible",
                "NOMINA_TEST_DB_PASSWORD=" + clave_};
    const Hijo h = ejecutar({NOMINA_SERVIDOR_BD, "iniciar", datos_}, entorno_);
    ASSERT_EQ(h.estado, 0) << h.errores;
    pid_ = std::atoi(leer_archivo(datos_ + "/mariadbd.pid").c_str());
    ASSERT_GT(pid_, 0);
  }
  static void TearDownTestSuite() {
    if (pid_ > 0) kill(pid_, SIGCONT);
    ejecutar({NOMINA_SERVIDOR_BD, "detener", datos_}, entorno_);
    delete dir_;
    dir_ = nullptr;
  }

  // Stops the server for its lifetime, and resumes it after `maximo`
  // seconds at the latest, so that a call that does not give up by itself
  // still ends (and fails the test) instead of holding it forever.
  class Detenido {
   public:
    explicit Detenido(int maximo)
        : vigilante_([this, maximo] {
            std::unique_lock<std::mutex> l(m_);
            listo_.wait_for(l, std::chrono::seconds(maximo),
                            [this] { return fin_; });
            kill(pid_, SIGCONT);
          }) {
      kill(pid_, SIGSTOP);
      // Wait until the kernel shows it stopped ('T' in /proc/PID/stat).
      for (int i = 0; i < 200 && !detenido(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Detenido() {
      {
        std::lock_guard<std::mutex> l(m_);
        fin_ = true;
      }
      listo_.notify_one();
      vigilante_.join();
    }

   private:
    static bool detenido() {
      const std::string estado =
          leer_archivo("/proc/" + std::to_string(pid_) + "/stat");
      const auto cierre = estado.rfind(')');
      return cierre != std::string::npos && cierre + 2 < estado.size() &&
             estado[cierre + 2] == 'T';
    }
    std::mutex m_;
    std::condition_variable listo_;
    bool fin_ = false;
    std::thread vigilante_;
  };

  static DirectorioTemporal* dir_;
  static std::string datos_, clave_;
  static std::vector<std::string> entorno_;
  static int puerto_;
  static int pid_;
};

DirectorioTemporal* ServidorDetenido::dir_ = nullptr;
std::string ServidorDetenido::datos_, ServidorDetenido::clave_;
std::vector<std::string> ServidorDetenido::entorno_;
int ServidorDetenido::puerto_ = 0;
int ServidorDetenido::pid_ = -1;

// A server that stops answering after the session connected: with a bound
// of 2 seconds the statement fails with the session's failure text within
// it, while the read waits (the ping of ejecutar_isql) and while a write
// waits (a statement larger than what the sockets hold).
TEST_F(ServidorDetenido, LecturaYEscrituraTienenLimite) {
  setenv("NOMINA_SGBD_SEGUNDOS", "2", 1);
  const std::string grande = "select '" + std::string(32 << 20, 'x') + "'";
  struct Caso {
    const char* nombre;
    bool escritura;
  } casos[] = {{"read", false}, {"write", true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CL005_BD_MYSQL bd;
    ASSERT_EQ(bd.conectar_sgbd("127.0.0.1", "detenible", clave_, puerto_), 1)
        << bd.mensaje;
    ASSERT_EQ(bd.ejecutar_isql(1, "select 1"), 1) << bd.mensaje;
    const auto inicio = std::chrono::steady_clock::now();
    {
      Detenido parado(20);
      if (c.escritura) {
        EXPECT_NE(mysql_real_query(bd.conexion, grande.data(), grande.size()),
                  0);
      } else {
        EXPECT_EQ(bd.ejecutar_isql(1, "select 2"), 0);
        EXPECT_TRUE(empieza(bd.mensaje, kNoResponde)) << bd.mensaje;
      }
    }
    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio)
            .count();
    EXPECT_GE(segundos, 1.5);
    EXPECT_LT(segundos, 15.0) << "the server was waited for";
    bd.desconectar_sgbd();
  }
  unsetenv("NOMINA_SGBD_SEGUNDOS");
}

// An object that goes out of scope still connected closes its session.
TEST_F(Sesion, DestructorCierraLaSesion) {
  std::string id;
  {
    CL005_BD_MYSQL otra;
    ASSERT_TRUE(conectar_prueba(&otra));
    id = otra.calcular_formula("connection_id()");
  }
  std::string viva =
      "select * from information_schema.processlist where ID = " + id;
  for (int i = 0; i < 100 && bd.existe(3, "information_schema", "processlist",
                                       "ID = " + id) > 0;
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(bd.existe(3, "information_schema", "processlist", "ID = " + id), 0)
      << viva;
}

}  // namespace
