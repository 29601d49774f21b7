// The payslip run started unattended, as the examples of examples/desatendido/
// start it: the service unit's command in an empty environment (env -i), the
// crontab line in cron's, and the unit under systemd-run where systemd runs
// the machine. Each run has a demo company of its own (empresa_demo) and
// must mail every payslip, and the administrator's notice, to the SMTP sink
// through s-nail, and record its audit row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/ajustes_prueba.h"
#include "support/hijo.h"
#include "support/servidor_prueba.h"
#include "support/sumidero.h"
#include "support/temporal.h"

namespace {

const char kClave[] = "Clave desat 24";  // PASSWORD holds 16
const char kPrograma[] = "/usr/bin/recibos_nomina";
const char kAjustes[] = "/etc/nomina/recibos-nomina.conf";
constexpr int kEmpleados = 4;

std::string ejemplo(const char* nombre) {
  return leer_archivo(std::string(NOMINA_DESATENDIDO) + "/" + nombre);
}

std::string reemplazar(std::string texto, const std::string& de,
                       const std::string& a) {
  for (std::size_t p = 0; (p = texto.find(de, p)) != std::string::npos;
       p += a.size())
    texto.replace(p, de.size(), a);
  return texto;
}

// The variables of a settings file as systemd and sh read it: NAME='value'
// lines; comments and empty lines skipped.
std::map<std::string, std::string> variables(const std::string& ajustes) {
  std::map<std::string, std::string> v;
  std::istringstream lineas(ajustes);
  for (std::string l; std::getline(lineas, l);) {
    const std::size_t igual = l.find("='");
    if (l.empty() || l[0] == '#' || igual == std::string::npos ||
        l.back() != '\'')
      continue;
    v[l.substr(0, igual)] = l.substr(igual + 2, l.size() - igual - 3);
  }
  return v;
}

// The example's settings file with each variable's value replaced.
std::string ajustes_con(const std::map<std::string, std::string>& valores) {
  std::string texto = ejemplo("recibos-nomina.conf");
  for (const auto& [nombre, anterior] : variables(texto))
    texto = reemplazar(texto, nombre + "='" + anterior + "'",
                       nombre + "='" + valores.at(nombre) + "'");
  return texto;
}

// The unit's ExecStart as systemd runs it: split on blanks, each ${NAME}
// one argument, whatever it holds.
std::vector<std::string> orden_del_servicio(
    const std::map<std::string, std::string>& v, const std::string& programa) {
  std::istringstream lineas(ejemplo("recibos-nomina.service"));
  for (std::string l; std::getline(lineas, l);) {
    if (l.rfind("ExecStart=", 0) != 0) continue;
    std::vector<std::string> orden;
    std::istringstream palabras(l.substr(10));
    for (std::string p; palabras >> p;) {
      if (p.size() > 3 && p.rfind("${", 0) == 0 && p.back() == '}')
        p = v.at(p.substr(2, p.size() - 3));
      orden.push_back(p == kPrograma ? programa : p);
    }
    return orden;
  }
  return {};
}

// The commands of the crontab's schedule lines, fields 7 on (cron.d lines
// name the user in field 6), with \% as cron reads it.
std::vector<std::string> ordenes_de_cron() {
  std::vector<std::string> ordenes;
  std::istringstream lineas(ejemplo("recibos-nomina.cron"));
  for (std::string l; std::getline(lineas, l);) {
    if (l.empty() || l[0] == '#' || l.find('=') < l.find(' ')) continue;
    std::istringstream campos(l);
    std::string campo;
    for (int i = 0; i < 6; ++i) campos >> campo;
    std::string resto;
    std::getline(campos, resto);
    ordenes.push_back(
        reemplazar(resto.substr(resto.find_first_not_of(' ')), "\\%", "%"));
  }
  return ordenes;
}

class Desatendido : public ::testing::Test {
 protected:
  Desatendido() {
    const std::string n = std::to_string(static_cast<long>(getpid()));
    base_ = "t24_qelvar_" + n;
    ajustes_ = "t24_zd_" + n;
    historica_ = base_ + "_hist";
    usuario_ = "t24_des_" + n;
  }

  // The demo company, its settings pointing at the sink, and the settings
  // file the unattended run reads, written to ruta_ajustes().
  void sembrar() {
    ASSERT_TRUE(sumidero_.activo());
    ASSERT_TRUE(servidor_prueba(&servidor_));
    for (const char* d : {"/temporales", "/documentos"})
      std::filesystem::create_directory(dir_.ruta() + d);
    const Hijo h = ejecutar(
        {NOMINA_EMPRESA_DEMO, servidor_.host, std::to_string(servidor_.puerto),
         servidor_.usuario, "--base", base_, "--usuario", usuario_,
         "--empleados", std::to_string(kEmpleados), "--correo-puerto",
         sumidero_.puerto(), "--temporales", dir_.ruta() + "/temporales/",
         "--documentos", dir_.ruta() + "/documentos/"},
        {"NOMINA_DEMO_ADMIN_CLAVE=" + servidor_.password,
         std::string("NOMINA_DEMO_CLAVE=") + kClave});
    ASSERT_EQ(h.estado, 0) << h.salida << h.errores;
    valores_ = {
        {"NOMINA_CONEXION", servidor_.host + "|" + usuario_ + "|" + kClave +
                                "|" + std::to_string(servidor_.puerto) + "|" +
                                base_ + "|||" + historica_ + "||||"},
        {"NOMINA_PROCESO", "|150|"},
        {"NOMINA_NOMINA", "2024Q0101"},
        {"NOMINA_OPCIONES", "1|recibos.txt||"}};
    ASSERT_TRUE(escribir_archivo(ruta_ajustes(), ajustes_con(valores_)));
    // The file as written reads back as the values meant.
    ASSERT_EQ(variables(leer_archivo(ruta_ajustes())), valores_);
  }

