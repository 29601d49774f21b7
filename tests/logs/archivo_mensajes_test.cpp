#include "nomina/logs/archivo_mensajes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "nomina/context/contexto.h"
#include "support/ajustes_prueba.h"
#include "support/hijo.h"
#include "support/otro_usuario.h"
#include "support/sumidero.h"
#include "support/temporal.h"

namespace {

// What precedes the first message of a process that no web server started:
// nothing (the CGI header belongs to the CGI form).
const char kCabecera[] = "";

// A database server that cannot be reached: proves that a call without the
// temporary directory opens no session.
void sin_servidor() {
  sgbd.servidor = "127.0.0.1";
  sgbd.puerto = std::stoi(puerto_cerrado());
}

// Successive calls on one file: what each adds to it.
TEST(ArchivoMensajes, VidaDelArchivo) {
  DirectorioTemporal dir;
  const std::string ruta = dir.ruta() + "/monitor.txt";
  const struct {
    int escribir;
    const char* encabezado;
    int total, actual;
    const char* linea;
    const char* archivo;  // the whole file afterwards; nullptr: no file
  } pasos[] = {
      {1, "Calculo de nomina", 10, 3, "Empleado 12",
       "Calculo de nomina\n\n000000003 de 000000010 :::: Empleado 12\n"},
      // No header again; 0 + 0 and 5 + -5 give no prefix.
      {1, "Otro", 0, 0, "Solo texto",
       "Calculo de nomina\n\n000000003 de 000000010 :::: Empleado 12\n"
       "Solo texto\n"},
      {1, "Otro", 5, -5, "Suma cero",
       "Calculo de nomina\n\n000000003 de 000000010 :::: Empleado 12\n"
       "Solo texto\nSuma cero\n"},
      {0, "", 0, 0, "", nullptr},
      {0, "", 0, 0, "", nullptr},  // deleting a missing file is no failure
      // After the removal a new file starts with its header.
      {1, "Nuevo", 2, 0, "", "Nuevo\n\n000000000 de 000000002 :::: \n"},
      {1, "", 0, 123456789, "Grande",
       "Nuevo\n\n000000000 de 000000002 :::: \n"
       "123456789 de 000000000 :::: Grande\n"},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.linea);
    Hijo h = en_hijo([&] {
      sin_servidor();
      return archivo_mensajes(p.escribir, 0, ruta, p.encabezado, p.total,
                              p.actual, p.linea);
    });
    EXPECT_EQ(h.estado, 0);
    EXPECT_EQ(h.salida, "");
    if (p.archivo == nullptr)
      EXPECT_FALSE(existe(ruta));
    else
      EXPECT_EQ(leer_archivo(ruta), p.archivo);
  }
}

TEST(ArchivoMensajes, ArchivoQueNoSePuedeAbrirNiBorrar) {
  DirectorioTemporal dir;
  // /proc takes no new files, not even from the superuser.
  for (const std::string& ruta : {std::string("/proc/nomina_t7_monitor.txt"),
                                  dir.ruta() + "/no_existe/monitor.txt"}) {
    Hijo h =
        en_hijo([&] { return archivo_mensajes(1, 0, ruta, "E", 0, 0, "x"); });
    EXPECT_EQ(h.estado, 1);
    EXPECT_EQ(h.salida,
              std::string(kCabecera) +
                  "200: ERROR -> No fue posible crear o abrir archivo de "
                  "mensajes ( monitor de procesos ) en la ubicacion "
                  "determinada, verifique ruta y permisos de escritura del "
                  "directorio destino: " +
                  ruta + "\n");
  }
  // A file of /proc reads but cannot be removed, whoever asks.
  const std::string fijo = "/proc/version";
  Hijo h = en_hijo([&] { return archivo_mensajes(0, 0, fijo, "", 0, 0, ""); });
  EXPECT_EQ(h.estado, 1);
  EXPECT_EQ(h.salida, std::string(kCabecera) +
                          "200: ERROR -> No es posible eliminar archivo "
                          "temporal de mensajes ( monitor de  procesos ): " +
                          fijo +
                          ", verifique configuracion y permisos de lectura y "
                          "escritura.\n");
}

