#include "database/sql.h"

#include <gtest/gtest.h>

namespace {

TEST(Sql, Literal) {
  EXPECT_EQ(sql_literal("O'Brien\\"), "'O''Brien\\\\'");
  EXPECT_EQ(sql_literal("O'Brien\\", true), "'O''Brien\\'");
  EXPECT_EQ(sql_identificador("a`b"), "`a``b`");
}

}  // namespace
