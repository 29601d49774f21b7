// The suite on a three-node Galera cluster on 127.0.0.1 (fixture `galera`,
// scripts/cluster_galera.sh): the library is a plain client of each node.
// What a cluster changes for a program is tested here: the catalogue's
// tables reach every node, programs on one node read what another wrote,
// concurrent writes of the same key on two nodes conflict at commit (one is
// stored, the other fails visibly), and a node can leave while a session is
// open on it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "nomina/nomina.h"
#include "support/ajustes_prueba.h"
#include "support/hijo.h"
#include "support/reloj.h"
#include "support/servidor_prueba.h"
#include "support/sumidero.h"
#include "support/temporal.h"

namespace {

int puerto_nodo(int n) {
  const char* base = std::getenv("NOMINA_CLUSTER_PUERTO");
  return base == nullptr ? 0 : std::atoi(base) + n - 1;
}

// The administrator's session on node n (1 to 3).
bool conectar_nodo(CL005_BD_MYSQL* s, int n) {
  ServidorPrueba p;
  if (!servidor_prueba(&p)) return false;
  if (s->conectar_sgbd(p.host, p.usuario, p.password, puerto_nodo(n)) == 1)
    return true;
  ADD_FAILURE() << "node " << n << ": " << s->mensaje;
  return false;
}

// Runs a query on node n and gives its rows, each column joined by '|'.
std::vector<std::string> filas(int n, const std::string& consulta) {
  std::vector<std::string> r;
  CL005_BD_MYSQL s;
  if (!conectar_nodo(&s, n)) return r;
  // A read that follows a write on another node waits until this node has
  // applied it.
  EXPECT_EQ(s.ejecutar_isql(3, "set session wsrep_sync_wait = 1"), 1);
  EXPECT_EQ(s.ejecutar_isql(1, consulta), 1) << s.mensaje;
  for (int i = 0; i < s.num_registros; ++i)
    r.push_back(s.valores_campos_registro());
  s.desconectar_sgbd();
  return r;
}

std::string cluster(const std::string& orden, int nodo) {
  const Hijo h = ejecutar(
      {NOMINA_CLUSTER_GUION, orden, NOMINA_CLUSTER_DIR, std::to_string(nodo)});
  return h.estado == 0 ? "" : h.salida + h.errores;
}

// The catalogue creates a company database through node 1: every table
// reaches nodes 2 and 3 with the same columns, and each has a primary key
// (Galera replicates row changes by key).
TEST(Galera, ElCatalogoLlegaATodosLosNodos) {
  const Hijo esquema = ejecutar({NOMINA_ESQUEMA, "t17_qelvar_cat"});
  ASSERT_EQ(esquema.estado, 0);
  ejecutar_admin("drop database if exists t17_qelvar_cat");
  ejecutar_admin("drop database if exists t17_zd_cat");
  ASSERT_EQ(ejecutar_admin(esquema.salida), "");

  const std::string columnas =
      "select TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, "
      "COLUMN_DEFAULT, IS_NULLABLE from information_schema.columns where "
      "TABLE_SCHEMA in ('t17_qelvar_cat', 't17_zd_cat') order by "
      "TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION";
  const auto en_1 = filas(1, columnas);
  ASSERT_GT(en_1.size(), 400u);
  EXPECT_EQ(filas(2, columnas), en_1);
  EXPECT_EQ(filas(3, columnas), en_1);

  const auto sin_clave = filas(
      2,
      "select t.TABLE_NAME from information_schema.tables t where "
      "t.TABLE_SCHEMA in ('t17_qelvar_cat', 't17_zd_cat') and not exists "
      "(select 1 from information_schema.table_constraints c where "
      "c.TABLE_SCHEMA = t.TABLE_SCHEMA and c.TABLE_NAME = t.TABLE_NAME and "
      "c.CONSTRAINT_TYPE = 'PRIMARY KEY')");
  EXPECT_TRUE(sin_clave.empty()) << sin_clave.front();
  EXPECT_EQ(filas(3,
                  "select count(*) from information_schema.tables where "
                  "TABLE_SCHEMA in ('t17_qelvar_cat', 't17_zd_cat')"),
            std::vector<std::string>{"21|"});
  ejecutar_admin("drop database t17_qelvar_cat; drop database t17_zd_cat");
}

// A demo company written through node 1; entrar, qry_empleados and the
// payslip run against node 2.
TEST(Galera, LosProgramasLeenEnElNodo2LoEscritoEnElNodo1) {
  ServidorPrueba p;
  ASSERT_TRUE(servidor_prueba(&p));
  Sumidero sumidero;
  ASSERT_TRUE(sumidero.activo());
  DirectorioTemporal dir;
  const char kClave[] = "Clave prueba 17";
  const Hijo demo =
      ejecutar({NOMINA_EMPRESA_DEMO, p.host, std::to_string(puerto_nodo(1)),
                p.usuario, "--base", "t17_qelvar_demo", "--usuario",
                "t17_operador", "--empleados", "12", "--correo-puerto",
                sumidero.puerto(), "--temporales", dir.ruta() + "/"},
               {"NOMINA_DEMO_ADMIN_CLAVE=" + p.password,
                std::string("NOMINA_DEMO_CLAVE=") + kClave});
  ASSERT_EQ(demo.estado, 0) << demo.salida;

  const std::string conexion = p.host + "|t17_operador|" + kClave + "|" +
                               std::to_string(puerto_nodo(2)) +
                               "|t17_qelvar_demo|||t17_qelvar_demo_hist||||";
  const Hijo lista =
      ejecutar({NOMINA_LISTA_EMPLEADOS, conexion, "|150|", "Q01", "2024Q0101"});
  EXPECT_EQ(lista.estado, 0) << lista.salida;
  EXPECT_NE(lista.salida.find("Empleados: 12\n"), std::string::npos)
      << lista.salida;

  const Hijo recibos = ejecutar(
      {NOMINA_RECIBOS, conexion, "|150|", "2024Q0101", "1|recibos.txt||"});
  EXPECT_EQ(recibos.estado, 0) << recibos.salida;
  EXPECT_NE(recibos.salida.find("Recibos: 12, enviados: 12, "),
            std::string::npos)
      << recibos.salida;
  EXPECT_FALSE(sumidero.correo(13).empty());  // 12 payslips and the notice

  // The audit row, written through node 2, is on node 3.
  EXPECT_EQ(filas(3,
                  "select ID_PROGRAMA, MOVIMIENTO from "
                  "t17_zd_demo.01_91_bitacora_mov"),
            std::vector<std::string>{"recibos_nomina|Recibos de nomina|"});
  ejecutar_admin(
      "drop database t17_qelvar_demo; drop database t17_zd_demo; drop "
      "database t17_qelvar_demo_hist");
}

std::tm mediodia() { return momento(2024, 1, 15, 12, 0, 0); }

// A child process that writes one audit row as `usuario` through node
// `nodo` once the parent closes the write end of `barrera`; its standard
// output comes back through `salida`.
struct Escritor {
  pid_t pid = -1;
  int salida = -1;
};

Escritor lanzar(const std::string& usuario, const std::string& clave, int nodo,
                const std::string& base, int barrera[2]) {
  int tubo[2];
  Escritor e;
  if (pipe(tubo) != 0) return e;
  e.pid = fork();
  if (e.pid == 0) {
    dup2(tubo[1], STDOUT_FILENO);
    close(tubo[0]);
    close(tubo[1]);
    close(barrera[1]);
    char c;
    while (read(barrera[0], &c, 1) > 0) {
    }
    RelojFijo reloj(mediodia);
    sgbd.servidor = "127.0.0.1";
    sgbd.usuario = usuario;
    sgbd.password = clave;
    sgbd.puerto = puerto_nodo(nodo);
    bd.nombre = base;
    const int r = bitacora(
        "Prueba", "escrito por el nodo " + std::to_string(nodo), "1", 0);
    std::fflush(stdout);
    _exit(r);
  }
  close(tubo[1]);
  e.salida = tubo[0];
  return e;
}

// Waits for the writer; its exit status and what it wrote.
std::pair<int, std::string> esperar(const Escritor& e) {
  std::string texto;
  char bloque[512];
  for (ssize_t n; (n = read(e.salida, bloque, sizeof bloque)) > 0;)
    texto.append(bloque, static_cast<std::size_t>(n));
  close(e.salida);
  int estado = 0;
  waitpid(e.pid, &estado, 0);
  return {WIFEXITED(estado) ? WEXITSTATUS(estado) : 128, texto};
}

// Two programs write the audit row of the same user at the same second, one
// through node 1 and one through node 2, released together. Both rows are
// stored: whether the two met at certification (the aborted one is tried
// again) or the second found the first's row, the second takes the next
// free second. Rows of different users through different nodes are all
// stored.
TEST(Galera, LaBitacoraNoPierdeFilasEntreNodos) {
  const std::string base = "t17_zd_bit";
  const char kClave[] = "Clave 17";
  ASSERT_EQ(crear_bd_ajustes(base), "");
  for (const char* u : {"t17_u1", "t17_u2"})
    ASSERT_EQ(
        ejecutar_admin(std::string("create user if not exists ") + u +
                       "@'%' identified by '" + kClave + "'; grant insert on " +
                       base + ".* to " + u + "@'%'"),
        "");
  const std::string tabla = sql_tabla(base, "01_91_bitacora_mov");
  for (int ronda = 0; ronda < 6; ++ronda) {
    SCOPED_TRACE(ronda);
    const bool mismo = ronda % 2 == 0;
    ASSERT_EQ(ejecutar_admin("delete from " + tabla), "");
    int barrera[2];
    ASSERT_EQ(pipe(barrera), 0);
    const Escritor a = lanzar("t17_u1", kClave, 1, base, barrera);
    const Escritor b =
        lanzar(mismo ? "t17_u1" : "t17_u2", kClave, 2, base, barrera);
    close(barrera[0]);
    close(barrera[1]);  // both go
    const auto ra = esperar(a);
    const auto rb = esperar(b);
    const auto guardadas =
        filas(3, "select ID_USUARIO, HORA_MOV from " + tabla +
                     " order by ID_USUARIO, HORA_MOV");
    if (mismo) {
      EXPECT_EQ(ra.first, 0) << ra.second;
      EXPECT_EQ(rb.first, 0) << rb.second;
      EXPECT_EQ(guardadas, (std::vector<std::string>{"t17_u1|12:00:00|",
                                                     "t17_u1|12:00:01|"}));
    } else {
      EXPECT_EQ(ra.first, 0) << ra.second;
      EXPECT_EQ(rb.first, 0) << rb.second;
      EXPECT_EQ(guardadas, (std::vector<std::string>{"t17_u1|12:00:00|",
                                                     "t17_u2|12:00:00|"}));
    }
  }

  // The same meeting made certain: two transactions write the same key on
  // two nodes; node 1's commit aborts node 2's transaction, whose next
  // statement fails with the server's deadlock error. (That statement is the
  // session's ping before the commit, so the text is the "no responde" one,
  // ending with the server's message.)
  ASSERT_EQ(ejecutar_admin("delete from " + tabla), "");
  CL005_BD_MYSQL uno, dos;
  ASSERT_TRUE(conectar_nodo(&uno, 1));
  ASSERT_TRUE(conectar_nodo(&dos, 2));
  for (CL005_BD_MYSQL* s : {&uno, &dos}) {
    ASSERT_EQ(s->ejecutar_isql(3, "start transaction"), 1) << s->mensaje;
    ASSERT_EQ(
        s->ejecutar_isql(2, "insert into " + tabla +
                                " (ID_USUARIO, FECHA_MOV, HORA_MOV, "
                                "MOVIMIENTO) values ('t17_u1', "
                                "'2024-01-15', '12:00:00', " +
                                s->literal(s == &uno ? "uno" : "dos") + ")"),
        1)
        << s->mensaje;
  }
  EXPECT_EQ(uno.ejecutar_isql(3, "commit"), 1) << uno.mensaje;
  EXPECT_EQ(dos.ejecutar_isql(3, "commit"), 0);
  EXPECT_NE(dos.mensaje.find("Mensaje del SGBD: Deadlock found"),
            std::string::npos)
      << dos.mensaje;
  uno.desconectar_sgbd();
  dos.desconectar_sgbd();
  EXPECT_EQ(filas(3, "select MOVIMIENTO from " + tabla),
            std::vector<std::string>{"uno|"});

  ejecutar_admin("drop user t17_u1@'%'; drop user t17_u2@'%'; drop database " +
                 base);
}

// A node stopped while a program holds a session on it: the next statement
// fails with the session's text, nothing crashes; a session on another node
// carries on; the node rejoins and catches up with what it missed.
TEST(Galera, UnNodoQueSaleYVuelve) {
  ASSERT_EQ(ejecutar_admin("drop database if exists t17_nodo; create database "
                           "t17_nodo; create table t17_nodo.t (n int primary "
                           "key)"),
            "");
  CL005_BD_MYSQL en_3;
  ASSERT_TRUE(conectar_nodo(&en_3, 3));
  ASSERT_EQ(en_3.ejecutar_isql(1, "select count(*) as N from t17_nodo.t"), 1);

  ASSERT_EQ(cluster("detener_nodo", 3), "");
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(en_3.ejecutar_isql(2, "insert into t17_nodo.t values (1)"), 0);
  const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::steady_clock::now() - inicio);
  EXPECT_EQ(en_3.mensaje.rfind("Error: No es posible ejecutar la instruccion "
                               "debido a que el SGBD no responde",
                               0),
            0u)
      << en_3.mensaje;
  EXPECT_LT(segundos.count(), 30);
  en_3.desconectar_sgbd();

  CL005_BD_MYSQL en_1;
  ASSERT_TRUE(conectar_nodo(&en_1, 1));
  for (int n = 1; n <= 50; ++n)
    ASSERT_EQ(en_1.ejecutar_isql(2, "insert into t17_nodo.t values (" +
                                        std::to_string(n) + ")"),
              1)
        << en_1.mensaje;
  en_1.desconectar_sgbd();

  ASSERT_EQ(cluster("iniciar_nodo", 3), "");
  EXPECT_EQ(filas(3, "select count(*) from t17_nodo.t"),
            std::vector<std::string>{"50|"});
  ejecutar_admin("drop database t17_nodo");
}

}  // namespace
