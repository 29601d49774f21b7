#include "nomina/files/directorios.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "nomina/context/contexto.h"
#include "sin_privilegios.h"
#include "support/hijo.h"
#include "support/otro_usuario.h"
#include "support/temporal.h"

// The address sanitizer reserves terabytes of address space: a limit on it
// cannot be tested under that build.
#if defined(__SANITIZE_ADDRESS__)
#define NOMINA_CON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NOMINA_CON_ASAN 1
#endif
#endif

namespace {

// What precedes the first message of a process that no web server started:
// nothing (the CGI header belongs to the CGI form).
const std::string kCabecera = "";
const std::string kFinAcceso =
    ", verifique existencia y permisos de lectura y escritura.\n";
const std::string kFinConfiguracion =
    ", verifique configuracion y permisos de lectura y escritura.\n";

std::string msj_acceso(const std::string& d) {
  return "200: ERROR -> No es posible acceder al directorio: " + d + kFinAcceso;
}
std::string msj_estado(const std::string& d) {
  return "200: ERROR -> El proceso de verificacion del directorio: " + d +
         " no se concluyo debido a que no es posible acceder al estado de los "
         "archivos y subdirectorios, verifique configuracion y permisos de "
         "lectura y escritura.\n";
}
std::string msj_archivos(const std::string& d) {
  return "200: ERROR -> No es posible eliminar archivos del directorio: " + d +
         kFinConfiguracion;
}
std::string msj_directorio(const std::string& d) {
  return "200: ERROR -> No es posible eliminar el directorio: " + d +
         kFinConfiguracion;
}
std::string msj_enlace(const std::string& d) {
  return "200: ERROR -> No es posible vaciar el directorio: " + d +
         ", es un enlace simbolico.\n";
}
std::string msj_montaje(const std::string& d) {
  return "200: ERROR -> No es posible vaciar el directorio: " + d +
         ", es el punto de montaje de otro sistema de archivos.\n";
}

void crear_directorio(const std::string& ruta, mode_t modo = 0755) {
  ASSERT_EQ(mkdir(ruta.c_str(), modo), 0) << ruta;
  chmod(ruta.c_str(), modo);
}

void crear_archivo(const std::string& ruta) {
  ASSERT_TRUE(escribir_archivo(ruta, "x")) << ruta;
}

TEST(ArchivoExiste, Cases) {
  DirectorioTemporal dir;
  const std::string d = dir.ruta() + "/";
  crear_archivo(d + "lleno.txt");
  ASSERT_TRUE(escribir_archivo(d + "vacio.txt", ""));
  ASSERT_EQ(symlink("lleno.txt", (d + "enlace").c_str()), 0);
  ASSERT_EQ(symlink("nada", (d + "roto").c_str()), 0);
  crear_directorio(d + "sub");
  ASSERT_EQ(mkfifo((d + "tuberia").c_str(), 0644), 0);
  struct Caso {
    std::string ruta;
    int esperado;
  } casos[] = {
      {d + "lleno.txt", 1}, {d + "tuberia", 1},  // at once, though no one writes into it
      {d + "vacio.txt", 1}, {d + "enlace", 1},  {d + "falta.txt", 0},
      {d + "roto", 0},      {d + "sub", 0},     {"", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    EXPECT_EQ(archivo_existe(c.ruta), c.esperado);
  }
}

TEST(ArchivoExiste, UnreadableFile) {
  DirectorioTemporal dir;
  chmod(dir.ruta().c_str(), 0755);
  const std::string f = dir.ruta() + "/secreto.txt";
  crear_archivo(f);
  chmod(f.c_str(), 0200);
  Hijo h = en_hijo([&] {
    if (!sin_privilegios()) return 99;
    return archivo_existe(f);
  });
  EXPECT_EQ(h.estado, 0);
}

TEST(DirectorioVerificar, CountsAndFirstSubdirectory) {
  DirectorioTemporal dir;
  const std::string d = dir.ruta() + "/";
  crear_archivo(d + "a.txt");
  crear_archivo(d + "b.txt");
  crear_directorio(d + "sub");
  Hijo h = en_hijo([&] {
    int archivos = 0, subdirectorios = 0;
    if (directorio_verificar(d, &archivos, &subdirectorios) != "sub") return 1;
    if (archivos != 2 || subdirectorios != 1) return 2;
    // The counters are added to, never reset.
    if (directorio_verificar(d, &archivos, &subdirectorios) != "sub") return 3;
    if (archivos != 4 || subdirectorios != 2) return 4;
    if (directorio_verificar(d + "sub/", &archivos, &subdirectorios) != "")
      return 5;
    if (archivos != 4 || subdirectorios != 2) return 6;
    return 0;
  });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");  // no message, so no header either
}

// A link is an entry of its own: it counts as a file whatever its target,
// and a dangling one is no error.
TEST(DirectorioVerificar, LinksCountAsFiles) {
  DirectorioTemporal dir, fuera;
  const std::string d = dir.ruta() + "/";
  ASSERT_EQ(symlink(fuera.ruta().c_str(), (d + "a_directorio").c_str()), 0);
  ASSERT_EQ(symlink("no_existe", (d + "roto").c_str()), 0);
  int archivos = 0, subdirectorios = 0;
  EXPECT_EQ(directorio_verificar(d, &archivos, &subdirectorios), "");
  EXPECT_EQ(archivos, 2);
  EXPECT_EQ(subdirectorios, 0);
}

TEST(DirectorioVerificar, Errors) {
  DirectorioTemporal dir;
  const std::string d = dir.ruta() + "/";
  crear_directorio(d + "lote");
  crear_archivo(d + "lote/a.txt");
  crear_directorio(d + "vacio");
  // What "lote" + "a.txt" would name: it must not be counted.
  crear_directorio(d + "lotea.txt");
  crear_archivo(d + "archivo");
  struct Caso {
    std::string ruta;
    std::string resultado;
    std::string salida;
  } casos[] = {
      {d + "falta/", ":: error ::", kCabecera + msj_acceso(d + "falta/")},
      {d + "archivo/", ":: error ::", kCabecera + msj_acceso(d + "archivo/")},
      {"", ":: error ::", kCabecera + msj_acceso("")},
      {d + "lote", ":: error ::", kCabecera + msj_estado(d + "lote")},
      {d + "vacio", "", ""},  // empty, so no entry path is ever built
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    Hijo h = en_hijo([&] {
      int archivos = 0, subdirectorios = 0;
      bool bien = directorio_verificar(c.ruta, &archivos, &subdirectorios) ==
                  c.resultado;
      return bien && archivos == 0 && subdirectorios == 0 ? 0 : 1;
    });
    EXPECT_EQ(h.estado, 0);
    EXPECT_EQ(h.salida, c.salida);
  }
}

TEST(DirectorioVerificar, UnreadableDirectory) {
  DirectorioTemporal dir;
  chmod(dir.ruta().c_str(), 0755);
  const std::string d = dir.ruta() + "/cerrado/";
  crear_directorio(d, 0311);  // can be crossed, not listed
  Hijo h = en_hijo([&] {
    if (!sin_privilegios()) return 99;
    int a = 0, s = 0;
    return directorio_verificar(d, &a, &s) == ":: error ::" ? 0 : 1;
  });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, kCabecera + msj_acceso(d));
}

TEST(DirectorioEliminar, DeletesFilesAndLinksOnly) {
  DirectorioTemporal dir, fuera;
  const std::string d = dir.ruta() + "/";
  const std::string objetivo = fuera.ruta() + "/conservar.txt";
  crear_archivo(objetivo);
  crear_archivo(d + "a.txt");
  crear_archivo(d + "b.txt");
  ASSERT_EQ(symlink(objetivo.c_str(), (d + "enlace").c_str()), 0);
  Hijo h = en_hijo([&] { return directorio_eliminar(d); });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  EXPECT_FALSE(existe(d + "a.txt"));
  EXPECT_FALSE(existe(d + "b.txt"));
  EXPECT_FALSE(existe(d + "enlace"));
  EXPECT_TRUE(existe(objetivo));
}

TEST(DirectorioEliminar, Errors) {
  DirectorioTemporal dir;
  const std::string d = dir.ruta() + "/";
  crear_directorio(d + "con_sub");
  crear_directorio(d + "con_sub/sub");
  crear_directorio(d + "lote");
  crear_archivo(d + "lote/a.txt");
  crear_archivo(d + "lotea.txt");  // beside "lote": must survive
  struct Caso {
    std::string ruta;
    std::string salida;
  } casos[] = {
      {d + "falta/", kCabecera + msj_acceso(d + "falta/")},
      {d + "con_sub/", kCabecera + msj_archivos(d + "con_sub/")},
      {d + "lote", kCabecera + msj_archivos(d + "lote")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    Hijo h = en_hijo([&] { return directorio_eliminar(c.ruta); });
    EXPECT_EQ(h.estado, 1);
    EXPECT_EQ(h.salida, c.salida);
  }
  EXPECT_TRUE(existe(d + "con_sub/sub"));
  EXPECT_TRUE(existe(d + "lote/a.txt"));
  EXPECT_TRUE(existe(d + "lotea.txt"));
}

TEST(DirectorioEliminar, ReadOnlyDirectory) {
  DirectorioTemporal dir;
  chmod(dir.ruta().c_str(), 0755);
  const std::string d = dir.ruta() + "/protegido/";
  crear_directorio(d);
  crear_archivo(d + "a.txt");
  chmod(d.c_str(), 0555);
  Hijo h = en_hijo([&] {
    if (!sin_privilegios()) return 99;
    return directorio_eliminar(d);
  });
  EXPECT_EQ(h.estado, 1);
  EXPECT_EQ(h.salida, kCabecera + msj_archivos(d));
  EXPECT_TRUE(existe(d + "a.txt"));
}

// Builds root/f.txt, root/A/{1,2}.txt, root/B/C/D/x.txt.
void arbol(const std::string& d) {
  crear_archivo(d + "f.txt");
  crear_directorio(d + "A");
  crear_archivo(d + "A/1.txt");
  crear_archivo(d + "A/2.txt");
  crear_directorio(d + "B");
  crear_directorio(d + "B/C");
  crear_directorio(d + "B/C/D");
  crear_archivo(d + "B/C/D/x.txt");
}

bool vacio(const std::string& d) {
  int a = 0, s = 0;
  return directorio_verificar(d, &a, &s).empty() && a == 0 && s == 0;
}

TEST(DirectorioVaciar, EmptiesTreeAndKeepsTop) {
  struct Caso {
    const char* nombre;
    void (*preparar)(const std::string&);
    std::string (*escribir)(const std::string&);  // how the path is spelt
  } casos[] = {
      {"empty", [](const std::string&) {},
       [](const std::string& d) { return d; }},
      {"files only",
       [](const std::string& d) {
         crear_archivo(d + "a");
         crear_archivo(d + "b");
       },
       [](const std::string& d) { return d; }},
      {"tree", arbol, [](const std::string& d) { return d; }},
      {"tree, backslashes", arbol,
       [](const std::string& d) {
         std::string r = d;
         for (char& c : r)
           if (c == '/') c = '\\';
         return r;
       }},
      {"tree, mixed", arbol,
       [](const std::string& d) { return d.substr(0, d.size() - 1) + "\\"; }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    DirectorioTemporal dir;
    const std::string d = dir.ruta() + "/";
    c.preparar(d);
    Hijo h = en_hijo([&] { return directorio_vaciar(c.escribir(d)); });
    EXPECT_EQ(h.estado, 0);
    EXPECT_EQ(h.salida, "");
    EXPECT_TRUE(existe(d));
    EXPECT_TRUE(vacio(d));
  }
}

// Trees that need far more than a hundred steps are emptied completely.
TEST(DirectorioVaciar, DeepAndWideTrees) {
  DirectorioTemporal dir;
  const std::string d = dir.ruta() + "/";
  std::string ruta = d;
  for (int i = 0; i < 150; ++i) {
    ruta += "n/";
    crear_directorio(ruta);
  }
  crear_archivo(ruta + "fondo.txt");
  for (int i = 0; i < 300; ++i) {
    crear_directorio(d + "w" + std::to_string(i));
    crear_archivo(d + "w" + std::to_string(i) + "/a");
  }
  Hijo h = en_hijo([&] { return directorio_vaciar(d); });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  EXPECT_TRUE(vacio(d));
}

// A link to a directory outside the tree is removed; the directory it points
// to keeps its files.
TEST(DirectorioVaciar, NeverFollowsLinks) {
  DirectorioTemporal dir, fuera;
  const std::string d = dir.ruta() + "/";
  const std::string f = fuera.ruta() + "/";
  crear_archivo(f + "nomina.txt");
  crear_directorio(f + "sub");
  crear_archivo(f + "sub/recibo.txt");
  crear_directorio(d + "A");
  ASSERT_EQ(symlink(fuera.ruta().c_str(), (d + "A/enlace").c_str()), 0);
  ASSERT_EQ(symlink((f + "sub").c_str(), (d + "enlace_sub").c_str()), 0);
  Hijo h = en_hijo([&] { return directorio_vaciar(d); });
  EXPECT_EQ(h.estado, 0);
  EXPECT_EQ(h.salida, "");
  EXPECT_TRUE(vacio(d));
  EXPECT_TRUE(existe(f + "nomina.txt"));
  EXPECT_TRUE(existe(f + "sub/recibo.txt"));
}

// A subdirectory swapped for a link to a directory outside the tree while
// the tree is being emptied (renameat2 RENAME_EXCHANGE, as fast as it goes,
// from another thread) is removed as a link: the outside directory keeps
// its file in every trial, whatever the walk found where.
TEST(DirectorioVaciar, NeverFollowsALinkSwappedIn) {
  constexpr int kEnsayos = 200;
  int seguidos = 0;
  for (int ensayo = 0; ensayo < kEnsayos; ++ensayo) {
    DirectorioTemporal dir, fuera;
    const std::string d = dir.ruta() + "/";
    const std::string victima = fuera.ruta() + "/victima.txt";
    crear_archivo(victima);
    for (int i = 0; i < 20; ++i) crear_archivo(d + "f" + std::to_string(i));
    crear_directorio(d + "A");
    crear_archivo(d + "A/victima.txt");
    ASSERT_EQ(symlink(fuera.ruta().c_str(), (d + "L").c_str()), 0);
    Hijo h = en_hijo([&] {
      std::atomic<bool> parar{false};
      std::thread cambiar([&] {
        const std::string a = d + "A", l = d + "L";
        while (!parar.load() && renameat2(AT_FDCWD, a.c_str(), AT_FDCWD,
                                          l.c_str(), RENAME_EXCHANGE) == 0) {
        }
      });
      directorio_vaciar(d);
      parar = true;
      cambiar.join();
      return 0;
    });
    ASSERT_EQ(h.estado, 0);
    if (!existe(victima)) ++seguidos;
  }
  EXPECT_EQ(seguidos, 0) << "of " << kEnsayos << " trials";
}

// A chain of `niveles` directories named `largo` times 'n' below `d`, with a
// file at the bottom, made through descriptors: its path is far longer than
// any path the system resolves.
bool cadena(const std::string& d, int niveles, std::size_t largo) {
  const std::string nombre(largo, 'n');
  int fd = open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < niveles && fd >= 0; ++i) {
    int sub = -1;
    if (mkdirat(fd, nombre.c_str(), 0755) == 0)
      sub = openat(fd, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = sub;
  }
  if (fd < 0) return false;
  const int archivo =
      openat(fd, "fondo.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  close(fd);
  return archivo >= 0 && close(archivo) == 0;
}

// 5,000 levels of 255-byte names (a path of 1.3 MB) are emptied with the
// usual limit of 1,024 open descriptors, with a limit of 32, and within
// 256 MB of address space: the walk keeps a bounded number of directories
// open and memory linear in the depth.
TEST(DirectorioVaciar, DeepChainsWithinTheProcessLimits) {
  struct Caso {
    const char* nombre;
    rlim_t descriptores;
    rlim_t memoria;  // address space; 0 leaves it as it is
  } casos[] = {
      {"1,024 descriptors", 1024, 0},
      {"32 descriptors", 32, 0},
      {"256 MB of address space", 1024, rlim_t{256} << 20},
  };
  DirectorioTemporal dir;
  const std::string d = dir.ruta() + "/";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
#ifdef NOMINA_CON_ASAN
    if (c.memoria != 0) continue;
#endif
    ASSERT_TRUE(cadena(d, 5000, 255));
    Hijo h = en_hijo([&] {
      const rlimit descriptores = {c.descriptores, c.descriptores};
      if (setrlimit(RLIMIT_NOFILE, &descriptores) != 0) return 97;
      const rlimit memoria = {c.memoria, c.memoria};
      if (c.memoria != 0 && setrlimit(RLIMIT_AS, &memoria) != 0) return 98;
      try {
        return directorio_vaciar(d);
      } catch (const std::bad_alloc&) {
        return 99;
      }
    });
    EXPECT_EQ(h.estado, 0);
    // A message here names a path of a megabyte: only its start is shown.
    EXPECT_TRUE(h.salida.empty()) << h.salida.substr(0, 300);
    EXPECT_TRUE(vacio(d));
    if (!vacio(d)) ejecutar({"rm", "-rf", "--", d + std::string(255, 'n')});
  }
}

// Deeper than the listings it keeps open, the walk comes back up through
// "..". Here the chain is moved out of the tree, into another directory,
// while the walk is at its bottom: coming up, ".." leads into that other
// directory, which the walk must not take for the one it came down through.
TEST(DirectorioVaciar, NeverClimbsOutOfAChainMovedAway) {
  constexpr int kEnsayos = 20;
  int descubiertos = 0;
  for (int ensayo = 0; ensayo < kEnsayos; ++ensayo) {
    DirectorioTemporal dir, fuera;
    const std::string d = dir.ruta() + "/";
    ASSERT_TRUE(cadena(d, 200, 1));
    // Deep enough that even a walk that climbed on could not leave `fuera`.
    const std::string otro = fuera.ruta() + "/1/2/3/4/5/6/otro";
    ASSERT_EQ(ejecutar({"mkdir", "-p", otro}).estado, 0);
    crear_archivo(otro + "/victima.txt");
    std::string fondo = d;
    for (int i = 0; i < 200; ++i) fondo += "n/";
    const int fd_fondo = open(fondo.c_str(), O_RDONLY | O_DIRECTORY);
    const int fd_cuatro = open((d + "n/n/n/n").c_str(), O_RDONLY | O_DIRECTORY);
    const int fd_otro = open(otro.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_TRUE(fd_fondo >= 0 && fd_cuatro >= 0 && fd_otro >= 0);
    Hijo h = en_hijo([&] {
      std::thread mover([&] {
        // Once the bottom's file is gone, the walk is on its way up.
        while (faccessat(fd_fondo, "fondo.txt", F_OK, AT_SYMLINK_NOFOLLOW) ==
               0) {
        }
        renameat(fd_cuatro, "n", fd_otro, "n");
      });
      const int r = directorio_vaciar(d);
      mover.join();
      return r;
    });
    close(fd_fondo);
    close(fd_cuatro);
    close(fd_otro);
    ASSERT_TRUE(existe(otro + "/victima.txt")) << "trial " << ensayo;
    if (h.estado == 1) {
      ++descubiertos;
      // The directory it cannot get back to is the one the chain left.
      EXPECT_EQ(h.salida, kCabecera + msj_acceso(d + "n/n/n/n/") +
                              msj_directorio(d + "n/n/n/n/"));
    }
  }
  std::printf("the move was met on the way up in %d of %d trials\n",
              descubiertos, kEnsayos);
}

// The directory to empty, in a directory that every user writes in, is
// replaced by another user with a link to a directory of this process's
// user: the link is not followed and its target keeps its files.
TEST(DirectorioVaciar, RefusesALinkInPlaceOfTheDirectory) {
  OtroUsuario otro;
  if (!otro.creado()) GTEST_SKIP() << otro.motivo();
  DirectorioTemporal dir;
  const std::string compartido = dir.ruta() + "/compartido";
  ASSERT_TRUE(directorio_compartido(compartido));
  const std::string victima = dir.ruta() + "/documentos";
  crear_directorio(victima);
  crear_archivo(victima + "/recibo.pdf");
  crear_directorio(victima + "/2024");
  const Hijo ln =
      otro.ejecutar({"ln", "-s", victima, compartido + "/recibos_2024"});
  ASSERT_EQ(ln.estado, 0) << ln.errores;
  for (const std::string& ruta :
       {compartido + "/recibos_2024/", compartido + "/recibos_2024//",
        compartido + "/recibos_2024"}) {
    SCOPED_TRACE(ruta);
    Hijo h = en_hijo([&] { return directorio_vaciar(ruta); });
    EXPECT_EQ(h.estado, 1);
    EXPECT_EQ(h.salida, kCabecera + msj_enlace(ruta));
  }
  EXPECT_TRUE(existe(victima + "/recibo.pdf"));
  EXPECT_TRUE(existe(victima + "/2024"));
}

// Unmounts at the end of the test, whatever happened.
struct Montaje {
  std::string punto;
  ~Montaje() {
    if (!punto.empty()) ejecutar({"umount", "--lazy", punto});
  }
};

// Another file system mounted inside the tree (a directory of the same file
// system mounted there again, and a tmpfs) is not entered: what it holds
// stays, and the walk names the mount point.
TEST(DirectorioVaciar, StaysOnItsOwnFileSystem) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system";
  struct Caso {
    const char* nombre;
    bool enlazado;  // a bind mount of `fuera`; otherwise a tmpfs
  } casos[] = {{"bind mount", true}, {"tmpfs", false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    DirectorioTemporal dir, fuera;
    const std::string d = dir.ruta() + "/";
    crear_directorio(d + "A");
    crear_archivo(d + "A/a.txt");
    crear_directorio(d + "A/montado");
    Montaje m;
    const std::string punto = d + "A/montado";
    const Hijo montar = c.enlazado
                            ? ejecutar({"mount", "--bind", fuera.ruta(), punto})
                            : ejecutar({"mount", "-t", "tmpfs", "-o", "size=1m",
                                        "nomina_prueba", punto});
    if (montar.estado != 0) GTEST_SKIP() << "mount failed: " << montar.errores;
    m.punto = punto;
    crear_directorio(punto + "/datos");
    crear_archivo(punto + "/datos/nomina.txt");
    Hijo h = en_hijo([&] { return directorio_vaciar(d); });
    EXPECT_EQ(h.estado, 1);
    EXPECT_EQ(h.salida, kCabecera + msj_montaje(punto + "/"));
    EXPECT_TRUE(existe(punto + "/datos/nomina.txt"));
  }
}

TEST(DirectorioVaciar, Errors) {
  DirectorioTemporal dir;
  const std::string d = dir.ruta() + "/";
  crear_directorio(d + "lote");
  crear_archivo(d + "lote/a.txt");
  crear_directorio(d + "lotea.txt");  // what "lote" + "a.txt" would name
  crear_archivo(d + "lotea.txt/b.txt");
  crear_directorio(d + "vacio");
  struct Caso {
    std::string ruta;
    int estado;
    std::string salida;
  } casos[] = {
      {d + "falta/", 1,
       kCabecera + msj_acceso(d + "falta/") + msj_directorio(d + "falta/")},
      {d + "lote", 1,
       kCabecera + msj_estado(d + "lote") + msj_directorio(d + "lote")},
      {d + "vacio", 0, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    Hijo h = en_hijo([&] { return directorio_vaciar(c.ruta); });
    EXPECT_EQ(h.estado, c.estado);
    EXPECT_EQ(h.salida, c.salida);
  }
  EXPECT_TRUE(existe(d + "lote/a.txt"));
  EXPECT_TRUE(existe(d + "lotea.txt/b.txt"));
}

// Permission failures below the top: a subdirectory whose files cannot be
// deleted, and one that cannot be removed from its parent. Nothing outside
// the failing part is lost.
TEST(DirectorioVaciar, PermissionFailures) {
  DirectorioTemporal dir;
  chmod(dir.ruta().c_str(), 0755);
  const std::string d = dir.ruta() + "/raiz/";
  crear_directorio(d);
  crear_directorio(d + "A", 0755);
  crear_archivo(d + "A/a.txt");
  chmod((d + "A").c_str(), 0555);
  const std::string e = dir.ruta() + "/otra/";
  crear_directorio(e);
  crear_directorio(e + "B");
  chmod(e.c_str(), 0555);
  struct Caso {
    std::string ruta;
    std::string salida;
  } casos[] = {
      {d, kCabecera + msj_archivos(d + "A/")},
      {e, kCabecera + msj_directorio(e + "B/")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    Hijo h = en_hijo([&] {
      if (!sin_privilegios()) return 99;
      return directorio_vaciar(c.ruta);
    });
    EXPECT_EQ(h.estado, 1);
    EXPECT_EQ(h.salida, c.salida);
  }
  EXPECT_TRUE(existe(d + "A/a.txt"));
  EXPECT_TRUE(existe(e + "B"));
}

}  // namespace
