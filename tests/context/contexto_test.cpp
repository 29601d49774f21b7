#include "nomina/context/contexto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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

// Runs `cuerpo` in a child started as a web server starts a CGI program
// (GATEWAY_INTERFACE set) or as a shell starts it (not set).
Hijo en_hijo_bajo(bool servidor_web, const std::function<void()>& cuerpo) {
  return en_hijo([&] {
    if (servidor_web)
      setenv("GATEWAY_INTERFACE", "CGI/1.1", 1);
    else
      unsetenv("GATEWAY_INTERFACE");
    cuerpo();
    return c_msj;
  });
}

// Under a web server the header goes once, in front of the first message,
// whatever the text; an empty text is still a line of its own. (t_apl 1:
// the command-line form, so the text is not escaped.)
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
    Hijo h = en_hijo_bajo(true, [&] {
      t_apl = 1;
      c.cuerpo();
    });
    EXPECT_EQ(h.estado, c.cuenta);  // c_msj counts every call
    EXPECT_EQ(h.salida, c.salida);
  }
}

// Started from a shell, a program writes its messages as plain lines, with
// no CGI header, before entrar has run as after it took the command line
// form; once entrar takes the CGI form (one argument) the page begins.
TEST(Mensajes, NoHeaderOutsideAWebServer) {
  struct Caso {
    const char* nombre;
    void (*cuerpo)();
    std::string salida;
  } casos[] = {
      {"before entrar",
       [] {
         mensajes("100: ERROR -> x");
         mensajes("AVISO :::: y");
       },
       "100: ERROR -> x\nAVISO :::: y\n"},
      {"command line form",
       [] {
         t_apl = 1;
         mensajes("110: ERROR -> x");
       },
       "110: ERROR -> x\n"},
      {"a page of the program's own", [] { pagina_html("<p>1</p>\n"); },
       "<p>1</p>\n"},
      {"entrar takes the cgi form",
       [] {
         mensajes("a");
         nomina::detail::tomar_forma_cgi();
         mensajes("<b>");
       },
       "a\n" + kCabecera + kDocumento + "&lt;b&gt;\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Hijo h = en_hijo_bajo(false, c.cuerpo);
    EXPECT_EQ(h.salida, c.salida);
    EXPECT_EQ(h.errores, "");
  }
}

// In the CGI form the line goes into an HTML page: request text echoed in a
// message (a user name, a payroll type) is escaped there, and only there.
// The header goes wherever a web server started the program or entrar took
// the CGI form.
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
    bool cabecera;
    std::string salida;
  } casos[] = {
      {"cgi form", 2, true, true, true, escapado},
      {"cgi form, server sets no GATEWAY_INTERFACE", 2, true, false, true,
       escapado},
      {"command line", 1, false, false, false, texto},
      {"command line started from a web server", 1, false, true, true, texto},
      // Before entrar has decided (t_apl starts at 2), or without entrar.
      {"undecided, under a web server", 2, false, true, true, escapado},
      {"undecided, outside a web server", 2, false, false, false, texto},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Hijo h = en_hijo_bajo(c.servidor_web, [&] {
      t_apl = c.t_apl;
      if (c.forma_cgi) nomina::detail::tomar_forma_cgi();
      mensajes(texto);
    });
    const bool cgi = c.salida != texto;
    EXPECT_EQ(h.salida, (c.cabecera ? kCabecera : "") +
                            (cgi ? kDocumento : "") + c.salida + "\n");
  }
}

// Under a web server, a page the program built itself goes out as it
// stands, after the header when nothing came before it; the header is still
// written only once.
TEST(Mensajes, PageSharesTheHeader) {
  struct Caso {
    const char* nombre;
    void (*cuerpo)();
    std::string salida;
  } casos[] = {
      {"page alone", [] { pagina_html("<p>a &amp; b</p>\n"); },
       kCabecera + kDocumento + "<p>a &amp; b</p>\n"},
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
       kCabecera + kDocumento + "<p>1</p>\nAVISO :::: a\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Hijo h = en_hijo_bajo(true, c.cuerpo);
    EXPECT_EQ(h.salida, c.salida);
  }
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
