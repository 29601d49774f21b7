#include "nomina/mail/correo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "nomina/context/contexto.h"
#include "nomina/database/sql.h"
#include "support/ajustes_prueba.h"
#include "support/hijo.h"
#include "support/servidor_prueba.h"
#include "support/sumidero.h"
#include "support/temporal.h"

namespace {

using Args = std::vector<std::string>;

// Whether any file below `dir` holds `texto`.
bool algun_archivo_contiene(const std::string& dir, const std::string& texto) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file() &&
        leer_archivo(e.path().string()).find(texto) != std::string::npos)
      return true;
  return false;
}

// Mode 0 with the recording agent, which sends nothing.
class CorreoRegistrado : public ::testing::Test {
 protected:
  std::string registro() const { return dir_.ruta() + "/registro"; }
  std::string trampa() const { return dir_.ruta() + "/F"; }

  // The arguments the agent got for these values.
  Args enviar(const std::string& servidor, const std::string& puerto,
              const std::string& usuario, const std::string& password,
              const std::string& remitente, const std::string& destinatario,
              const std::string& asunto, const std::string& cuerpo,
              const std::string& archivo1, const std::string& archivo2) {
    EXPECT_EQ(correo(0, plantilla_lista(registro(), false), servidor, puerto,
                     usuario, password, remitente, destinatario, asunto, cuerpo,
                     archivo1, archivo2),
              0);
    Args a = argumentos_registrados(registro());
    unlink(registro().c_str());
    return a;
  }

  static Args esperados(const std::string& servidor, const std::string& puerto,
                        const std::string& usuario, const std::string& password,
                        const std::string& remitente,
                        const std::string& destinatario,
                        const std::string& asunto, const std::string& cuerpo,
                        const std::string& adjuntos) {
    Args a = {"-noenviar",  "-server",   servidor, "-port", puerto,    "-user",
              usuario,      "-password", password, "-from", remitente, "-to",
              destinatario, "-subject",  asunto,   "-body", cuerpo};
    // Without file names the whole attachment option goes.
    if (!adjuntos.empty()) a.insert(a.end(), {"-attach", adjuntos});
    return a;
  }

  DirectorioTemporal dir_;
};

// Each hostile value, in every placeholder at once, bare and inside a pair of
// double quotes, reaches the agent as one argument with its exact bytes, and
// the file F is never created.
TEST_F(CorreoRegistrado, ValoresHostilesLleganIntactos) {
  const std::string f = trampa();
  const std::vector<std::string> hostiles = {
      "; touch " + f,
      "$(touch " + f + ")",
      "`touch " + f + "`",
      "x | touch " + f,
      "x && touch " + f + " &",
      "> " + f,
      "it's '; touch " + f + "; '",
      "say \"hi\"; touch " + f + "; \"",
      "x\"$(touch " + f + ")\"x",
      "line1\nline2; touch " + f,
      "$HOME ${PATH} $1 $$ $? \\$x \\",
      "* ~ #c a\tb  ",
      " \xf1\xe1\xff ",
  };
  for (const std::string& h : hostiles) {
    for (const std::string& valor : {h, "\"" + h + "\""}) {
      SCOPED_TRACE(valor);
      const Args a = enviar(valor + "s", valor + "p", valor + "u", valor + "w",
                            valor + "r", valor + "d", valor + "a", valor + "c",
                            valor + "1", valor + "2");
      // A suffix after the closing quote: no pair, the whole value is data.
      EXPECT_EQ(a, esperados(valor + "s", valor + "p", valor + "u", valor + "w",
                             valor + "r", valor + "d", valor + "a", valor + "c",
                             valor + "1," + valor + "2"));
      const Args b = enviar(valor, valor, valor, valor, valor, valor, valor,
                            valor, valor, valor);
      EXPECT_EQ(b, esperados(h, h, h, h, h, h, h, h, h + "," + h));
    }
  }
  EXPECT_FALSE(existe(f));
}

