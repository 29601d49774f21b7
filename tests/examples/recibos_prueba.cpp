/*
 * Runs the payslip program as a child process against throwaway databases and reads back the
 * results. The constructor only picks names; sembrar() must succeed before the rest is used, since
 * it fills servidor_ and has the demo program build the company. After that correr() and lanzar()
 * start the run with the string from conexion(), while sql(), agente() and netos() query the
 * server directly. The destructor drops what was made.
 */
#include "recibos_prueba.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "nomina/database/bd_mysql.h"
#include "nomina/database/sql.h"
#include "support/png_prueba.h"

namespace {

// Continues the search after the inserted text, so a replacement that contains `de` is not
// replaced again. `de` must not be empty, or the loop would not end.
void reemplazar(std::string* s, const std::string& de, const std::string& a) {
  for (std::size_t p = 0; (p = s->find(de, p)) != std::string::npos;
       p += a.size())
    s->replace(p, de.size(), a);
}

}  // namespace

CompaniaRecibos::CompaniaRecibos() {
  static int siguiente = 0;
  // The counter separates companies within one process and the process id separates test processes
  // running side by side: the second company of process 4711 gets "2_4711".
  const std::string n = std::to_string(++siguiente) + "_" +
                        std::to_string(static_cast<long>(getpid()));
  base_ = "t15_qelvar_" + n;
  ajustes_ = "t15_zd_" + n;
  historica_ = base_ + "_hist";
  usuario_ = "t15_rec_" + n;
}

CompaniaRecibos::~CompaniaRecibos() {
  // Port 0 is taken to mean that no server was found, so there is nothing to connect to. The "if
  // exists" below covers a seeding that stopped halfway.
  if (servidor_.puerto == 0) return;
  for (const std::string& b : {base_, ajustes_, historica_})
    ejecutar_admin("drop database if exists " + sql_identificador(b));
  ejecutar_admin("drop user if exists " + sql_literal(usuario_) + "@'%'");
}

bool CompaniaRecibos::sembrar(const std::string& puerto_correo, int empleados,
                              int movimientos) {
  if (!servidor_prueba(&servidor_)) return false;
  if (!escribir_png(dir() + "/logo.png", 60, 30)) {
    ADD_FAILURE() << "logo not written";
    return false;
  }
  for (const char* d : {"/temporales", "/documentos"})
    std::filesystem::create_directory(dir() + d);
  // The two passwords travel in the environment, the other settings as arguments.
  const Hijo h = ejecutar({NOMINA_EMPRESA_DEMO,
                           servidor_.host,
                           std::to_string(servidor_.puerto),
                           servidor_.usuario,
                           "--base",
                           base_,
                           "--usuario",
                           usuario_,
                           "--empleados",
                           std::to_string(empleados),
                           "--movimientos",
                           std::to_string(movimientos),
                           "--correo-puerto",
                           puerto_correo,
                           "--temporales",
                           dir() + "/temporales/",
                           "--documentos",
                           documentos(),
                           "--logo",
                           dir() + "/logo.png"},
                          {"NOMINA_DEMO_ADMIN_CLAVE=" + servidor_.password,
                           std::string("NOMINA_DEMO_CLAVE=") + kClaveDemo});
  EXPECT_EQ(h.estado, 0) << h.salida << h.errores;
  return h.estado == 0;
}

// Fields go by position, so the empty ones must stay: the history database is the eighth, after
// two empty fields.
std::string CompaniaRecibos::conexion() const {
  return servidor_.host + "|" + usuario_ + "|" + kClaveDemo + "|" +
         std::to_string(servidor_.puerto) + "|" + base_ + "|||" + historica_ +
         "||||";
}

Hijo CompaniaRecibos::correr(const std::string& opciones,
                             const std::string& referencia,
                             const std::string& proceso,
                             const std::vector<std::string>& entorno) const {
  return ejecutar({NOMINA_RECIBOS, conexion(), proceso, referencia, opciones},
                  entorno);
}

