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
// database if not exists" for the company database and for its settings and
// audit database (the company's name with "qelvar" replaced by "zd", when
// that is another name); every table with a fixed name, 01_11_id_empresa and
// 01_91_bitacora_mov in the settings database and the rest in the company
// database; the current employee table 01_16_empleados_r1; a payroll
// movement table for each --nomina TABLA, in the company database; an
// employee table for each --empleados BASE.TABLA (the employees of a closed
// payroll in the historical database), with that database.
//
// The catalogue writes names unquoted, so every name must be a plain one:
// letters, digits and '_', not digits alone, at most 64 characters.
// Anything else writes the reason and the usage line to standard error (not
// to the output, which goes to the server's client) and ends with status 1.
// The options are read with getopt_long, anywhere on the line; --help and
// --version answer on standard output with status 0.
#include <getopt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "nomina/context/contexto.h"
#include "nomina/database/tablas.h"
#include "nomina/program/ayuda.h"

NOMINA_PROGRAMA("nomina_esquema");

namespace {

const char kUso[] =
    "ERROR :: USO :: nomina_esquema base_de_datos_de_la_empresa "
    "[--nomina tabla]... [--empleados base.tabla]...";

const char kAyuda[] =
    "Uso: nomina_esquema EMPRESA [--nomina TABLA]... [--empleados "
    "BASE.TABLA]...\n"
    "     nomina_esquema --help | --version\n"
    "\n"
    "Escribe en la salida estándar las instrucciones SQL que crean la base de\n"
    "datos de una empresa, cada una terminada en \";\", para el cliente del\n"
    "servidor: la base EMPRESA y su base de ajustes y bitácora (EMPRESA con\n"
    "\"qelvar\" cambiado por \"zd\"), las tablas de nombre fijo, la tabla de\n"
    "empleados actual 01_16_empleados_r1 y una tabla por opción:\n"
    "\n"
    "  --nomina TABLA          una tabla de movimientos de nómina en EMPRESA\n"
    "  --empleados BASE.TABLA  una tabla de empleados en BASE (los de una "
    "nómina\n"
    "                          cerrada, en la base histórica)\n"
    "  --help                  muestra esta ayuda\n"
    "  --version               muestra la versión\n"
    "\n"
    "Los nombres deben ser simples: letras, dígitos y '_', no solo dígitos, "
    "hasta\n"
    "64 caracteres.\n"
    "\n"
    "Ejemplo:\n"
    "  nomina_esquema qelvar_701 --nomina 2024Q0101 \\\n"
    "      | mariadb -h servidor -u administrador -p\n"
    "\n"
    "Estado de salida:\n"
    "  0  las instrucciones se escribieron completas\n"
    "  1  un argumento no es válido (el motivo y el uso van a la salida de\n"
    "     errores) o la salida no se pudo escribir\n"
    "\n"
    "Más información: man nomina_esquema\n";

const option kOpciones[] = {{"nomina", required_argument, nullptr, 'n'},
                            {"empleados", required_argument, nullptr, 'e'},
                            {"help", no_argument, nullptr, 'h'},
                            {"version", no_argument, nullptr, 'V'},
                            {nullptr, 0, nullptr, 0}};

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

int uso(const std::string& motivo) {
  std::fprintf(stderr, "nomina_esquema: %s\n%s\n", motivo.c_str(), kUso);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> nominas;
  std::vector<std::pair<std::string, std::string>> empleados;
  opterr = 0;  // the reasons are written here, in Spanish
  for (int c; (c = getopt_long(argc, argv, ":", kOpciones, nullptr)) != -1;) {
    const std::string valor = optarg != nullptr ? optarg : "";
    switch (c) {
      case 'h':
        return escribir_ayuda(kAyuda);
      case 'V':
        return escribir_version();
      case 'n':
        if (!nombre_simple(valor))
          return uso("el nombre de tabla no es simple: " + valor);
        nominas.push_back(valor);
        break;
      case 'e': {
        const std::size_t punto = valor.find('.');
        const std::string base = valor.substr(0, punto);
        const std::string tabla =
            punto == std::string::npos ? "" : valor.substr(punto + 1);
        if (!nombre_simple(base) || !nombre_simple(tabla))
          return uso("se esperaba base.tabla con nombres simples: " + valor);
        empleados.emplace_back(base, tabla);
        break;
      }
      case ':':
        return uso(std::string("falta el valor de ") + argv[optind - 1]);
      default:
        return uso(std::string("opcion desconocida: ") + argv[optind - 1]);
    }
  }
  if (optind >= argc) return uso("falta la base de datos de la empresa");
  if (optind + 1 < argc)
    return uso(std::string("sobra el argumento: ") + argv[optind + 1]);
  const std::string empresa = argv[optind];
  if (!nombre_simple(empresa))
    return uso("el nombre de la base de datos no es simple: " + empresa);
  const std::string ajustes = bd_ajustes(empresa);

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