// Placeholders inside values are filled in the fixed order: a value receives
// those after its own, never its own or an earlier one, each as the agent
// receives it (without the caller's pair of double quotes). Quoting comes
// after, so a body cannot break out of a subject's quotes.
TEST_F(CorreoRegistrado, MarcasDentroDeLosValores) {
  const std::string f = trampa();
  struct Caso {
    Args valores;  // servidor ... archivo2
    Args llegan;   // servidor ... cuerpo, adjuntos
  };
  const std::vector<Caso> casos = {
      {{"h:$puerto", "25", "u", "w", "r", "d", "Re: $cuerpo", "B", "", ""},
       {"h:25", "25", "u", "w", "r", "d", "Re: B", "B", ""}},
      // Own and earlier placeholders stay as text.
      {{"s", "p", "u", "w", "r", "d", "$asunto $servidor", "$cuerpo $asunto",
        "", ""},
       {"s", "p", "u", "w", "r", "d", "$asunto $servidor", "$cuerpo $asunto",
        ""}},
      // A password is data even when it looks like a placeholder.
      {{"s", "p", "$remitente", "$password$destinatario", "r", "d", "a", "c",
        "", ""},
       {"s", "p", "r", "$passwordd", "r", "d", "a", "c", ""}},
      // A value takes another's text as the agent receives it, without the
      // pair of quotes the caller put around it.
      {{"s", "p", "u", "w", "r", "d", "\"Asunto $cuerpo\"", "\"texto\"", "",
        ""},
       {"s", "p", "u", "w", "r", "d", "Asunto texto", "texto", ""}},
      {{"s", "p", "u", "w", "r", "d", "Re: $cuerpo", "\"\"", "", ""},
       {"s", "p", "u", "w", "r", "d", "Re: ", "", ""}},
      // The body's quotes cannot close the subject's.
      {{"s", "p", "u", "w", "r", "d", "\"Aviso $cuerpo\"",
        "\"x\"; touch " + f + "; $(touch " + f + ") \"y\"", "", ""},
       {"s", "p", "u", "w", "r", "d",
        "Aviso x\"; touch " + f + "; $(touch " + f + ") \"y",
        "x\"; touch " + f + "; $(touch " + f + ") \"y", ""}},
      {{"s", "p", "u", "w", "r", "d", "Aviso $cuerpo",
        "\"x\" $(touch " + f + ") \"", "", ""},
       {"s", "p", "u", "w", "r", "d", "Aviso x\" $(touch " + f + ") ",
        "x\" $(touch " + f + ") ", ""}},
      {{"s", "p", "u", "w", "r", "d", "$cuerpo", "'$(touch " + f + ")'", "",
        ""},
       {"s", "p", "u", "w", "r", "d", "'$(touch " + f + ")'",
        "'$(touch " + f + ")'", ""}},
      // Attachment names are filled too, after the body.
      {{"s", "p", "u", "w", "r", "d", "a", "ver $archivo1 y $archivo2",
        "uno.txt", "dos.txt"},
       {"s", "p", "u", "w", "r", "d", "a", "ver uno.txt y dos.txt",
        "uno.txt,dos.txt"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valores[6] + " / " + c.valores[7]);
    const Args& v = c.valores;
    const Args& e = c.llegan;
    EXPECT_EQ(
        enviar(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]),
        esperados(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]));
  }
  EXPECT_FALSE(existe(f));
}

