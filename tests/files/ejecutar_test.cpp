#include "nomina/files/ejecutar.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "nomina/files/internal/ejecutar.h"
#include "support/hijo.h"
#include "support/temporal.h"

namespace {

TEST(EjecutarPrograma, ExitCodeAndSignal) {
  struct Caso {
    std::vector<std::string> argumentos;
    int esperado;
  } casos[] = {
      {{"true"}, 0},        // found through PATH
      {{"/bin/false"}, 1},  // a path is used as it stands
      {{"/bin/sh", "-c", "exit 37"}, 37},
      {{"/bin/sh", "-c", "kill -9 $$"}, 128 + 9},
      {{"/bin/sh", "-c", "kill -15 $$"}, 128 + 15},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.argumentos.back());
    EXPECT_EQ(ejecutar_programa(c.argumentos), c.esperado);
  }
}

TEST(EjecutarPrograma, CannotStart) {
  DirectorioTemporal dir;
  std::string no_ejecutable = dir.ruta() + "/datos.txt";
  ASSERT_TRUE(escribir_archivo(no_ejecutable, "echo hola\n"));
  const std::vector<std::string> errores[] = {
      {},
      {""},
      {"programa-que-no-existe-en-ninguna-parte"},
      {dir.ruta() + "/no-existe"},
      {no_ejecutable},
      {dir.ruta()},
  };
  for (const auto& argumentos : errores) {
    SCOPED_TRACE(argumentos.empty() ? "(none)" : argumentos[0]);
    EXPECT_EQ(ejecutar_programa(argumentos), -1);
  }
}

// Every argument reaches the program whole; nothing is read by a shell.
TEST(EjecutarPrograma, ArgumentsVerbatimToOutputFile) {
  DirectorioTemporal dir;
  std::string salida = dir.ruta() + "/sal ida;$(x).txt";
  ASSERT_TRUE(
      escribir_archivo(salida, "contenido anterior que es mas largo\n"));
  const std::vector<std::string> argumentos = {
      "printf",     "[%s]\n", "a b", "'c'", "\"d\"", "e;f",
      "$(touch g)", "`h`",    "-n",  "",    "*"};
  EXPECT_EQ(ejecutar_programa(argumentos, salida), 0);
  EXPECT_EQ(
      leer_archivo(salida),
      "[a b]\n['c']\n[\"d\"]\n[e;f]\n[$(touch g)]\n[`h`]\n[-n]\n[]\n[*]\n");
}

TEST(EjecutarPrograma, UnopenableOutputRunsNothing) {
  DirectorioTemporal dir;
  std::string marca = dir.ruta() + "/marca";
  EXPECT_EQ(ejecutar_programa({"touch", marca}, dir.ruta() + "/no/existe.txt"),
            -1);
  EXPECT_EQ(ejecutar_programa({"touch", marca}, dir.ruta()),
            -1);  // a directory
  EXPECT_EQ(leer_archivo(marca), "");
  EXPECT_EQ(ejecutar_programa({"touch", marca}), 0);
}

// Without an output file the child writes to this process's stdout, after
// what this process had buffered.
TEST(EjecutarPrograma, InheritedOutputKeepsOrder) {
  Hijo h = en_hijo([] {
    std::fputs("antes\n", stdout);
    int rc = ejecutar_programa({"echo", "hijo"});
    std::fputs("despues\n", stdout);
    return rc;
  });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "antes\nhijo\ndespues\n");
}

int falso(const std::vector<std::string>& argumentos,
          const std::string& salida) {
  return static_cast<int>(argumentos.size()) * 100 +
         static_cast<int>(salida.size());
}

TEST(EjecutarPrograma, ReplaceableForTests) {
  EXPECT_EQ(nomina::detail::sustituir_ejecutar_programa(falso), nullptr);
  EXPECT_EQ(ejecutar_programa({"true", "x"}, "abc"), 203);
  EXPECT_EQ(nomina::detail::sustituir_ejecutar_programa(nullptr), &falso);
  EXPECT_EQ(ejecutar_programa({"/bin/sh", "-c", "exit 5"}), 5);
}

// ---- Supervised runs

