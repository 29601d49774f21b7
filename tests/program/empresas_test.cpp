#include "nomina/program/empresas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/hijo.h"
#include "support/temporal.h"

namespace {

// Runs both lookups for `clave` in a child whose working directory is
// <base>/trabajo, so the file read is <base>/07_aconfig/empresas.txt.
// Gives "referencia;numero".
std::string buscar(const std::string& base, const std::string& clave) {
  Hijo h = en_hijo([&] {
    if (chdir((base + "/trabajo").c_str()) != 0) return 99;
    std::string r = referencia_empresa(clave) + ";" + nbd_empresa(clave);
    std::fwrite(r.data(), 1, r.size(), stdout);
    return 0;
  });
  EXPECT_EQ(h.estado, 0);
  return h.salida;
}

class EmpresasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir((dir_.ruta() + "/trabajo").c_str(), 0755);
    mkdir((dir_.ruta() + "/07_aconfig").c_str(), 0755);
  }
  void Escribir(const std::string& contenido) {
    ASSERT_TRUE(
        escribir_archivo(dir_.ruta() + "/07_aconfig/empresas.txt", contenido));
  }
  DirectorioTemporal dir_;
};

TEST_F(EmpresasTest, Lookups) {
  std::string basura;
  for (int c = 1; c < 256; ++c) {
    if (c != '\n') basura += static_cast<char>(c);
  }
  Escribir(basura + "\n" +
           // Only 9 '|': never a company line, even though it holds the keys.
           "NUEVE|x|x|qelvar_emp099|x|x|x|x|x|DUPLICADO FINAL\n"
           "ACME|Acme SA de CV|RFC1|qelvar_emp012xyz|socio "
           "Beta|x|x|x|x|x|DUPLICADO|\n"
           "  Beta  |Beta Servicios|x|1234567890AB|x|x|x|x|x|x|\n"
           "CORTA|Corta|x|0123456789|x|x|x|x|x|x|\n"
           "|Sin referencia|x|qelvar_emp404|x|x|x|x|x|x|\n"
           "LARGA|" +
           std::string(500, 'z') +
           "|x|qelvar_emp777|x|x|x|x|x|x|FINAL|\n"
           "CRLF|Windows|x|qelvar_emp555|x|x|x|x|x|x|\r\n"
           "ULTIMA|sin fin de linea|x|qelvar_emp321|x|x|x|x|x|x|");
  struct Caso {
    const char* clave;
    const char* esperado;
  } casos[] = {
      {"Acme SA", "acme;012"},
      {"DUPLICADO", "acme;012"},       // the 9-'|' line is skipped
      {"Beta", "acme;012"},            // found first inside ACME's fields
      {"Beta Servicios", "beta;AB"},   // field 4 of 12 characters
      {"Corta", "corta;:: error ::"},  // field 4 of 10 characters
      {"Sin referencia", ":: error ::;404"},
      {"FINAL", "larga;777"},  // a line far longer than 199 bytes
      {"Windows", "crlf;555"},
      {"sin fin de linea", "ultima;321"},
      {"acme sa", ":: error ::;:: error ::"},  // case-sensitive
      {"", ":: error ::;:: error ::"},
      {"no esta", ":: error ::;:: error ::"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.clave);
    EXPECT_EQ(buscar(dir_.ruta(), c.clave), c.esperado);
  }
}

TEST_F(EmpresasTest, MissingOrUnusableFile) {
  EXPECT_EQ(buscar(dir_.ruta(), "ACME"), ":: error ::;:: error ::");
  mkdir((dir_.ruta() + "/07_aconfig/empresas.txt").c_str(),
        0755);  // a directory
  EXPECT_EQ(buscar(dir_.ruta(), "ACME"), ":: error ::;:: error ::");
}

}  // namespace
