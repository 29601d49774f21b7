// Backups (scripts/respaldo_galera.sh): a consistent backup of one node
// taken while another node is being written, restored into a new
// three-node cluster and brought forward to a point in time from the
// backed-up node's binary log.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "galera_prueba.h"
#include "support/servidor_prueba.h"
#include "support/temporal.h"

namespace {

// Removes the restored cluster whatever happens.
struct Restaurado {
  ~Restaurado() {
    ejecutar({NOMINA_GUIONES "/cluster_galera.sh", "eliminar", dir});
  }
  std::string dir = NOMINA_CLUSTER_RESTAURADO;
};

// "rows|sum of the rows' crc32|" of the rows of t23_resp.p that `donde`
// selects, on the server at `puerto`.
std::vector<std::string> resumen(int puerto, const std::string& donde) {
  return filas(puerto,
               "select count(*), sum(crc32(concat_ws('|', id, escritor, n, "
               "relleno))) from t23_resp.p where " +
                   donde);
}

std::string inserciones(int escritor, int cuantas) {
  std::string s = "insert into t23_resp.p (escritor, n, relleno) values ";
  for (int n = 1; n <= cuantas; ++n)
    s += std::string(n == 1 ? "" : ", ") + "(" + std::to_string(escritor) +
         ", " + std::to_string(n) + ", 'lote')";
  return s;
}

// Node 2 is backed up while node 1 takes writes (writer 1). After the
// backup come more of writer 1's rows and a batch of writer 2; then, after
// the moment HASTA, a batch of writer 3 and the emptying of a table. The
// restore into a new cluster brought forward to HASTA holds every row
// written before HASTA and none after: the same rows as the original, the
// same CHECKSUM TABLE on its three nodes, and the table emptied after HASTA
// still full.
TEST(Respaldo, RespaldoBajoCargaYRestauracionHastaUnMomento) {
  std::string informe;
  ASSERT_TRUE(esperar_sano(60, &informe)) << informe;
  ASSERT_EQ(ejecutar_admin("drop database if exists t23_resp; create "
                           "database t23_resp; create table t23_resp.p (id "
                           "int auto_increment primary key, escritor int not "
                           "null, n int not null, relleno varchar(255)); "
                           "create table t23_resp.fija (n int primary key, "
                           "texto varchar(40)); insert into t23_resp.fija "
                           "values (1, 'uno'), (2, 'dos'), (3, 'tres')"),
            "");
  const std::string fija = suma(puerto_nodo(1), "t23_resp.fija");
  DirectorioTemporal tmp;
  const std::string copia = tmp.ruta() + "/respaldo";
  {
    Carga carga(puerto_nodo(1), 1, "t23_resp.p");
    for (int i = 0; i < 500 && carga.confirmadas() < 200; ++i) dormir(20);
    ASSERT_GE(carga.confirmadas(), 200);
    const long long inicio = milisegundos();
    const Hijo r = respaldo({"respaldar", dir_cluster(), "2", copia});
    ASSERT_EQ(r.estado, 0) << r.salida << r.errores;
    std::cout << "medido: respaldo del nodo 2 bajo carga en "
              << milisegundos() - inicio << " ms\n"
              << r.salida;
    const int despues = carga.confirmadas() + 200;
    for (int i = 0; i < 500 && carga.confirmadas() < despues; ++i) dormir(20);
    ASSERT_GE(carga.confirmadas(), despues);
  }
  ASSERT_EQ(ejecutar_admin(inserciones(2, 50)), "");

  // HASTA: the next whole second; what follows is written after it.
  std::time_t hasta = std::time(nullptr) + 1;
  while (std::time(nullptr) < hasta) dormir(20);
  dormir(200);
  char texto[32];
  std::tm local{};
  localtime_r(&hasta, &local);
  std::strftime(texto, sizeof texto, "%Y-%m-%d %H:%M:%S", &local);
  ASSERT_EQ(ejecutar_admin(inserciones(3, 50)), "");
  ASSERT_EQ(ejecutar_admin("delete from t23_resp.fija"), "");
  const auto antes = resumen(puerto_nodo(2), "escritor <> 3");
  ASSERT_EQ(antes.size(), 1u);

  Restaurado restaurado;
  const long long inicio = milisegundos();
  const Hijo r =
      respaldo({"restaurar", copia, restaurado.dir, texto,
                dir_cluster() + "/nodo2/datos"},
               {"NOMINA_CLUSTER_PUERTO=" + std::to_string(base_restaurado())});
  ASSERT_EQ(r.estado, 0) << r.salida << r.errores;
  std::cout << "medido: restauracion en un cluster nuevo en "
            << milisegundos() - inicio << " ms\n"
            << r.salida;
  const Hijo estado =
      ejecutar({NOMINA_GUIONES "/cluster_galera.sh", "estado", restaurado.dir});
  EXPECT_EQ(estado.estado, 0) << estado.salida;

  const int nuevo[] = {base_restaurado(), base_restaurado() + 1,
                       base_restaurado() + 2};
  EXPECT_EQ(resumen(nuevo[0], "escritor <> 3"), antes);
  EXPECT_EQ(resumen(nuevo[0], "escritor = 3"),
            std::vector<std::string>{"0|NULL|"});
  const std::string p = suma(nuevo[0], "t23_resp.p");
  ASSERT_FALSE(p.empty());
  for (int puerto : nuevo) {
    EXPECT_EQ(suma(puerto, "t23_resp.p"), p) << "port " << puerto;
    EXPECT_EQ(suma(puerto, "t23_resp.fija"), fija) << "port " << puerto;
  }
  ejecutar_admin("drop database t23_resp");
}

}  // namespace