// The two attachment syntaxes with both, one or no file names. A second
// name alone is sent as the only attachment.
TEST_F(CorreoRegistrado, SintaxisDeAdjuntos) {
  const std::string agente =
      NOMINA_PYTHON " " DIR_PRUEBAS_CORREO "/agente_lista.py " + registro() +
      " -noenviar $servidor$puerto$usuario$password$remitente$destinatario ";
  struct Caso {
    const char* opciones;
    const char* archivo1;
    const char* archivo2;
    Args llegan;  // after the fixed first argument
  };
  const Caso casos[] = {
      {"-attach $archivo1,$archivo2 -fin",
       "F1",
       "F2",
       {"-attach", "F1,F2", "-fin"}},
      {"-attach $archivo1,$archivo2 -fin", "F1", "", {"-attach", "F1", "-fin"}},
      {"-attach $archivo1,$archivo2 -fin", "", "F2", {"-attach", "F2", "-fin"}},
      {"-attach $archivo1,$archivo2 -fin", "", "", {"-fin"}},
      {"-a $archivo1 -a $archivo2 -fin",
       "F1",
       "F2",
       {"-a", "F1", "-a", "F2", "-fin"}},
      {"-a $archivo1 -a $archivo2 -fin", "F1", "", {"-a", "F1", "-fin"}},
      {"-a $archivo1 -a $archivo2 -fin", "", "F2", {"-a", "F2", "-fin"}},
      {"-a $archivo1 -a $archivo2 -fin", "", "", {"-fin"}},
      {"-a $archivo1 -a $archivo2 -fin",
       "F 1;x",
       "$(F2)",
       {"-a", "F 1;x", "-a", "$(F2)", "-fin"}},
      // No attachment placeholders: the names change nothing.
      {"-fin", "F1", "F2", {"-fin"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.opciones) + " [" + c.archivo1 + "] [" +
                 c.archivo2 + "]");
    EXPECT_EQ(correo(0, agente + c.opciones, "s", "p", "u", "w", "r", "d", "a",
                     "c", c.archivo1, c.archivo2),
              0);
    Args llegan = {"-noenviar", "spuwrd"};
    llegan.insert(llegan.end(), c.llegan.begin(), c.llegan.end());
    EXPECT_EQ(argumentos_registrados(registro()), llegan);
  }
}

// A NUL byte cuts the command line inside the value's quotes: the
// interpreter refuses the line and the agent never runs.
TEST_F(CorreoRegistrado, ByteNuloNoEjecutaNada) {
  std::string nulo = "x";
  nulo += '\0';
  nulo += "; touch " + trampa();
  for (const std::string& valor : {nulo, "\"" + nulo + "\""}) {
    EXPECT_NE(correo(0, plantilla_lista(registro(), false), "s", "p", "u", "w",
                     "r", "d", valor, "c", "", ""),
              0);
    EXPECT_FALSE(existe(registro()));
  }
  EXPECT_FALSE(existe(trampa()));
}

// Removing an option text leaves the rest of the line exactly as written.
TEST_F(CorreoRegistrado, EliminarOpcionesConservaElResto) {
  const std::string salida = dir_.ruta() + "/linea";
  const std::string agente =
      "printf %s '[-a $archivo1 -a $archivo2]  x "
      "[-attach $archivo1,$archivo2]' $remitente > " +
      salida;
  EXPECT_EQ(correo(0, agente, "s", "p", "u", "w", "r", "d", "", "", "", ""), 0);
  EXPECT_EQ(leer_archivo(salida), "[]  x []r");
}

TEST_F(CorreoRegistrado, ValoresVaciosDan1004SinEjecutarNada) {
  const std::string agente = "touch " + trampa() + " $servidor";
  const std::string v[7] = {agente, "s", "p", "u", "w", "r", "d"};
  for (int vacio = 0; vacio < 7; ++vacio) {
    SCOPED_TRACE(vacio);
    std::string a[7];
    for (int i = 0; i < 7; ++i) a[i] = i == vacio ? "" : v[i];
    EXPECT_EQ(
        correo(0, a[0], a[1], a[2], a[3], a[4], a[5], a[6], "", "", "", ""),
        1004);
  }
  EXPECT_FALSE(existe(trampa()));
  // Subject, body and attachments may be empty.
  EXPECT_EQ(correo(0, agente, "s", "p", "u", "w", "r", "d", "", "", "", ""), 0);
  EXPECT_TRUE(existe(trampa()));
}

