// Reading a stored result of 10,000 rows and 60 columns through the session:
// every value by column name and record number, and every row as one text.
// Reports rows per second (items_per_second).
//
// Needs a database server; it reads the same variables as the tests
// (NOMINA_TEST_DB_HOST, _PORT, _USER, _PASSWORD) and creates, then drops,
// the database prueba_bd_bench. See the README for starting a private server.
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "nomina/database/bd_mysql.h"

namespace {

constexpr int kFilas = 10000;
constexpr int kColumnas = 60;
const char kDb[] = "prueba_bd_bench";

std::string nombre_columna(int i) {
  char c[8];
  std::snprintf(c, sizeof c, "C%02d", i);
  return c;
}

const char* variable(const char* nombre) {
  const char* v = std::getenv(nombre);
  return v != nullptr ? v : "";
}

// Connects and holds "select * from the table" on the session; builds the
// table the first time.
bool preparar(CL005_BD_MYSQL* bd, benchmark::State& state) {
  if (bd->conectar_sgbd(variable("NOMINA_TEST_DB_HOST"),
                        variable("NOMINA_TEST_DB_USER"),
                        variable("NOMINA_TEST_DB_PASSWORD"),
                        std::atoi(variable("NOMINA_TEST_DB_PORT"))) != 1) {
    state.SkipWithError(
        ("no test database server (NOMINA_TEST_DB_*): " + bd->mensaje).c_str());
    return false;
  }
  std::string tabla = std::string(kDb) + ".datos";
  if (bd->existe(2, kDb, "datos", "") == 0) {
    std::string columnas, valores;
    for (int i = 1; i <= kColumnas; ++i) {
      columnas += ", " + nombre_columna(i) + " varchar(20) not null";
      valores += ", concat('valor_', n, '_" + std::to_string(i) + "')";
    }
    std::string digitos =
        "(select 0 d union all select 1 union all select 2 union all select 3 "
        "union all select 4 union all select 5 union all select 6 union all "
        "select 7 union all select 8 union all select 9)";
    const std::string sentencias[] = {
        std::string("create database if not exists ") + kDb,
        "create table " + tabla + " (N int not null primary key" + columnas +
            ")",
        "insert into " + tabla + " select n" + valores +
            " from (select a.d + 10 * b.d + 100 * "
            "c.d + 1000 * e.d as n from " +
            digitos + " a, " + digitos + " b, " + digitos + " c, " + digitos +
            " e) x",
    };
    for (const std::string& s : sentencias) {
      if (bd->ejecutar_isql(3, s) != 1) {
        state.SkipWithError(bd->mensaje.c_str());
        return false;
      }
    }
  }
  if (bd->ejecutar_isql(1, "select * from " + tabla + " order by N") != 1 ||
      bd->num_registros != kFilas) {
    state.SkipWithError(("query failed: " + bd->mensaje).c_str());
    return false;
  }
  return true;
}

void BM_ValorCampo(benchmark::State& state) {
  CL005_BD_MYSQL bd;
  if (!preparar(&bd, state)) return;
  std::string nombres[kColumnas];
  for (int i = 0; i < kColumnas; ++i) nombres[i] = nombre_columna(i + 1);
  for (auto _ : state) {
    for (int r = 1; r <= kFilas; ++r) {
      for (const std::string& n : nombres)
        benchmark::DoNotOptimize(bd.valor_campo(n, r));
    }
  }
  state.SetItemsProcessed(state.iterations() * kFilas);
  bd.desconectar_sgbd();
}
BENCHMARK(BM_ValorCampo)->Unit(benchmark::kMillisecond);

void BM_ValoresCamposRegistro(benchmark::State& state) {
  CL005_BD_MYSQL bd;
  if (!preparar(&bd, state)) return;
  for (auto _ : state) {
    mysql_data_seek(bd.resultado, 0);  // read position back on the first row
    for (int r = 1; r <= kFilas; ++r)
      benchmark::DoNotOptimize(bd.valores_campos_registro());
  }
  state.SetItemsProcessed(state.iterations() * kFilas);
  bd.desconectar_sgbd();
}
BENCHMARK(BM_ValoresCamposRegistro)->Unit(benchmark::kMillisecond);

// The query itself: sending it and storing the whole result on the client.
void BM_ConsultaCompleta(benchmark::State& state) {
  CL005_BD_MYSQL bd;
  if (!preparar(&bd, state)) return;
  for (auto _ : state) {
    bd.ejecutar_isql(1,
                     std::string("select * from ") + kDb + ".datos order by N");
  }
  state.SetItemsProcessed(state.iterations() * kFilas);
  bd.desconectar_sgbd();
}
BENCHMARK(BM_ConsultaCompleta)->Unit(benchmark::kMillisecond);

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
