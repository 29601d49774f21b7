#include "nomina/context/contexto.h"

#include <gtest/gtest.h>

#include <string>

#include "support/hijo.h"

namespace {

const std::string kCabecera = "Content-type: text/html\n\n";

// The header goes once, in front of the first message, whatever the text;
// an empty text is still a line of its own.
TEST(Mensajes, HeaderOnceThenLinesInOrder) {
  struct Caso {
    const char* nombre;
    void (*cuerpo)();
    int cuenta;
    std::string salida;
  } casos[] = {
      {"none", [] {}, 0, ""},
      {"empty first", [] { mensajes(""); }, 1, kCabecera + "\n"},
      {"three",
       [] {
         mensajes("114: ERROR -> El usuario no es valido.");
         mensajes(" ");
         mensajes("AVISO :::: uno");
       },
       3,
       kCabecera +
           "114: ERROR -> El usuario no es valido.\n \nAVISO :::: uno\n"},
      {"bytes kept", [] { mensajes(std::string("a\0b\xf1", 4)); }, 1,
       kCabecera + std::string("a\0b\xf1\n", 5)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Hijo h = en_hijo([&] {
      c.cuerpo();
      return c_msj;
    });
    EXPECT_EQ(h.estado, c.cuenta);  // c_msj counts every call
    EXPECT_EQ(h.salida, c.salida);
  }
}

// The command-line form (t_apl 1) gets the header too.
TEST(Mensajes, HeaderAlsoFromCommandLine) {
  Hijo h = en_hijo([] {
    t_apl = 1;
    mensajes("110: ERROR -> x");
    mensajes("111: ERROR -> y");
    return c_msj;
  });
  EXPECT_EQ(h.estado, 2);
  EXPECT_EQ(h.salida, kCabecera + "110: ERROR -> x\n111: ERROR -> y\n");
  EXPECT_EQ(h.errores, "");
}

TEST(Contexto, InitialValues) {
  EXPECT_STREQ(idp, "tarelk_07");
  EXPECT_EQ(idprog, "tarelk_07");
  EXPECT_EQ(t_apl, 2);
  EXPECT_EQ(c_msj, 0);
  EXPECT_EQ(entorno.consulta + entorno.metodo + entorno.ip_cliente +
                entorno.agente_usuario,
            "");
  EXPECT_EQ(parametros.cadena_conexion + parametros.cadena_proceso +
                parametros.parametro3 + parametros.parametro4 +
                parametros.parametro5,
            "");
  EXPECT_EQ(sgbd.servidor + sgbd.usuario + sgbd.password, "");
  EXPECT_EQ(sgbd.puerto, 0);
  EXPECT_EQ(bd.nombre + bd.dato6 + bd.dato7 + bd.historica + bd.dato9 +
                bd.dato10 + bd.dato11,
            "");
  EXPECT_EQ(proceso.numero, 0);
  EXPECT_EQ(permisos.insertar + permisos.actualizar + permisos.borrar, 0);
  EXPECT_EQ(
      permisos.tipos_nom + permisos.areas + permisos.campos + permisos.procesos,
      "");
}

}  // namespace
