// What the payslip run's tests share: a demo company of its own per test
// (empresa_demo on the test server, so that tests running side by side share
// nothing), recibos_nomina run against it, and the PDFs read back.
//
//   Sumidero sumidero;
//   CompaniaRecibos c;
//   ASSERT_TRUE(c.sembrar(sumidero.puerto()));
//   Hijo h = c.correr("1|||");
//
// or, as a fixture that holds both:
//
//   class Recibos : public PruebaRecibos {};
//   TEST_F(Recibos, Algo) { ASSERT_TRUE(sembrar(3)); c.correr("1|||"); }
#ifndef NOMINA_TESTS_EXAMPLES_RECIBOS_PRUEBA_H
#define NOMINA_TESTS_EXAMPLES_RECIBOS_PRUEBA_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/hijo.h"
#include "support/servidor_prueba.h"
#include "support/sumidero.h"
#include "support/temporal.h"

// The closed payroll of the demo and the password of the demo user.
inline constexpr char kNominaDemo[] = "2024Q0101";
inline constexpr char kClaveDemo[] = "Clave prueba 15";

class CompaniaRecibos {
 public:
  CompaniaRecibos();
  ~CompaniaRecibos();
  CompaniaRecibos(const CompaniaRecibos&) = delete;
  CompaniaRecibos& operator=(const CompaniaRecibos&) = delete;

  // Makes the company with `empleados` employees of `movimientos` movements
  // each, its mail going to the sink at `puerto_correo`, TEMPORALES_DIR
  // `temporales/` and DOCUMENTOS_DIR `documentos/` of dir(), and a PNG logo.
  // False (with the failure recorded) when empresa_demo failed.
  bool sembrar(const std::string& puerto_correo, int empleados = 5,
               int movimientos = 6);

  // The demo user's connection string.
  std::string conexion() const;
  // recibos_nomina with the connection string, `proceso`, `referencia` and
  // `opciones`, and extra environment entries.
  Hijo correr(const std::string& opciones,
              const std::string& referencia = kNominaDemo,
              const std::string& proceso = "|150|",
              const std::vector<std::string>& entorno = {}) const;
  // The same, started and not waited for: its standard output goes to
  // `salida`. The process id, or -1.
  pid_t lanzar(const std::string& opciones, const std::string& salida,
               const std::string& referencia = kNominaDemo,
               const std::vector<std::string>& entorno = {}) const;

  // Runs administrator statements; "" or the error. {base}, {ajustes} and
  // {historica} in them become the quoted names of the three databases.
  std::string sql(std::string sentencias) const;
  // The agent template, as the settings hold it.
  std::string agente() const;

  // The net amount of each employee as the payslip must print it.
  std::map<std::string, std::string> netos(
      const std::string& referencia = kNominaDemo) const;

  const std::string& dir() const { return dir_.ruta(); }
  std::string documentos() const { return dir_.ruta() + "/documentos/"; }
  const std::string& base() const { return base_; }
  const std::string& ajustes() const { return ajustes_; }
  const std::string& historica() const { return historica_; }
  const std::string& usuario() const { return usuario_; }
  const ServidorPrueba& servidor() const { return servidor_; }

 private:
  DirectorioTemporal dir_;
  ServidorPrueba servidor_;
  std::string base_, ajustes_, historica_, usuario_;
};

// A test with an SMTP sink and a demo company of its own, both gone when the
// test ends. The members keep the short names the tests use.
class PruebaRecibos : public ::testing::Test {
 protected:
  // Makes the company with `empleados` employees of `movimientos` movements
  // each, its mail going to the sink. False (with the failure recorded)
  // when the sink did not come up or the company was not made.
  bool sembrar(int empleados, int movimientos = 6);

  Sumidero sumidero;
  CompaniaRecibos c;
};

// Whether `parte` occurs in `texto`.
inline bool contiene(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

// The text of a PDF as pdftotext -layout gives it (pages end in '\f').
std::string texto_pdf(const std::string& ruta);
// The number of pages of a PDF (pdfinfo), -1 when it cannot be read.
int paginas_pdf(const std::string& ruta);

#endif  // NOMINA_TESTS_EXAMPLES_RECIBOS_PRUEBA_H