  std::string ruta_ajustes() const { return dir_.ruta() + "/recibos.conf"; }

  // One mail per employee and the administrator's notice at the sink, and
  // the run's audit row under the program's name.
  void comprobar_envio(const Hijo& h) {
    ASSERT_EQ(h.estado, 0) << h.salida << h.errores;
    for (int n = 1; n <= kEmpleados + 1; ++n)
      EXPECT_FALSE(sumidero_.correo(n).empty()) << "mail " << n;
    EXPECT_EQ(sumidero_.recibidos(), kEmpleados + 1) << h.salida << h.errores;
    const auto filas = filas_bitacora(ajustes_);
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0][4], "recibos_nomina");
  }

  void TearDown() override {
    for (const std::string& b : {base_, ajustes_, historica_})
      ejecutar_admin("drop database if exists " + b);
    ejecutar_admin("drop user if exists '" + usuario_ + "'@'%'");
  }

  Sumidero sumidero_;
  DirectorioTemporal dir_;
  ServidorPrueba servidor_;
  std::map<std::string, std::string> valores_;
  std::string base_, ajustes_, historica_, usuario_;
};

// The unit's command with nothing in its environment, as systemd starts a
// service: no PATH, no HOME, no locale.
TEST_F(Desatendido, ElServicioEnUnEntornoVacio) {
  sembrar();
  const std::vector<std::string> servicio =
      orden_del_servicio(valores_, NOMINA_RECIBOS);
  ASSERT_EQ(servicio.size(), 5u);  // the program and its four parameters
  std::vector<std::string> orden = {"env", "-i"};
  orden.insert(orden.end(), servicio.begin(), servicio.end());
  comprobar_envio(ejecutar(orden));
}

// The crontab's line in cron's environment: sh, SHELL, PATH=/usr/bin:/bin,
// HOME and LOGNAME, nothing else. Both lines run the same command (the
// second only on the last day of the month).
TEST_F(Desatendido, LaLineaDeCron) {
  sembrar();
  const std::vector<std::string> ordenes = ordenes_de_cron();
  ASSERT_EQ(ordenes.size(), 2u);
  const std::string ultimo_dia = "[ \"$(date -d tomorrow +%d)\" = 01 ] && ";
  ASSERT_EQ(ordenes[1].rfind(ultimo_dia, 0), 0u) << ordenes[1];
  EXPECT_EQ(ordenes[1].substr(ultimo_dia.size()), ordenes[0]);
  const std::string orden =
      reemplazar(reemplazar(ordenes[0], kAjustes, ruta_ajustes()), kPrograma,
                 NOMINA_RECIBOS);
  comprobar_envio(ejecutar({"env", "-i", "SHELL=/bin/sh", "PATH=/usr/bin:/bin",
                            "HOME=" + dir_.ruta(), "LOGNAME=nomina", "/bin/sh",
                            "-c", orden}));
}

// The unit and the timer as systemd reads them (the paths the test's own).
TEST(DesatendidoUnidades, SystemdLasAcepta) {
  if (ejecutar({"systemd-analyze", "--version"}).estado != 0)
    GTEST_SKIP() << "sin systemd-analyze: no se revisan las unidades";
  DirectorioTemporal dir;
  const std::string servicio = dir.ruta() + "/recibos-nomina.service";
  ASSERT_TRUE(escribir_archivo(
      servicio, reemplazar(reemplazar(ejemplo("recibos-nomina.service"),
                                      kPrograma, NOMINA_RECIBOS),
                           kAjustes, dir.ruta() + "/recibos.conf")));
  ASSERT_TRUE(escribir_archivo(dir.ruta() + "/recibos.conf",
                               ejemplo("recibos-nomina.conf")));
  const std::string temporizador = dir.ruta() + "/recibos-nomina.timer";
  ASSERT_TRUE(escribir_archivo(temporizador, ejemplo("recibos-nomina.timer")));
  const Hijo h = ejecutar(
      {"systemd-analyze", "verify", "--man=no", servicio, temporizador});
  EXPECT_EQ(h.estado, 0) << h.salida << h.errores;
  EXPECT_EQ(h.salida + h.errores, "");
}

// The unit's command as a transient service of the running systemd, with
// the unit's settings file, where systemd runs the machine.
TEST_F(Desatendido, ConSystemdRun) {
  if (!std::filesystem::is_directory("/run/systemd/system"))
    GTEST_SKIP() << "systemd no gestiona esta maquina (no hay "
                    "/run/systemd/system): se omite systemd-run";
  sembrar();
  std::vector<std::string> orden = {
      "systemd-run", "--quiet",
      "--pipe",      "--wait",
      "--collect",   "--property=EnvironmentFile=" + ruta_ajustes()};
  for (const std::string& p : orden_del_servicio(valores_, NOMINA_RECIBOS))
    orden.push_back(p);
  comprobar_envio(ejecutar(orden));
}

}  // namespace