est_ejecucion orden(const std::string& linea, unsigned int segundos = 0) {
  est_ejecucion o;
  o.argumentos = {"/bin/sh", "-c", linea};
  o.segundos = segundos;
  return o;
}

// Whether the process still exists (a zombie no longer counts): its state
// in /proc/PID/stat, read with plain reads (a file stream throws when the
// process ends while it reads).
bool vive(pid_t pid) {
  const std::string ruta = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char bloque[512];
  const ssize_t n = read(fd, bloque, sizeof bloque);
  close(fd);
  const std::string estado(bloque, n > 0 ? static_cast<std::size_t>(n) : 0);
  const auto cierre = estado.rfind(')');
  return cierre != std::string::npos && cierre + 2 < estado.size() &&
         estado[cierre + 2] != 'Z' && estado[cierre + 2] != 'X';
}

bool muere_pronto(pid_t pid) {
  for (int i = 0; i < 200 && vive(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !vive(pid);
}

// Output and error apart, input from /dev/null, the exit status or the
// signal; nothing reaches this process's own standard output.
TEST(EjecutarSupervisado, SalidaErroresYEstado) {
  struct Caso {
    const char* linea;
    int estado, senal;
    const char* salida;
    const char* errores;
  } casos[] = {
      {"echo uno; echo dos >&2; exit 3", 3, 0, "uno\n", "dos\n"},
      {"cat; echo fin", 0, 0, "fin\n", ""},  // stdin is empty
      {"echo x; kill -9 $$", 128 + 9, 9, "x\n", ""},
      {"kill -15 $$", 128 + 15, 15, "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linea);
    Hijo h = en_hijo([&] {
      const est_ejecucion_resultado r = ejecutar_supervisado(orden(c.linea));
      return r.iniciado && !r.vencido && !r.recortado && r.estado == c.estado &&
                     r.senal == c.senal && r.salida == c.salida &&
                     r.errores == c.errores
                 ? 0
                 : 1;
    });
    EXPECT_EQ(h.estado, 0);
    EXPECT_EQ(h.salida, "");
    EXPECT_EQ(h.errores, "");
  }
  EXPECT_EQ(ejecutar_supervisado(orden("exit 0")).estado, 0);
}

TEST(EjecutarSupervisado, NoArranca) {
  for (const std::vector<std::string>& argumentos :
       {std::vector<std::string>{}, {""}, {"programa-que-no-existe-xyz"}}) {
    est_ejecucion o;
    o.argumentos = argumentos;
    const est_ejecucion_resultado r = ejecutar_supervisado(o);
    EXPECT_FALSE(r.iniciado);
    EXPECT_EQ(r.estado, -1);
  }
}

// Entries for the child replace or add to the environment; this process's
// own is untouched; an entry without '=' is ignored.
TEST(EjecutarSupervisado, EntornoDelHijo) {
  setenv("NOMINA_T_UNO", "original", 1);
  unsetenv("NOMINA_T_DOS");
  est_ejecucion o = orden(
      "printf '%s|%s|%s|%s' \"$NOMINA_T_UNO\" \"$NOMINA_T_DOS\" "
      "\"${NOMINA_T_TRES-nada}\" \"$HOME\"");
  o.entorno = {"NOMINA_T_UNO=cambiado", "NOMINA_T_DOS=a=b c", "NOMINA_T_TRES"};
  const est_ejecucion_resultado r = ejecutar_supervisado(o);
  EXPECT_EQ(r.salida, "cambiado|a=b c|nada|" +
                          std::string(getenv("HOME") ? getenv("HOME") : ""));
  EXPECT_STREQ(getenv("NOMINA_T_UNO"), "original");
  EXPECT_EQ(getenv("NOMINA_T_DOS"), nullptr);
  unsetenv("NOMINA_T_UNO");
}

// A hung program is ended at its limit, with every process it started; one
// that ignores SIGTERM gets SIGKILL 2 s later.
TEST(EjecutarSupervisado, LimiteDeTiempoTerminaTodoElGrupo) {
  DirectorioTemporal dir;
  const std::string nieto = dir.ruta() + "/nieto";
  struct Caso {
    std::string linea;
    int senal;
    double maximo;  // seconds
  } casos[] = {
      {"sleep 60 & echo $! > " + nieto + "; echo listo; sleep 60", SIGTERM,
       1 + 1.5},
      {"trap '' TERM; sleep 60 & echo $! > " + nieto + "; sleep 60; sleep 60",
       SIGKILL, 1 + 2 + 1.5},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linea);
    const auto inicio = std::chrono::steady_clock::now();
    const est_ejecucion_resultado r = ejecutar_supervisado(orden(c.linea, 1));
    const double tardo =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio)
            .count();
    EXPECT_TRUE(r.vencido);
    EXPECT_EQ(r.senal, c.senal);
    EXPECT_EQ(r.estado, 128 + c.senal);
    EXPECT_GE(tardo, 1.0);
    EXPECT_LT(tardo, c.maximo);
    const pid_t p = std::atoi(leer_archivo(nieto).c_str());
    ASSERT_GT(p, 0);
    EXPECT_TRUE(muere_pronto(p));
  }
}

// The program ended, but what it left in its group holds its output open:
// it is killed 1 s later and the program's own status stands.
TEST(EjecutarSupervisado, RestosDelGrupoNoRetienen) {
  DirectorioTemporal dir;
  const std::string nieto = dir.ruta() + "/nieto";
  const auto inicio = std::chrono::steady_clock::now();
  const est_ejecucion_resultado r = ejecutar_supervisado(
      orden("sleep 60 & echo $! > " + nieto + "; echo hecho; exit 4", 30));
  const double tardo =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio)
          .count();
  EXPECT_EQ(r.estado, 4);
  EXPECT_FALSE(r.vencido);
  EXPECT_EQ(r.salida, "hecho\n");
  EXPECT_LT(tardo, 3.0);
  EXPECT_TRUE(muere_pronto(std::atoi(leer_archivo(nieto).c_str())));
}