// In a temporary directory that every user writes in, another user has put
// something under the monitor file's name before the run: a link to a file
// of this process's user, a file of his own, a named pipe. Nothing is
// written through it or into it: the call fails with its message, and what
// was there stays as it was.
TEST(ArchivoMensajes, NombreOcupadoPorOtroUsuario) {
  OtroUsuario otro;
  if (!otro.creado()) GTEST_SKIP() << otro.motivo();
  DirectorioTemporal dir;
  const std::string compartido = dir.ruta() + "/temporales";
  ASSERT_TRUE(directorio_compartido(compartido));
  const std::string victima = dir.ruta() + "/nomina.cfg";
  ASSERT_TRUE(escribir_archivo(victima, "original\n"));
  const std::string enlace = compartido + "/enlace.txt";
  const std::string ajeno = compartido + "/ajeno.txt";
  const std::string tuberia = compartido + "/tuberia.txt";
  const struct {
    std::string ruta;
    std::vector<std::string> sembrar;  // run as the other user
  } casos[] = {
      {enlace, {"ln", "-s", victima, enlace}},
      {ajeno, {"sh", "-c", "umask 0; echo ajeno > \"$0\"", ajeno}},
      {tuberia, {"mkfifo", "-m", "666", tuberia}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ruta);
    const Hijo sembrado = otro.ejecutar(c.sembrar);
    ASSERT_EQ(sembrado.estado, 0) << sembrado.errores;
    Hijo h = en_hijo([&] {
      alarm(20);  // a pipe without a reader must not hold the call forever
      return archivo_mensajes(1, 0, c.ruta, "Recibos", 0, 0, "x");
    });
    EXPECT_EQ(h.estado, 1);
    EXPECT_EQ(h.salida, std::string(kCabecera) +
                            "200: ERROR -> El archivo de mensajes ( monitor "
                            "de procesos ) ya existe y no es un archivo "
                            "propio de este proceso, no se escribe en el: " +
                            c.ruta + "\n");
  }
  EXPECT_EQ(leer_archivo(victima), "original\n");
  EXPECT_EQ(leer_archivo(ajeno), "ajeno\n");
  // A deleting call removes the name itself (root may, in that directory),
  // never what a link names, and does not wait on the pipe either.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ruta);
    Hijo h = en_hijo([&] {
      alarm(20);
      return archivo_mensajes(0, 0, c.ruta, "", 0, 0, "");
    });
    EXPECT_EQ(h.estado, 0);
    EXPECT_EQ(h.salida, "");
  }
  EXPECT_EQ(leer_archivo(victima), "original\n");
}

// Under the company's temporary directory, read from the settings database.
class ArchivoMensajesTemporales : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(contexto_prueba(empresa_de_la_prueba()));
    ASSERT_EQ(crear_bd_ajustes(ajustes_de_la_prueba()), "");
  }

  DirectorioTemporal dir_;
};

TEST_F(ArchivoMensajesTemporales, DirectorioSinBlancosAlrededor) {
  AjustesEmpresa a;
  a.temporales_dir = "  " + dir_.ruta() + "/  ";
  ASSERT_EQ(poner_ajustes(ajustes_de_la_prueba(), a), "");
  Hijo h =
      en_hijo([] { return archivo_mensajes(1, 1, "m.txt", "E", 0, 0, "uno"); });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  EXPECT_EQ(leer_archivo(dir_.ruta() + "/m.txt"), "E\n\nuno\n");
  h = en_hijo([] { return archivo_mensajes(0, 1, "m.txt", "", 0, 0, ""); });
  EXPECT_EQ(h.estado, 0);
  EXPECT_FALSE(existe(dir_.ruta() + "/m.txt"));
}

TEST_F(ArchivoMensajesTemporales, FallosDeLaBaseNoEscribenNada) {
  const std::string archivo = dir_.ruta() + "/m.txt";
  const std::string sin_ajustes = "qelvar_t7_sin_ajustes";
  const struct {
    const char* caso;
    std::function<void()> preparar;
    std::string salida;  // the beginning of what is written
  } casos[] = {
      {"tabla vacia", [] {},
       "300: ERROR -> No se encuentra referencia de empresa ( tabla vacia ).\n"},
      {"sin base", [&] { bd.nombre = sin_ajustes; },
       "300: ERROR -> archivo_mensajes() :: Obtiene directorio temporal :: No "
       "es posible ejecutar la instruccion: [ select * from "
       "`zd_t7_sin_ajustes`.`01_11_id_empresa` ]"},
      {"sin servidor",
       [] {
         sin_servidor();
         sgbd.password = "Secreto-t7-703";
       },
       "300: ERROR -> archivo_mensajes() :: Establece conexiones con sgbd :: "
       "No es posible conectar"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Hijo h = en_hijo([&] {
      c.preparar();
      // The file name is absolute, so it would land in the temporary
      // directory's place were the failure ignored.
      return archivo_mensajes(1, 1, archivo, "E", 0, 0, "uno");
    });
    EXPECT_EQ(h.estado, 1);
    EXPECT_EQ(h.salida.rfind(kCabecera + c.salida, 0), 0u) << h.salida;
    EXPECT_EQ(h.salida.find("Secreto-t7-703"), std::string::npos);
    EXPECT_FALSE(existe(archivo));
  }
}

}  // namespace
