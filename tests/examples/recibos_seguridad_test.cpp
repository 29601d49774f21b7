// The payslip run against another local user who shares its directories:
// a user made for the test (OtroUsuario) plants directories and links in a
// TEMPORALES_DIR and a DOCUMENTOS_DIR open to everyone, acting as himself
// (setpriv). What he planted must gain him nothing and destroy nothing.
// Needs root; skipped otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "examples/recibos_prueba.h"
#include "support/otro_usuario.h"
#include "support/sumidero.h"

namespace {

namespace fs = std::filesystem;

class Intruso : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << intruso_.motivo();
    ASSERT_TRUE(intruso_.creado()) << intruso_.motivo();
    ASSERT_TRUE(sumidero_.activo());
    ASSERT_TRUE(c_.sembrar(sumidero_.puerto(), 2));
    // Shared directories, as a careless installation leaves them; the
    // test's own directory must let the other user reach them.
    chmod(c_.dir().c_str(), 0755);
    for (const std::string& d : {c_.dir() + "/temporales", c_.documentos()})
      ASSERT_EQ(chmod(d.c_str(), 01777), 0);
    // What he would like to destroy or read.
    victima_ = c_.dir() + "/victima";
    ASSERT_EQ(mkdir(victima_.c_str(), 0700), 0);
    ASSERT_TRUE(escribir_archivo(victima_ + "/importante.txt", "importante"));
  }

  // Runs a command as the other user.
  Hijo como_intruso(const std::vector<std::string>& orden) {
    return intruso_.ejecutar(orden);
  }

  void victima_intacta() {
    EXPECT_EQ(leer_archivo(victima_ + "/importante.txt"), "importante");
    int entradas = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(victima_))
      ++entradas;
    EXPECT_EQ(entradas, 1);
  }

  OtroUsuario intruso_;
  Sumidero sumidero_;
  CompaniaRecibos c_;
  std::string victima_;
};

// Directories and links made in advance in TEMPORALES_DIR under the names a
// run might use: the run works in a directory of its own, and nothing of
// his is followed, filled or emptied.
TEST_F(Intruso, TemporalesPreparados) {
  const std::string t = c_.dir() + "/temporales/";
  // Directories named as working directories were, with links named after
  // the payslips, and one name that is itself a link to the victim.
  for (const char* d :
       {"recibos_2024Q0101_AAAAAA", "recibos_2024Q0101_20240101_000000"}) {
    ASSERT_EQ(como_intruso({"mkdir", "-m", "0777", t + d}).estado, 0);
    ASSERT_EQ(como_intruso({"ln", "-s", victima_ + "/importante.txt",
                            t + d + "/recibo_00000001.pdf"})
                  .estado,
              0);
  }
  ASSERT_EQ(como_intruso({"ln", "-s", victima_, t + "recibos_2024Q0101_BBBBBB"})
                .estado,
            0);
  const Hijo h = c_.correr("1|||");
  EXPECT_EQ(h.estado, 0) << h.salida;
  EXPECT_TRUE(contiene(h.salida, "enviados: 2,")) << h.salida;
  victima_intacta();
  // His directories hold what he put there and nothing else.
  for (const char* d :
       {"recibos_2024Q0101_AAAAAA", "recibos_2024Q0101_20240101_000000"}) {
    std::vector<std::string> nombres;
    for (const auto& e : fs::directory_iterator(t + d))
      nombres.push_back(e.path().filename());
    EXPECT_EQ(nombres, std::vector<std::string>{"recibo_00000001.pdf"}) << d;
    EXPECT_TRUE(fs::is_symlink(t + d + "/recibo_00000001.pdf"));
  }
  EXPECT_TRUE(fs::is_symlink(t + "recibos_2024Q0101_BBBBBB"));
}

// Without DOCUMENTOS_DIR the journal lives in a directory of TEMPORALES_DIR
// whose name anyone can make first: made by him, or a link to the victim,
// it is refused before anything is done.
TEST_F(Intruso, DiarioEnTemporalesAjeno) {
  ASSERT_EQ(c_.sql("update {ajustes}.`01_11_id_empresa` set DOCUMENTOS_DIR "
                   "= ''"),
            "");
  const std::string d =
      c_.dir() + "/temporales/recibos_" + c_.base() + "_2024Q0101_diario";
  for (const bool enlace : {true, false}) {
    SCOPED_TRACE(enlace ? "link" : "his directory");
    fs::remove(d);
    ASSERT_EQ((enlace ? como_intruso({"ln", "-s", victima_, d})
                      : como_intruso({"mkdir", "-m", "0777", d}))
                  .estado,
              0);
    const Hijo h = c_.correr("1|||");
    EXPECT_EQ(h.estado, 2) << h.salida;
    EXPECT_TRUE(contiene(h.salida, "200: ERROR -> recibos_nomina() :: "))
        << h.salida;
    EXPECT_EQ(sumidero_.recibidos(), 0);
    victima_intacta();
    EXPECT_FALSE(fs::exists(d + "/diario_recibos.txt"));
  }
  // Once it is gone the run makes its own, private one.
  fs::remove(d);
  const Hijo h = c_.correr("1|||");
  EXPECT_EQ(h.estado, 0) << h.salida;
  struct stat e;
  ASSERT_EQ(lstat(d.c_str(), &e), 0);
  EXPECT_TRUE(S_ISDIR(e.st_mode));
  EXPECT_EQ(e.st_mode & 0777, 0700u);
}

// In a DOCUMENTOS_DIR open to everyone: the payroll's directory made by him
// (with a journal claiming everyone was mailed, and links named after the
// payslips), or a link to the victim, is refused; links planted in the
// run's own directory are replaced, never written through.
TEST_F(Intruso, DocumentosPreparados) {
  const std::string d = c_.documentos() + "2024Q0101";
  ASSERT_EQ(como_intruso({"ln", "-s", victima_, d}).estado, 0);
  Hijo h = c_.correr("1|||");
  EXPECT_EQ(h.estado, 2) << h.salida;
  victima_intacta();

  fs::remove(d);
  ASSERT_EQ(como_intruso({"mkdir", "-m", "0777", d}).estado, 0);
  ASSERT_EQ(
      como_intruso({"sh", "-c",
                    "printf 'enviado|00000001|x|\\nenviado|00000002|x|\\n'"
                    " > " +
                        d + "/diario_recibos.txt"})
          .estado,
      0);
  h = c_.correr("1|||");
  EXPECT_EQ(h.estado, 2) << h.salida;
  EXPECT_EQ(sumidero_.recibidos(), 0);

  // His link inside a directory that is the run's own.
  fs::remove_all(d);
  ASSERT_EQ(mkdir(d.c_str(), 01777), 0);
  ASSERT_EQ(chmod(d.c_str(), 01777), 0);
  ASSERT_EQ(como_intruso({"ln", "-s", victima_ + "/importante.txt",
                          d + "/recibo_00000001.pdf"})
                .estado,
            0);
  h = c_.correr("1|||");
  EXPECT_EQ(h.estado, 0) << h.salida;
  victima_intacta();
  EXPECT_FALSE(fs::is_symlink(d + "/recibo_00000001.pdf"));
  EXPECT_EQ(leer_archivo(d + "/recibo_00000001.pdf").rfind("%PDF", 0), 0u);
}

}  // namespace