// The result is the agent's exit code, 128 + the signal when it is killed,
// and the fate follows from it: a killed agent may have sent the message.
TEST(Correo, DevuelveElEstadoDelAgente) {
  const struct {
    const char* agente;
    int estado;
    DestinoEnvio destino;
  } casos[] = {
      {"true $servidor", 0, DestinoEnvio::kEnviado},
      {"exit 3 $servidor", 3, DestinoEnvio::kFallido},
      {"sh -c 'exit 200' $servidor", 200, DestinoEnvio::kFallido},
      {"kill -9 $$ $servidor", 137, DestinoEnvio::kIncierto},
      {"sh -c 'kill -15 $$' $servidor", 143, DestinoEnvio::kIncierto},
      {"/no/existe/agente $servidor", 127, DestinoEnvio::kFallido},
      {"", 1004, DestinoEnvio::kFallido},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.agente);
    est_envio_resultado r;
    EXPECT_EQ(
        correo(0, c.agente, "s", "p", "u", "w", "r", "d", "", "", "", "", &r),
        c.estado);
    EXPECT_EQ(r.estado, c.estado);
    EXPECT_EQ(r.destino, c.destino);
    EXPECT_FALSE(r.vencido);
  }
}

// What the agent writes is captured for the caller and never reaches this
// process's standard output (under a web server, the page).
TEST(Correo, LaSalidaDelAgenteNoLlegaALaSalidaEstandar) {
  Hijo h = en_hijo([] {
    est_envio_resultado r;
    const int c = correo(0,
                         "echo '<script>alert(1)</script>' $servidor; "
                         "echo 'fallo del agente' >&2; exit 2",
                         "s", "p", "u", "w", "r", "d", "", "", "", "", &r);
    return c == 2 && r.salida == "<script>alert(1)</script> s\n" &&
                   r.errores == "fallo del agente\n" &&
                   r.destino == DestinoEnvio::kFallido
               ? 0
               : 1;
  });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  EXPECT_EQ(h.errores, "");
}

// The agent always runs in a UTF-8 locale: the caller's when it is one this
// machine has, C.UTF-8 otherwise (cron, a web server and env -i set none).
// The password reaches it in its environment, whatever the caller had
// there under that name.
TEST(Correo, EntornoDelAgente) {
  const struct {
    std::vector<std::string> entorno;  // the caller's, besides PATH
    const char* lc_all;                // what the agent sees
  } casos[] = {
      {{}, "C.UTF-8"},
      {{"LC_ALL=C"}, "C.UTF-8"},
      {{"LANG=POSIX"}, "C.UTF-8"},
      {{"LC_ALL=xx_YY.UTF-8"}, "C.UTF-8"},  // not on this machine
      {{"LANG=C.UTF-8", "LC_CTYPE=C"}, "C.UTF-8"},
      {{"LANG=C.UTF-8"}, ""},  // already UTF-8: left alone
      {{"LC_ALL=C.UTF-8"}, "C.UTF-8"},
      {{"LC_ALL=", "LC_CTYPE=C.utf8"}, ""},
      {{"NOMINA_CORREO_PASSWORD=de-otro"}, "C.UTF-8"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entorno.empty() ? "(vacio)" : c.entorno[0]);
    const std::string ruta = getenv("PATH");
    Hijo h = en_hijo([&] {
      clearenv();
      setenv("PATH", ruta.c_str(), 1);
      for (const std::string& e : c.entorno)
        putenv(const_cast<char*>(e.c_str()));
      est_envio_resultado r;
      correo(0,
             "printf '%s|%s|' \"${LC_ALL-}\" \"$NOMINA_CORREO_PASSWORD\"; "
             "printf %s $servidor",
             "s", "p", "u", "cl'ave $x", "r", "d", "", "", "", "", &r);
      std::fputs(r.salida.c_str(), stderr);
      return r.estado;
    });
    EXPECT_EQ(h.estado, 0);
    EXPECT_EQ(h.errores, std::string(c.lc_all) + "|cl'ave $x|s");
    EXPECT_EQ(h.salida, "");
  }
}

