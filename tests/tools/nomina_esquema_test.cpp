// nomina_esquema prints statements that make a whole company database on the
// server, and refuses names that the unquoted catalogue cannot carry.
#include <gtest/gtest.h>

#include <string>

#include "nomina/database/bd_mysql.h"
#include "nomina/database/tablas.h"
#include "support/hijo.h"
#include "support/servidor_prueba.h"

namespace {

const char kEmpresa[] = "t15_qelvar_esq";
const char kAjustes[] = "t15_zd_esq";
const char kHistorica[] = "t15_esq_hist";

class NominaEsquema : public ::testing::Test {
 protected:
  void SetUp() override { borrar(); }
  void TearDown() override { borrar(); }
  static void borrar() {
    for (const char* b : {kEmpresa, kAjustes, kHistorica})
      ejecutar_admin(std::string("drop database if exists ") + b);
  }
};

TEST_F(NominaEsquema, CreaLaBaseDeLaEmpresaCompleta) {
  const Hijo h =
      ejecutar({NOMINA_ESQUEMA, kEmpresa, "--nomina", "2024Q0101",
                "--empleados", std::string(kHistorica) + ".e2024q0101"});
  ASSERT_EQ(h.estado, 0) << h.errores;
  ASSERT_EQ(ejecutar_admin(h.salida), "") << h.salida;

  CL005_BD_MYSQL bd;
  ASSERT_TRUE(conectar_prueba(&bd));
  // Every table where the services look for it, each with a primary key.
  ASSERT_EQ(bd.ejecutar_isql(
                1,
                "select t.TABLE_SCHEMA, t.TABLE_NAME, count(k.COLUMN_NAME) as "
                "CLAVE from information_schema.tables t left join "
                "information_schema.key_column_usage k on k.TABLE_SCHEMA = "
                "t.TABLE_SCHEMA and k.TABLE_NAME = t.TABLE_NAME and "
                "k.CONSTRAINT_NAME = 'PRIMARY' where t.TABLE_SCHEMA in (" +
                    bd.literal(kEmpresa) + ", " + bd.literal(kAjustes) + ", " +
                    bd.literal(kHistorica) +
                    ") group by t.TABLE_SCHEMA, t.TABLE_NAME"),
            1)
      << bd.mensaje;
  EXPECT_EQ(bd.num_registros, 20 + 3);
  for (int r = 1; r <= bd.num_registros; ++r) {
    const std::string base = bd.valor_campo("TABLE_SCHEMA", r);
    const std::string tabla = bd.valor_campo("TABLE_NAME", r);
    SCOPED_TRACE(base + "." + tabla);
    EXPECT_NE(bd.valor_campo("CLAVE", r), "0");
    const bool de_ajustes =
        tabla == "01_11_id_empresa" || tabla == "01_91_bitacora_mov";
    const char* esperada = de_ajustes              ? kAjustes
                           : tabla == "e2024q0101" ? kHistorica
                                                   : kEmpresa;
    EXPECT_EQ(base, esperada);
  }
  bd.desconectar_sgbd();
}

// A name the catalogue cannot carry, or a line getopt_long cannot read,
// writes the reason and the usage line to standard error, nothing to the
// output that goes to the server's client, and ends with 1.
TEST(NominaEsquemaUso, NombresQueNoSonSimplesDanElUso) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {},
           {"a;drop database x"},
           {"a`b"},
           {"123"},
           {"empresa", "--nomina"},
           {"empresa", "--nomina", "x y"},
           {"empresa", "--empleados", "sinpunto"},
           {"empresa", "--otra", "x"},
           {"empresa", "sobra"}}) {
    std::vector<std::string> linea = {NOMINA_ESQUEMA};
    linea.insert(linea.end(), args.begin(), args.end());
    const Hijo h = ejecutar(linea);
    SCOPED_TRACE(args.empty() ? "" : args[0]);
    EXPECT_EQ(h.estado, 1);
    EXPECT_EQ(h.salida, "");
    EXPECT_EQ(h.errores.rfind("nomina_esquema: ", 0), 0u) << h.errores;
    EXPECT_NE(h.errores.find("\nERROR :: USO :: nomina_esquema "),
              std::string::npos)
        << h.errores;
  }
}

}  // namespace
