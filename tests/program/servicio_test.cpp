// The company's settings as leer_ajustes_empresa reads them, against rows
// that a user allowed to insert into the settings table may add: a row of
// ID_EMPRESA 0 sorts before the company's own and would be "the first row".
// Each case runs in a child, in a working directory of its own whose
// ../07_aconfig/empresas.txt is the companies file (or is missing).
#include "nomina/program/servicio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "nomina/context/contexto.h"
#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "support/ajustes_prueba.h"
#include "support/hijo.h"
#include "support/servidor_prueba.h"
#include "support/temporal.h"

namespace {

const char* nombre(Ajustes a) {
  switch (a) {
    case Ajustes::kLeidos:
      return "kLeidos";
    case Ajustes::kSinFilas:
      return "kSinFilas";
    case Ajustes::kFallaConsulta:
      return "kFallaConsulta";
  }
  return "?";
}

TEST(LeerAjustesEmpresa, SoloLaFilaDeLaEmpresa) {
  ASSERT_TRUE(contexto_prueba(empresa_de_la_prueba()));
  const std::string ajustes = ajustes_de_la_prueba();
  const std::string tabla = sql_tabla(ajustes, "01_11_id_empresa");
  ASSERT_EQ(crear_bd_ajustes(ajustes), "");
  AjustesEmpresa a;
  a.temporales_dir = "/empresa/";
  ASSERT_EQ(poner_ajustes(ajustes, a), "");  // ID_EMPRESA 1
  const std::string plantar =
      "replace into " + tabla +
      " (ID_EMPRESA, TEMPORALES_DIR, CORREO_AGENTE) values (0, '/plantado/', "
      "'touch /tmp/plantado')";
  const std::string quitar = "delete from " + tabla + " where ID_EMPRESA = 0";

  // A companies file whose line names the company by its database and
  // gives `numero` as characters 11 to 13 of its fourth field.
  auto linea = [](const std::string& base, const std::string& numero) {
    return "DEMO|Empresa de prueba|x|qelvar_emp" + numero + "|" + base +
           "|x|x|x|x|x|\n";
  };
  const std::string base = empresa_de_la_prueba();
  const struct {
    const char* caso;
    bool plantada;
    const char* empresas;  // nullptr: no companies file
    std::string contenido;
    Ajustes esperado;
    std::string temporales;  // read when kLeidos; else the start of mensaje
  } casos[] = {
      {"one row, no companies file", false, nullptr, "", Ajustes::kLeidos,
       "/empresa/"},
      {"planted row, no companies file", true, nullptr, "",
       Ajustes::kFallaConsulta,
       "Hay 2 filas en " + tabla +
           " y el archivo de empresas ../07_aconfig/empresas.txt no da el "
           "ID_EMPRESA de la base " +
           base + ": no se lee ninguna."},
      {"planted row, the file names company 001", true, "", linea(base, "001"),
       Ajustes::kLeidos, "/empresa/"},
      {"the file names a company without a row", true, "", linea(base, "007"),
       Ajustes::kSinFilas, ""},
      {"the file names only other companies", true, "",
       linea("qelvar_otra", "001"), Ajustes::kFallaConsulta, "Hay 2 filas en "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    ASSERT_EQ(ejecutar_admin(c.plantada ? plantar : quitar), "");
    DirectorioTemporal dir;
    const std::string trabajo = dir.ruta() + "/bin";
    ASSERT_EQ(mkdir(trabajo.c_str(), 0755), 0);
    if (c.empresas != nullptr) {
      ASSERT_EQ(mkdir((dir.ruta() + "/07_aconfig").c_str(), 0755), 0);
      ASSERT_TRUE(escribir_archivo(dir.ruta() + "/07_aconfig/empresas.txt",
                                   c.contenido));
    }
    Hijo h = en_hijo([&] {
      if (chdir(trabajo.c_str()) != 0) return 99;
      CL005_BD_MYSQL sesion;
      if (conectar_con_sgbd(sesion) != 1) return 98;
      const Ajustes leidos = leer_ajustes_empresa(sesion);
      const std::string mensaje = sesion.mensaje;  // before valor_campo
      std::printf("%s\n%d\n%s\n%s\n", nombre(leidos), sesion.num_registros,
                  sesion.valor_campo("TEMPORALES_DIR", 1).c_str(),
                  mensaje.c_str());
      sesion.desconectar_sgbd();
      return 0;
    });
    ASSERT_EQ(h.estado, 0) << h.salida;
    EXPECT_EQ(h.salida.find("/plantado/"), std::string::npos) << h.salida;
    const std::string esperado = std::string(nombre(c.esperado)) + "\n";
    EXPECT_EQ(h.salida.rfind(esperado, 0), 0u) << h.salida;
    if (c.esperado == Ajustes::kLeidos) {
      EXPECT_EQ(h.salida, esperado + "1\n" + c.temporales + "\n\n");
    } else if (c.esperado == Ajustes::kFallaConsulta) {
      EXPECT_NE(h.salida.find("\n" + c.temporales), std::string::npos)
          << h.salida;
    }
  }
}

}  // namespace