TEST(Correo, LimiteDeTiempo) {
  const struct {
    const char* valor;  // NOMINA_CORREO_SEGUNDOS, nullptr: not set
    unsigned int segundos;
  } casos[] = {
      {nullptr, 120}, {"", 120},
      {"0", 120},     {"-5", 120},
      {" 5", 120},    {"5s", 120},
      {"86401", 120}, {"99999999999999999999", 120},
      {"1", 1},       {"86400", 86400},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor == nullptr ? "(none)" : c.valor);
    if (c.valor == nullptr)
      unsetenv("NOMINA_CORREO_SEGUNDOS");
    else
      setenv("NOMINA_CORREO_SEGUNDOS", c.valor, 1);
    EXPECT_EQ(segundos_correo(), c.segundos);
  }
  // A hung agent is killed at its limit, with what it started: not sent.
  setenv("NOMINA_CORREO_SEGUNDOS", "1", 1);
  const auto inicio = std::chrono::steady_clock::now();
  est_envio_resultado r;
  const int c = correo(0, "sleep 30 & sleep 30; true $servidor", "s", "p", "u",
                       "w", "r", "d", "", "", "", "", &r);
  const double tardo =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio)
          .count();
  unsetenv("NOMINA_CORREO_SEGUNDOS");
  EXPECT_EQ(c, 128 + 15);
  EXPECT_TRUE(r.vencido);
  EXPECT_EQ(r.destino, DestinoEnvio::kFallido);
  EXPECT_LT(tardo, 4.0);
}

// Mode 0 with real agents and the SMTP sink.
class CorreoEnviado : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sumidero_.activo());
    adjunto1_ = dir_.ruta() + "/recibo.txt";
    adjunto2_ = dir_.ruta() + "/datos.bin";
    ASSERT_TRUE(escribir_archivo(adjunto1_, "Recibo de nomina\n"));
    ASSERT_TRUE(escribir_archivo(adjunto2_, std::string("\x00\x01\xff|z", 5)));
  }

  // Checks the n-th message of the sink.
  void revisar(int n, const std::string& asunto, const std::string& cuerpo,
               const std::vector<std::string>& adjuntos) {
    const std::string m = sumidero_.correo(n);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(leer_archivo(m + "/remitente"), "nomina@empresa.test");
    EXPECT_EQ(leer_archivo(m + "/destinatarios"), "rh@empresa.test\n");
    // The sink accepts only the right login: the message proves it.
    EXPECT_EQ(leer_archivo(m + "/usuario"), "envios");
    EXPECT_EQ(leer_archivo(m + "/asunto"), asunto);
    EXPECT_EQ(leer_archivo(m + "/cuerpo"), cuerpo + "\n");
    for (const std::string& a : {adjunto1_, adjunto2_}) {
      const std::string nombre = a.substr(a.rfind('/'));
      const bool va =
          std::find(adjuntos.begin(), adjuntos.end(), a) != adjuntos.end();
      EXPECT_EQ(existe(m + "/adjuntos" + nombre), va) << nombre;
      if (va) {
        EXPECT_EQ(leer_archivo(m + "/adjuntos" + nombre), leer_archivo(a));
      }
    }
    // The whole message as sent, headers and MIME parts, for a mail client.
    const std::string eml = leer_archivo(sumidero_.eml(n));
    EXPECT_NE(eml.find("\r\nTo: rh@empresa.test\r\n"), std::string::npos)
        << eml;
    EXPECT_NE(eml.find("\r\n\r\n"), std::string::npos);
    EXPECT_FALSE(algun_archivo_contiene(sumidero_.directorio(), kClave));
  }

  static constexpr char kClave[] = "s3cr'et $x \"y\"";

  int enviar(const std::string& agente, const std::string& asunto,
             const std::string& cuerpo, const std::string& archivo1,
             const std::string& archivo2) {
    return correo(0, agente, "127.0.0.1", sumidero_.puerto(), "envios", kClave,
                  "nomina@empresa.test", "rh@empresa.test", asunto, cuerpo,
                  archivo1, archivo2);
  }

  Sumidero sumidero_{"envios", kClave};
  DirectorioTemporal dir_;
  std::string adjunto1_, adjunto2_;
};

