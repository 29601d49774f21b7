#include "nomina/files/recodificar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "nomina/files/ejecutar.h"
#include "nomina/files/internal/ejecutar.h"
#include "sin_privilegios.h"
#include "support/hijo.h"
#include "support/temporal.h"

namespace {

// What precedes the first message of a process that no web server started:
// nothing (the CGI header belongs to the CGI form).
const std::string kCabecera = "";
const std::string kLatino = "ni\xf1o \xa4 5\n";  // 0xA4 is the euro sign
const std::string kUtf8 = "ni\xc3\xb1o \xe2\x82\xac 5\n";

std::string msj_convertir(const std::string& origen) {
  return "400: ERROR -> No fue posible cambiar la codificacion del archivo: " +
         origen + ", verifique permisos de lectura y escritura.\n";
}

// Every name reaches iconv as one file argument: no shell reads it and a
// leading '-' is not an option. Relative names are taken in the temporary
// directory, absolute ones as they stand.
TEST(Utf8ConverArchivo, ConvertsAndDeletesSource) {
  const char* nombres[][2] = {
      {"extracto.txt", "extracto_utf8.txt"},
      {"con espacios.txt", "destino con espacios.txt"},
      {"comillas '\"`.txt", "d;$(touch pwned);.txt"},
      {"$(touch pwned)", "`touch pwned`"},
      {"-f", "--version"},
      {"-", "-t"},
      {"*", "a&b|c"},
  };
  for (const auto& n : nombres) {
    SCOPED_TRACE(n[0]);
    DirectorioTemporal dir;
    const std::string d = dir.ruta() + "/";
    ASSERT_TRUE(escribir_archivo(d + n[0], kLatino));
    Hijo h = en_hijo([&] {
      if (chdir(d.c_str()) != 0) return 99;
      return utf8_conver_archivo(n[0], n[1]);
    });
    EXPECT_EQ(h.estado, 0);
    EXPECT_EQ(h.salida, "");
    EXPECT_EQ(leer_archivo(d + n[1]), kUtf8);
    EXPECT_FALSE(existe(d + n[0]));
    EXPECT_FALSE(existe(d + "pwned"));
  }
}

TEST(Utf8ConverArchivo, AbsolutePathsAndEveryByte) {
  DirectorioTemporal dir;
  std::string latino;
  for (int c = 1; c < 256; ++c) latino += static_cast<char>(c);
  const std::string origen = dir.ruta() + "/todos.txt";
  const std::string destino = dir.ruta() + "/todos_utf8.txt";
  ASSERT_TRUE(escribir_archivo(origen, latino));
  ASSERT_TRUE(escribir_archivo(destino, std::string(1000, 'x')));  // truncated
  Hijo h = en_hijo([&] { return utf8_conver_archivo(origen, destino); });
  ASSERT_EQ(h.estado, 0);
  // Converting back gives the original bytes.
  const std::string regreso = dir.ruta() + "/regreso.txt";
  ASSERT_EQ(
      ejecutar_programa({"iconv", "-f", "UTF-8", "-t", "ISO-8859-15", destino},
                        regreso),
      0);
  EXPECT_EQ(leer_archivo(regreso), latino);
}

// Failures of the conversion: the source stays as it was.
TEST(Utf8ConverArchivo, ConversionFailures) {
  DirectorioTemporal dir;
  const std::string d = dir.ruta() + "/";
  const std::string origen = d + "origen.txt";
  ASSERT_TRUE(escribir_archivo(origen, kLatino));
  ASSERT_EQ(link(origen.c_str(), (d + "duro.txt").c_str()), 0);
  ASSERT_EQ(symlink("origen.txt", (d + "enlace.txt").c_str()), 0);
  mkdir((d + "sub").c_str(), 0755);
  struct Caso {
    std::string origen, destino;
  } casos[] = {
      {origen, origen},              // the same file named twice
      {origen, d + "./origen.txt"},  // ... spelt differently
      {origen, d + "sub/../origen.txt"},
      {origen, d + "duro.txt"},       // ... through a hard link
      {origen, d + "enlace.txt"},     // ... through a symbolic link
      {origen, ""},                   // no destination
      {origen, d + "no/existe.txt"},  // destination cannot be created
      {origen, d + "sub"},            // destination is a directory
      {d + "falta.txt", d + "falta_utf8.txt"},
      {d + "sub", d + "sub_utf8.txt"},  // source is a directory
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.origen + " -> " + c.destino);
    Hijo h = en_hijo([&] { return utf8_conver_archivo(c.origen, c.destino); });
    EXPECT_EQ(h.estado, 1);
    EXPECT_EQ(h.salida, kCabecera + msj_convertir(c.origen));
    EXPECT_EQ(leer_archivo(origen), kLatino);
  }
  EXPECT_TRUE(existe(d + "sub"));
}

TEST(Utf8ConverArchivo, ConverterNotInstalled) {
  DirectorioTemporal dir, vacio;
  const std::string origen = dir.ruta() + "/origen.txt";
  ASSERT_TRUE(escribir_archivo(origen, kLatino));
  Hijo h = en_hijo([&] {
    setenv("PATH", vacio.ruta().c_str(), 1);
    return utf8_conver_archivo(origen, dir.ruta() + "/destino.txt");
  });
  EXPECT_EQ(h.estado, 1);
  EXPECT_EQ(h.salida, kCabecera + msj_convertir(origen));
  EXPECT_EQ(leer_archivo(origen), kLatino);
}

// The converter's exit status alone decides: a failing run leaves the source.
TEST(Utf8ConverArchivo, ConverterFailsThroughHook) {
  DirectorioTemporal dir;
  const std::string origen = dir.ruta() + "/-origen.txt";
  ASSERT_TRUE(escribir_archivo(origen, kLatino));
  Hijo h = en_hijo([&] {
    static std::vector<std::string> visto;
    nomina::detail::sustituir_ejecutar_programa(
        [](const std::vector<std::string>& argumentos, const std::string&) {
          visto = argumentos;
          return 128 + 9;
        });
    int rc = utf8_conver_archivo("-origen.txt", "d.txt");
    const std::vector<std::string> esperado = {
        "iconv", "-f", "ISO-8859-15", "-t", "UTF-8", "--", "./-origen.txt"};
    return rc == 1 && visto == esperado ? 0 : 1;
  });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, kCabecera + msj_convertir("-origen.txt"));
  EXPECT_EQ(leer_archivo(origen), kLatino);
}

TEST(Utf8ConverArchivo, SourceCannotBeDeleted) {
  DirectorioTemporal entrada, salida;
  const std::string origen = entrada.ruta() + "/origen.txt";
  const std::string destino = salida.ruta() + "/destino.txt";
  ASSERT_TRUE(escribir_archivo(origen, kLatino));
  chmod(origen.c_str(), 0644);
  chmod(entrada.ruta().c_str(), 0555);  // its entries cannot be removed
  chmod(salida.ruta().c_str(), 0777);
  Hijo h = en_hijo([&] {
    if (!sin_privilegios()) return 99;
    return utf8_conver_archivo(origen, destino);
  });
  EXPECT_EQ(h.estado, 1);
  EXPECT_EQ(h.salida,
            kCabecera +
                "400: ERROR -> No fue posible eliminar el archivo original: " +
                origen + ", verifique permisos de lectura y escritura.\n");
  EXPECT_EQ(leer_archivo(destino), kUtf8);
  EXPECT_EQ(leer_archivo(origen), kLatino);
}

}  // namespace
