#include "nomina/context/contexto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "nomina/context/internal/forma_cgi.h"
#include "support/hijo.h"

namespace {

const std::string kCabecera = "Content-type: text/html\n\n";
// What follows the header in the CGI form: the start of an HTML5 document
// that declares UTF-8, titled with the program's identifier.
const std::string kDocumento =
    "<!DOCTYPE html>\n<html lang=\"es\">\n<head><meta charset=\"utf-8\">"
    "<title>tarelk_07</title></head>\n<body>\n";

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

// In the CGI form the line goes into an HTML page: request text echoed in a
// message (a user name, a payroll type) is escaped there, and only there.
TEST(Mensajes, EscapedOnlyInCgiForm) {
  const std::string texto =
      "130: ERROR -> Usuario: <img src=x onerror=alert(1)>, tipo: "
      "Q01' or \"1\"=\"1\" & x";
  const std::string escapado =
      "130: ERROR -&gt; Usuario: &lt;img src=x onerror=alert(1)&gt;, tipo: "
      "Q01&#39; or &quot;1&quot;=&quot;1&quot; &amp; x";
  struct Caso {
    const char* nombre;
    int t_apl;
    bool forma_cgi;     // entrar took the CGI form
    bool servidor_web;  // GATEWAY_INTERFACE set
    std::string salida;
  } casos[] = {
      {"cgi form", 2, true, true, escapado},
      {"cgi form, server sets no GATEWAY_INTERFACE", 2, true, false, escapado},
      {"command line", 1, false, false, texto},
      {"command line started from a web server", 1, false, true, texto},
      // Before entrar has decided (t_apl starts at 2), or without entrar.
      {"undecided, under a web server", 2, false, true, escapado},
      {"undecided, outside a web server", 2, false, false, texto},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Hijo h = en_hijo([&] {
      t_apl = c.t_apl;
      if (c.forma_cgi) nomina::detail::tomar_forma_cgi();
      if (c.servidor_web)
        setenv("GATEWAY_INTERFACE", "CGI/1.1", 1);
      else
        unsetenv("GATEWAY_INTERFACE");
      mensajes(texto);
      return 0;
    });
    const bool cgi = c.salida != texto;
    EXPECT_EQ(h.salida, kCabecera + (cgi ? kDocumento : "") + c.salida + "\n");
  }
}

// A page the program built itself goes out as it stands, after the header
// when nothing came before it; the header is still written only once.
TEST(Mensajes, PageSharesTheHeader) {
  struct Caso {
    const char* nombre;
    void (*cuerpo)();
    std::string salida;
  } casos[] = {
      {"page alone", [] { pagina_html("<p>a &amp; b</p>\n"); },
       kCabecera + "<p>a &amp; b</p>\n"},
      {"message, then page",
       [] {
         nomina::detail::tomar_forma_cgi();
         mensajes("300: ERROR -> <x>");
         pagina_html("<table></table>");
       },
       kCabecera + kDocumento + "300: ERROR -&gt; &lt;x&gt;\n<table></table>"},
      {"page, then message",
       [] {
         pagina_html("<p>1</p>\n");
         mensajes("AVISO :::: a");
       },
       kCabecera + "<p>1</p>\nAVISO :::: a\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Hijo h = en_hijo([&] {
      c.cuerpo();
      return 0;
    });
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