TEST_F(CorreoEnviado, SNailConCeroUnoYDosAdjuntos) {
  const std::string f = dir_.ruta() + "/F";
  const std::string asunto = "Nomina 12; $(touch " + f + ") 'q' \"d\"";
  const std::string cuerpo = "Cuerpo `touch " + f + "` | && > $HOME \\";
  EXPECT_EQ(enviar(plantilla_s_nail(), asunto, cuerpo, "", ""), 0);
  revisar(1, asunto, cuerpo, {});
  EXPECT_EQ(enviar(plantilla_s_nail(), asunto, cuerpo, adjunto1_, ""), 0);
  revisar(2, asunto, cuerpo, {adjunto1_});
  EXPECT_EQ(enviar(plantilla_s_nail(), "\"" + asunto + "\"",
                   "\"" + cuerpo + "\"", adjunto1_, adjunto2_),
            0);
  revisar(3, asunto, cuerpo, {adjunto1_, adjunto2_});
  // A recipient cannot become an option or a command of the agent: the
  // template ends the options before it ("-.").
  for (const std::string& destinatario :
       {"|touch " + f, "-Y!touch " + f, "-Y !touch " + f}) {
    EXPECT_NE(
        correo(0, plantilla_s_nail(), "127.0.0.1", sumidero_.puerto(), "u", "w",
               "nomina@empresa.test", destinatario, "a", "c", "", ""),
        0);
  }
  EXPECT_EQ(sumidero_.recibidos(), 3);
  EXPECT_FALSE(existe(f));
}

// The template written before, with $password on the agent's command line
// and its obsolete variables, still sends; the warnings it earns come back
// to the caller, never to standard output. The current one earns none.
// A wrong password is refused by the server and nothing arrives.
TEST_F(CorreoEnviado, PlantillaAnteriorYClaveErronea) {
  Hijo h = en_hijo([&] {
    est_envio_resultado anterior, actual;
    const int a =
        correo(0, plantilla_s_nail_anterior(), "127.0.0.1", sumidero_.puerto(),
               "envios", kClave, "nomina@empresa.test", "rh@empresa.test",
               "Asunto", "Cuerpo", "", "", &anterior);
    const int b =
        correo(0, plantilla_s_nail(), "127.0.0.1", sumidero_.puerto(), "envios",
               kClave, "nomina@empresa.test", "rh@empresa.test", "Asunto",
               "Cuerpo", "", "", &actual);
    std::fprintf(stderr, "%d|%d|%s|%s", a, b, anterior.errores.c_str(),
                 actual.errores.c_str());
    return 0;
  });
  EXPECT_EQ(h.salida, "");
  EXPECT_EQ(h.errores.rfind("0|0|", 0), 0u) << h.errores;
  EXPECT_NE(h.errores.find("smtp-auth-password"), std::string::npos)
      << h.errores;
  EXPECT_EQ(h.errores.back(), '|') << h.errores;  // nothing from the new one
  revisar(1, "Asunto", "Cuerpo", {});
  revisar(2, "Asunto", "Cuerpo", {});

  est_envio_resultado r;
  EXPECT_NE(correo(0, plantilla_s_nail(), "127.0.0.1", sumidero_.puerto(),
                   "envios", "otra", "nomina@empresa.test", "rh@empresa.test",
                   "Asunto", "Cuerpo", "", "", &r),
            0);
  EXPECT_EQ(r.destino, DestinoEnvio::kFallido);
  EXPECT_EQ(sumidero_.recibidos(), 2);
}