pid_t CompaniaRecibos::lanzar(const std::string& opciones,
                              const std::string& salida,
                              const std::string& referencia,
                              const std::vector<std::string>& entorno) const {
  const std::string c = conexion();
  const pid_t pid = fork();
  // The parent leaves here, also with -1 when fork fails; reaping the child is left to the caller.
  if (pid != 0) return pid;
  const int fd = open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // _exit skips the exit handlers and stream buffers copied from the test process.
  if (fd < 0) _exit(127);
  dup2(fd, 1);
  dup2(fd, 2);
  // putenv keeps the pointer instead of copying; the strings live in `entorno` until execl
  // replaces the process.
  for (const std::string& e : entorno) putenv(const_cast<char*>(e.c_str()));
  execl(NOMINA_RECIBOS, NOMINA_RECIBOS, c.c_str(), "|150|", referencia.c_str(),
        opciones.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

std::string CompaniaRecibos::sql(std::string sentencias) const {
  reemplazar(&sentencias, "{base}", sql_identificador(base_));
  reemplazar(&sentencias, "{ajustes}", sql_identificador(ajustes_));
  reemplazar(&sentencias, "{historica}", sql_identificador(historica_));
  return ejecutar_admin(sentencias);
}

std::string CompaniaRecibos::agente() const {
  CL005_BD_MYSQL bd;
  std::string a;
  // The result 1 means success, not a row count. A failure yields "", just like an empty template.
  if (conectar_prueba(&bd) &&
      bd.ejecutar_isql(1, "select CORREO_AGENTE from " +
                              sql_tabla(ajustes_, "01_11_id_empresa")) == 1)
    a = bd.valor_campo("CORREO_AGENTE", 1);
  bd.desconectar_sgbd();
  return a;
}

std::map<std::string, std::string> CompaniaRecibos::netos(
    const std::string& referencia) const {
  std::map<std::string, std::string> n;
  CL005_BD_MYSQL bd;
  if (!conectar_prueba(&bd)) return n;
  // Rounds each amount before adding: two payments of 10.004 give 20.00, where rounding the sum
  // would give 20.01. Types other than 'P' are subtracted, and format() groups thousands, as in
  // "1,234.50".
  EXPECT_EQ(
      bd.ejecutar_isql(
          1,
          "select ID_EMPLEADO, format(sum(if(ID_CONCEPTO_TIPO = 'P', "
          "round(IMPORTE, 2), -round(IMPORTE, 2))), 2) as NETO from " +
              sql_tabla(historica_, referencia) + " group by ID_EMPLEADO"),
      1)
      << bd.mensaje;
  for (int r = 1; r <= bd.num_registros; ++r)
    n[bd.valor_campo("ID_EMPLEADO", r)] = bd.valor_campo("NETO", r);
  bd.desconectar_sgbd();
  return n;
}

bool PruebaRecibos::sembrar(int empleados, int movimientos) {
  if (!sumidero.activo()) {
    ADD_FAILURE() << "the SMTP sink did not start";
    return false;
  }
  return c.sembrar(sumidero.puerto(), empleados, movimientos);
}

std::string texto_pdf(const std::string& ruta) {
  // The final "-" sends the text to standard output; on failure the tool's error is returned as
  // the text.
  const Hijo h = ejecutar({"pdftotext", "-layout", ruta, "-"});
  return h.estado == 0 ? h.salida : "pdftotext: " + h.errores;
}

int paginas_pdf(const std::string& ruta) {
  const Hijo h = ejecutar({"pdfinfo", ruta});
  const std::size_t p = h.salida.find("Pages:");
  // Skips the six characters of "Pages:"; atoi passes over the blanks before the number.
  return h.estado == 0 && p != std::string::npos
             ? std::atoi(h.salida.c_str() + p + 6)
             : -1;
}
