// nomina_esquema: the statements that create a company database, written by
// the library's catalogue, for an administrator to run with the server's
// command-line client.
//
//   nomina_esquema empresa | mariadb -h servidor -u administrador -p
//   nomina_esquema qelvar_701 --nomina 2024Q0101
//                  --empleados qelvar_701_hist.e2024q0101
//
// It prints, each statement ended by ";" and a line end: a setting of the
// session that lets 01_16_empleados_r2 be created on a server whose
// innodb_strict_mode is on (the suite's servers run with it off); "create
// database if
// not exists" for the company database and for its settings and audit
// database (the company's name with "qelvar" replaced by "zd", when that is
// another name); every table with a fixed name, 01_11_id_empresa and
// 01_91_bitacora_mov in the settings database and the rest in the company
// database; the current employee table 01_16_empleados_r1; a payroll
// movement table for each --nomina TABLA, in the company database; an
// employee table for each --empleados BASE.TABLA (the employees of a closed
// payroll in the historical database), with that database.
//
// The catalogue writes names unquoted, so every name must be a plain one:
// letters, digits and '_', not digits alone, at most 64 characters.
// Anything else prints the usage line and ends with status 1.
#include <cstdio>
#include <string>
#include <vector>

#include "nomina/context/contexto.h"
#include "nomina/database/tablas.h"

NOMINA_PROGRAMA("nomina_esquema");

namespace {

const char kUso[] =
    "ERROR :: USO :: nomina_esquema base_de_datos_de_la_empresa "
    "[--nomina tabla]... [--empleados base.tabla]...";

bool nombre_simple(const std::string& n) {
  if (n.empty() || n.size() > 64) return false;
  bool letra = false;
  for (char c : n) {
    const bool digito = c >= '0' && c <= '9';
    if (!digito && c != '_' && !(c >= 'a' && c <= 'z') &&
        !(c >= 'A' && c <= 'Z'))
      return false;
    letra = letra || !digito;
  }
  return letra;
}

bool es_de_ajustes(const std::string& tabla) {
  return tabla == "01_11_id_empresa" || tabla == "01_91_bitacora_mov";
}

int uso() {
  std::puts(kUso);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !nombre_simple(argv[1])) return uso();
  const std::string empresa = argv[1];
  const std::string ajustes = bd_ajustes(empresa);

  std::vector<std::string> nominas;
  std::vector<std::pair<std::string, std::string>> empleados;
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) return uso();
    const std::string opcion = argv[i], valor = argv[i + 1];
    if (opcion == "--nomina" && nombre_simple(valor)) {
      nominas.push_back(valor);
    } else if (opcion == "--empleados") {
      const std::size_t punto = valor.find('.');
      if (punto == std::string::npos) return uso();
      const std::string base = valor.substr(0, punto);
      const std::string tabla = valor.substr(punto + 1);
      if (!nombre_simple(base) || !nombre_simple(tabla)) return uso();
      empleados.emplace_back(base, tabla);
    } else {
      return uso();
    }
  }

  std::vector<std::string> bases = {empresa};
  if (ajustes != empresa) bases.push_back(ajustes);
  for (const auto& e : empleados) {
    bool nueva = true;
    for (const std::string& b : bases) nueva = nueva && b != e.first;
    if (nueva) bases.push_back(e.first);
  }
  std::string salida = "set session innodb_strict_mode = OFF;\n";
  for (const std::string& b : bases)
    salida += "create database if not exists " + b +
              " default character set utf8mb4;\n";
  for (const std::string& t : CL005_TABLAS::tablas_fijas())
    salida +=
        CL005_TABLAS::tb_fija(es_de_ajustes(t) ? ajustes : empresa, t) + ";\n";
  salida += CL005_TABLAS::tb_empleados(empresa, "01_16_empleados_r1") + ";\n";
  for (const std::string& n : nominas)
    salida += CL005_TABLAS::tb_nominas(empresa, n) + ";\n";
  for (const auto& e : empleados)
    salida += CL005_TABLAS::tb_empleados(e.first, e.second) + ";\n";
  std::fwrite(salida.data(), 1, salida.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