// Under env -i (as cron or a web server start it) the agent still finds a
// UTF-8 locale: without one s-nail refused every message with "Cannot find
// a usable character set".
TEST_F(CorreoEnviado, SinEntornoTambienEnvia) {
  const std::string ruta = getenv("PATH");
  Hijo h = en_hijo([&] {
    clearenv();
    setenv("PATH", ruta.c_str(), 1);
    return enviar(plantilla_s_nail(),
                  "Recibo de n\xC3\xB3"
                  "mina",
                  "Ma\xC3\xB1"
                  "ana",
                  adjunto1_, "");
  });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  revisar(1,
          "Recibo de n\xC3\xB3"
          "mina",
          "Ma\xC3\xB1"
          "ana",
          {adjunto1_});
}

TEST_F(CorreoEnviado, AgenteDeListaConCeroUnoYDosAdjuntos) {
  const std::string agente = plantilla_lista(dir_.ruta() + "/registro", true);
  EXPECT_EQ(enviar(agente, "Asunto 'a'", "Cuerpo \"c\"", "", ""), 0);
  revisar(1, "Asunto 'a'", "Cuerpo \"c\"", {});
  EXPECT_EQ(enviar(agente, "Asunto", "Cuerpo", adjunto1_, ""), 0);
  revisar(2, "Asunto", "Cuerpo", {adjunto1_});
  EXPECT_EQ(enviar(agente, "Asunto", "Cuerpo", adjunto1_, adjunto2_), 0);
  revisar(3, "Asunto", "Cuerpo", {adjunto1_, adjunto2_});
}

// With nothing listening the agents fail, and their status comes back.
TEST_F(CorreoEnviado, ServidorCaidoDaElEstadoDelAgente) {
  const std::string cerrado = puerto_cerrado();
  const std::string agentes[] = {
      plantilla_s_nail(), plantilla_lista(dir_.ruta() + "/registro", true)};
  int estados[2];
  for (int i = 0; i < 2; ++i)
    estados[i] =
        correo(0, agentes[i], "127.0.0.1", cerrado, "u", "w",
               "nomina@empresa.test", "rh@empresa.test", "a", "c", "", "");
  EXPECT_GT(estados[0], 0);  // s-nail's own failure code
  EXPECT_LT(estados[0], 1001);
  EXPECT_EQ(estados[1], 3);
  EXPECT_EQ(sumidero_.recibidos(), 0);
}

// Mode 1: the settings come from the company's first row in the settings
// database "zd_t7_N", reached from the company database "qelvar_t7_N".
class CorreoModo1 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(contexto_prueba(empresa_de_la_prueba()));
    ASSERT_EQ(crear_bd_ajustes(ajustes_de_la_prueba()), "");
    ajustes_.agente = plantilla_lista(registro(), false);
    ajustes_.servidor = "smtp.empresa.test";
    ajustes_.puerto = "2525";
    ajustes_.usuario = "envios";
    ajustes_.password = "cl'ave $x";
    ajustes_.remitente = "nomina@empresa.test";
    ajustes_.correo = "admin@empresa.test";
  }

  std::string registro() const { return dir_.ruta() + "/registro"; }

  // The recipient the agent got, or "-" when it did not run.
  std::string destinatario_enviado(const std::string& destinatario) {
    unlink(registro().c_str());
    EXPECT_EQ(correo(1, "ignorado", "x", "x", "x", "x", "x", destinatario,
                     "Asunto", "Cuerpo", "", ""),
              0);
    const Args a = argumentos_registrados(registro());
    return a.size() > 12 ? a[12] : "-";
  }

  DirectorioTemporal dir_;
  AjustesEmpresa ajustes_;
};