TEST(EjecutarSupervisado, SalidaAcotada) {
  est_ejecucion o = orden("head -c 1000000 /dev/zero; echo e >&2");
  o.tope = 1000;
  const est_ejecucion_resultado r = ejecutar_supervisado(o);
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.salida, std::string(1000, '\0'));
  EXPECT_EQ(r.errores, "e\n");
  EXPECT_TRUE(r.recortado);
}

// Runs from several threads at once: a quick run never waits for a slow
// one started meanwhile (no pipe of one run leaks into another's child).
TEST(EjecutarSupervisado, HilosSimultaneos) {
  std::vector<std::thread> hilos;
  std::vector<double> tiempos(8);
  std::vector<std::string> salidas(8);
  for (int i = 0; i < 8; ++i)
    hilos.emplace_back([&, i] {
      const auto inicio = std::chrono::steady_clock::now();
      const est_ejecucion_resultado r = ejecutar_supervisado(
          orden(i % 2 == 0 ? "sleep 3" : "echo " + std::to_string(i)));
      tiempos[static_cast<std::size_t>(i)] =
          std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                        inicio)
              .count();
      salidas[static_cast<std::size_t>(i)] = r.salida;
    });
  for (std::thread& h : hilos) h.join();
  for (std::size_t i = 1; i < 8; i += 2) {
    EXPECT_EQ(salidas[i], std::to_string(i) + "\n");
    // A leaked pipe would hold the run until the 1 s given to what a
    // program leaves behind.
    EXPECT_LT(tiempos[i], 0.8) << i;
  }
}

est_ejecucion_resultado supervisado_falso(const est_ejecucion& o) {
  est_ejecucion_resultado r;
  r.estado = static_cast<int>(o.argumentos.size());
  return r;
}

TEST(EjecutarSupervisado, ReemplazableEnPruebas) {
  EXPECT_EQ(nomina::detail::sustituir_ejecutar_supervisado(supervisado_falso),
            nullptr);
  EXPECT_EQ(ejecutar_supervisado(orden("exit 9")).estado, 3);
  EXPECT_EQ(nomina::detail::sustituir_ejecutar_supervisado(nullptr),
            &supervisado_falso);
  EXPECT_EQ(ejecutar_supervisado(orden("exit 9")).estado, 9);
}

}  // namespace
