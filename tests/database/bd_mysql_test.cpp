#include "database/bd_mysql.h"

#include <gtest/gtest.h>

#include "database/sql.h"
#include "support/servidor_prueba.h"

namespace {

TEST(BdMysql, ConectaConsultaYDesconecta) {
  ServidorPrueba s;
  if (!servidor_prueba(&s)) return;
  CL005_BD_MYSQL bd;
  ASSERT_EQ(bd.conectar_sgbd(s.host, s.usuario, s.password, s.puerto), 1) << bd.mensaje;
  ASSERT_EQ(bd.ejecutar_isql(1, "select 1 as UNO, 'Ñandú' as DOS"), 1) << bd.mensaje;
  EXPECT_EQ(bd.num_registros, 1);
  EXPECT_EQ(bd.valor_campo("dos", 1), "Ñandú");
  bd.desconectar_sgbd();
}

}  // namespace