TEST_F(CorreoModo1, LeeLosAjustesDeLaEmpresa) {
  ASSERT_EQ(poner_ajustes(ajustes_de_la_prueba(), ajustes_), "");
  EXPECT_EQ(destinatario_enviado("administrador"), "admin@empresa.test");
  EXPECT_EQ(argumentos_registrados(registro()),
            (Args{"-noenviar", "-server", "smtp.empresa.test", "-port", "2525",
                  "-user", "envios", "-password", "cl'ave $x", "-from",
                  "nomina@empresa.test", "-to", "admin@empresa.test",
                  "-subject", "Asunto", "-body", "Cuerpo"}));
  // Only the exact word names the administrator.
  EXPECT_EQ(destinatario_enviado("Administrador"), "Administrador");
  EXPECT_EQ(destinatario_enviado("rh@empresa.test"), "rh@empresa.test");
}

TEST_F(CorreoModo1, AjusteVacioDa1004SinEjecutar) {
  const std::string f = dir_.ruta() + "/F";
  ajustes_.agente = "touch " + f + " $servidor";
  ajustes_.servidor = "";
  ASSERT_EQ(poner_ajustes(ajustes_de_la_prueba(), ajustes_), "");
  // What the caller passes for the settings does not count in mode 1.
  Hijo h = en_hijo([] {
    return correo(1, "true", "s", "p", "u", "w", "r", "d", "a", "c", "", "") ==
                   1004
               ? 0
               : 1;
  });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  EXPECT_FALSE(existe(f));
  // An empty CORREO leaves the administrator without an address.
  ajustes_.servidor = "s";
  ajustes_.correo = "";
  ASSERT_EQ(poner_ajustes(ajustes_de_la_prueba(), ajustes_), "");
  EXPECT_EQ(correo(1, "", "", "", "", "", "", "administrador", "", "", "", ""),
            1004);
  EXPECT_FALSE(existe(f));
}

TEST_F(CorreoModo1, CodigosDeLaBaseDeDatos) {
  const struct {
    const char* caso;
    std::function<void()> preparar;
    int codigo;
    std::string salida;  // the beginning of what is written
  } casos[] = {
      {"no row", [] {}, 1003, ""},
      {"no settings database", [] { bd.nombre = "qelvar_t7_sin_ajustes"; },
       1002,
       "400: ERROR -> correo() :: Busca referencia empresa :: No es posible "
       "leer los ajustes de la empresa   >>   Mensaje del SGBD: "},
      // Which row is the company's cannot be told: none is read.
      {"two rows",
       [] {
         ejecutar_admin("insert into " +
                        sql_tabla(ajustes_de_la_prueba(), "01_11_id_empresa") +
                        " (ID_EMPRESA) values (7), (8)");
       },
       1002,
       "400: ERROR -> correo() :: Busca referencia empresa :: Hay 2 filas en "},
      {"no session",
       [] {
         sgbd.puerto = std::stoi(puerto_cerrado());
         sgbd.password = "Secreto-t7-701";
       },
       1001,
       "400: ERROR -> correo() :: Establece "
       "conexiones con sgbd :: No es posible conectar al SGBD"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Hijo h = en_hijo([&] {
      c.preparar();
      return correo(1, "", "", "", "", "", "", "administrador", "", "", "",
                    "") == c.codigo
                 ? 0
                 : 1;
    });
    EXPECT_EQ(h.estado, 0);
    // A case without a message writes nothing at all.
    if (c.salida.empty()) {
      EXPECT_EQ(h.salida, "");
    } else {
      EXPECT_EQ(h.salida.rfind(c.salida, 0), 0u) << h.salida;
    }
    EXPECT_EQ(h.salida.find("Secreto-t7-701"), std::string::npos);
    // No statement text in a message that may reach a page: it goes to
    // standard error.
    EXPECT_EQ(h.salida.find("select"), std::string::npos) << h.salida;
  }
}

}  // namespace
