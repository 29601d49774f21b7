// Reading stored results through the session against the client library's
// own loop, interleaved in each benchmark (comparar.h), on the wall clock:
// everything here waits on the server.
//
//   BM_LeerResultado/F/C    the read phase: every value of a held result of
//                           F rows and C columns, by column name and record
//                           (valor_campo), against mysql_fetch_row and
//                           mysql_fetch_lengths copying each value into a
//                           std::string
//   BM_TrabajoCompleto/F/C  the whole job: the query, stored on the client,
//                           and then the read phase, each side on its own
//                           connection
//   BM_ValoresCamposRegistro, BM_ConsultaCompleta
//                           one text a row, and the query alone, in rows a
//                           second of real time
//
// Needs a database server; it reads the same variables as the tests
// (NOMINA_TEST_DB_HOST, _PORT, _USER, _PASSWORD) and creates, then drops,
// the database prueba_bd_bench. See the README for starting a private one.
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "comparar.h"
#include "nomina/database/bd_mysql.h"

namespace {

const char kDb[] = "prueba_bd_bench";

std::string nombre_columna(int i) {
  char c[16];
  std::snprintf(c, sizeof c, "C%03d", i);
  return c;
}

const char* variable(const char* nombre) {
  const char* v = std::getenv(nombre);
  return v != nullptr ? v : "";
}

std::string tabla_de(int filas, int columnas) {
  return std::string(kDb) + ".datos_" + std::to_string(filas) + "_" +
         std::to_string(columnas);
}

std::string consulta_de(int filas, int columnas) {
  return "select * from " + tabla_de(filas, columnas) + " order by N";
}

bool conectar(CL005_BD_MYSQL* bd, benchmark::State& estado) {
  if (bd->conectar_sgbd(variable("NOMINA_TEST_DB_HOST"),
                        variable("NOMINA_TEST_DB_USER"),
                        variable("NOMINA_TEST_DB_PASSWORD"),
                        std::atoi(variable("NOMINA_TEST_DB_PORT"))) == 1) {
    return true;
  }
  estado.SkipWithError(
      ("no test database server (NOMINA_TEST_DB_*): " + bd->mensaje).c_str());
  return false;
}

// The table of `filas` rows: N, then `columnas` varchar(20) columns holding
// 'valor_N_i'. Made the first time it is asked for.
bool crear_tabla(CL005_BD_MYSQL* bd, int filas, int columnas,
                 benchmark::State& estado) {
  std::string nombre =
      "datos_" + std::to_string(filas) + "_" + std::to_string(columnas);
  if (bd->existe(2, kDb, nombre, "") > 0) return true;
  std::string definicion, valores;
  for (int i = 1; i <= columnas; ++i) {
    definicion += ", " + nombre_columna(i) + " varchar(20) not null";
    valores += ", concat('valor_', n, '_" + std::to_string(i) + "')";
  }
  std::string d =
      "(select 0 d union all select 1 union all select 2 union all select 3 "
      "union all select 4 union all select 5 union all select 6 union all "
      "select 7 union all select 8 union all select 9)";
  const std::string sentencias[] = {
      std::string("create database if not exists ") + kDb,
      "create table " + tabla_de(filas, columnas) +
          " (N int not null primary key" + definicion + ")",
      "insert into " + tabla_de(filas, columnas) + " select n" + valores +
          " from (select a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * "
          "f.d + 100000 * g.d + 1 as n from " +
          d + " a, " + d + " b, " + d + " c, " + d + " e, " + d + " f, " + d +
          " g) x where n <= " + std::to_string(filas),
  };
  for (const std::string& s : sentencias) {
    if (bd->ejecutar_isql(3, s) != 1) {
      estado.SkipWithError(bd->mensaje.c_str());
      return false;
    }
  }
  return true;
}

// A connection of the client library's own, as a program without the
// session would open it.
MYSQL* conectar_c(benchmark::State& estado) {
  MYSQL* m = mysql_init(nullptr);
  if (mysql_real_connect(
          m, variable("NOMINA_TEST_DB_HOST"), variable("NOMINA_TEST_DB_USER"),
          variable("NOMINA_TEST_DB_PASSWORD"), nullptr,
          static_cast<unsigned>(std::atoi(variable("NOMINA_TEST_DB_PORT"))),
          nullptr, 0) == nullptr ||
      mysql_set_character_set(m, "utf8mb4") != 0) {
    estado.SkipWithError(mysql_error(m));
    mysql_close(m);
    return nullptr;
  }
  return m;
}

// Every value of the session's held result, by name and record.
size_t leer_con_sesion(CL005_BD_MYSQL* bd,
                       const std::vector<std::string>& nombres) {
  size_t bytes = 0;
  for (int r = 1; r <= bd->num_registros; ++r) {
    for (const std::string& n : nombres) {
      std::string v = bd->valor_campo(n, r);
      bytes += v.size();
      benchmark::DoNotOptimize(v);
    }
  }
  return bytes;
}

// Every value of a stored result, row by row, copied into a std::string.
size_t leer_con_api(MYSQL_RES* res) {
  size_t bytes = 0;
  unsigned int columnas = mysql_num_fields(res);
  mysql_data_seek(res, 0);
  while (MYSQL_ROW fila = mysql_fetch_row(res)) {
    unsigned long* largos = mysql_fetch_lengths(res);
    for (unsigned int i = 0; i < columnas; ++i) {
      std::string v = fila[i] != nullptr ? std::string(fila[i], largos[i])
                                         : std::string("NULL");
      bytes += v.size();
      benchmark::DoNotOptimize(v);
    }
  }
  return bytes;
}

std::vector<std::string> nombres_de(int columnas) {
  std::vector<std::string> nombres = {"N"};
  for (int i = 1; i <= columnas; ++i) nombres.push_back(nombre_columna(i));
  return nombres;
}

// Time a value on each side, from the counters comparar leaves.
void por_valor(benchmark::State& estado, int filas, int columnas) {
  double valores = static_cast<double>(filas) * (columnas + 1);
  estado.counters["biblioteca_ns_valor"] =
      estado.counters["biblioteca_us"] * 1e3 / valores;
  estado.counters["simple_ns_valor"] =
      estado.counters["simple_us"] * 1e3 / valores;
}

void BM_LeerResultado(benchmark::State& estado) {
  const int filas = static_cast<int>(estado.range(0));
  const int columnas = static_cast<int>(estado.range(1));
  CL005_BD_MYSQL bd;
  if (!conectar(&bd, estado) || !crear_tabla(&bd, filas, columnas, estado))
    return;
  if (bd.ejecutar_isql(1, consulta_de(filas, columnas)) != 1 ||
      bd.num_registros != filas) {
    estado.SkipWithError(("query failed: " + bd.mensaje).c_str());
    return;
  }
  const std::vector<std::string> nombres = nombres_de(columnas);
  // Both sides read the same stored result.
  comparar(
      estado, [&] { return leer_con_sesion(&bd, nombres); },
      [&] { return leer_con_api(bd.resultado); });
  por_valor(estado, filas, columnas);
  bd.desconectar_sgbd();
}
BENCHMARK(BM_LeerResultado)
    ->Args({50000, 30})
    ->Args({200000, 30})
    ->Args({50000, 123})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TrabajoCompleto(benchmark::State& estado) {
  const int filas = static_cast<int>(estado.range(0));
  const int columnas = static_cast<int>(estado.range(1));
  CL005_BD_MYSQL bd;
  if (!conectar(&bd, estado) || !crear_tabla(&bd, filas, columnas, estado))
    return;
  MYSQL* m = conectar_c(estado);
  if (m == nullptr) return;
  const std::string consulta = consulta_de(filas, columnas);
  const std::vector<std::string> nombres = nombres_de(columnas);
  comparar(
      estado,
      [&] {
        if (bd.ejecutar_isql(1, consulta) != 1) return size_t{0};
        size_t bytes = leer_con_sesion(&bd, nombres);
        bd.cerrar_consulta();
        return bytes;
      },
      [&] {
        if (mysql_real_query(m, consulta.data(), consulta.size()) != 0)
          return size_t{0};
        MYSQL_RES* res = mysql_store_result(m);
        if (res == nullptr) return size_t{0};
        size_t bytes = leer_con_api(res);
        mysql_free_result(res);
        return bytes;
      });
  por_valor(estado, filas, columnas);
  mysql_close(m);
  bd.desconectar_sgbd();
}
BENCHMARK(BM_TrabajoCompleto)
    ->Args({50000, 30})
    ->Args({200000, 30})
    ->Args({50000, 123})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ValoresCamposRegistro(benchmark::State& estado) {
  const int filas = 200000, columnas = 30;
  CL005_BD_MYSQL bd;
  if (!conectar(&bd, estado) || !crear_tabla(&bd, filas, columnas, estado) ||
      bd.ejecutar_isql(1, consulta_de(filas, columnas)) != 1)
    return;
  for (auto _ : estado) {
    mysql_data_seek(bd.resultado, 0);  // read position back on the first row
    for (int r = 1; r <= filas; ++r)
      benchmark::DoNotOptimize(bd.valores_campos_registro());
  }
  estado.SetItemsProcessed(estado.iterations() * filas);
  bd.desconectar_sgbd();
}
BENCHMARK(BM_ValoresCamposRegistro)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The query itself: sending it and storing the whole result on the client.
void BM_ConsultaCompleta(benchmark::State& estado) {
  const int filas = 200000, columnas = 30;
  CL005_BD_MYSQL bd;
  if (!conectar(&bd, estado) || !crear_tabla(&bd, filas, columnas, estado))
    return;
  const std::string consulta = consulta_de(filas, columnas);
  for (auto _ : estado) bd.ejecutar_isql(1, consulta);
  estado.SetItemsProcessed(estado.iterations() * filas);
  bd.desconectar_sgbd();
}
BENCHMARK(BM_ConsultaCompleta)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CL005_BD_MYSQL bd;
  if (bd.conectar_sgbd(variable("NOMINA_TEST_DB_HOST"),
                       variable("NOMINA_TEST_DB_USER"),
                       variable("NOMINA_TEST_DB_PASSWORD"),
                       std::atoi(variable("NOMINA_TEST_DB_PORT"))) == 1) {
    bd.ejecutar_isql(3, std::string("drop database if exists ") + kDb);
    bd.desconectar_sgbd();
  }
  return 0;
}
