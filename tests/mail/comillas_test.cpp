#include "nomina/mail/comillas.h"

#include <gtest/gtest.h>

#include <string>

#include "support/hijo.h"

namespace {

struct Caso {
  const char* valor;
  const char* palabra;
  const char* leido;  // what the shell makes of the word
};

const Caso kCasos[] = {
    {"ab", "'ab'", "ab"},
    {"", "''", ""},
    {"it's", "'it'\\''s'", "it's"},
    {"''", "''\\'''\\'''", "''"},
    {"$(touch F); `x` | y && z > w", "'$(touch F); `x` | y && z > w'",
     "$(touch F); `x` | y && z > w"},
    {"a\nb", "'a\nb'", "a\nb"},
    {"\\", "'\\'", "\\"},
    // A pair of double quotes delimits the word; its inside is escaped.
    {"\"a $b `c` \\d \"e\"\"", "\"a \\$b \\`c\\` \\\\d \\\"e\\\"\"",
     "a $b `c` \\d \"e\""},
    {"\"\"", "\"\"", ""},
    {"\"it's; $(x)\"", "\"it's; \\$(x)\"", "it's; $(x)"},
    // One quote, or a quote at one end only, is no pair.
    {"\"", "'\"'", "\""},
    {"\"abc", "'\"abc'", "\"abc"},
    {"abc\"", "'abc\"'", "abc\""},
};

// What /bin/sh reads from `palabra`, through printf so that every byte shows.
std::string leido_por_el_shell(const std::string& palabra) {
  Hijo h = ejecutar({"/bin/sh", "-c", "printf '%s|' " + palabra});
  EXPECT_EQ(h.estado, 0) << palabra;
  return h.salida;
}

TEST(ComillasShell, TablaDeCasos) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.valor);
    EXPECT_EQ(comillas_shell(c.valor), c.palabra);
    // Exactly one argument, holding exactly the expected bytes.
    EXPECT_EQ(leido_por_el_shell(comillas_shell(c.valor)),
              std::string(c.leido) + "|");
    EXPECT_EQ(lectura_shell(c.valor), c.leido);
  }
}

// Every byte from 1 to 255 in both forms survives the shell unchanged.
TEST(ComillasShell, TodosLosBytes) {
  std::string todos;
  for (int b = 1; b < 256; ++b) todos += static_cast<char>(b);
  EXPECT_EQ(leido_por_el_shell(comillas_shell(todos)), todos + "|");
  EXPECT_EQ(leido_por_el_shell(comillas_shell("\"" + todos + "\"")),
            todos + "|");
}

}  // namespace
