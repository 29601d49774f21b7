// The converter, run as an executable on real files. A reference conversion
// written here from the string operations, step by step, checks the
// program's document and its summary line on random extracts byte for byte.
// Every test of the converter runs against each build of it: the ordinary
// one, one without the SIMD scans, one with SSE2 only and one without the
// reading and writing threads.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "nomina/text/cadenas.h"
#include "nomina/text/utf8.h"
#include "support/hijo.h"
#include "support/temporal.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CON_SANITIZADOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CON_SANITIZADOR 1
#endif
#endif

namespace {

using C = CL002_CADENAS;
using std::string;

const string kCabecera =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<contenido>\n"
    "<usuario> USUARIO </usuario>\n"
    "<password> PASSWORD </password>\n"
    "<empresa numero='000'>\n";
const string kPie = "</empresa>\n</contenido>\n";
const string kConcluido = "Proceso concluido.\n";
const string kSinOrigen = "ERROR: No existe el archivo de origen.\n";
const string kSinDestino = "ERROR: No fue posible crear archivo de salida \n";
const string kFallaEscritura =
    "ERROR: No fue posible escribir completo el archivo de salida.\n";
const string kFallaLectura =
    "ERROR: No fue posible leer completo el archivo de origen.\n";
const string kSinMemoria =
    "ERROR: No hay memoria suficiente para la conversi\xC3\xB3n.\n";
const string kBom = "\xEF\xBB\xBF";
const string kSustituto = "\xEF\xBF\xBD";  // U+FFFD

// Exit statuses.
constexpr int kHecho = 0, kUso = 1, kIncompleto = 2, kOrigen = 3, kDestino = 4,
              kMemoria = 5, kSinRegistros = 6, kNoEsTexto = 7, kSinRespaldo = 8;

// The field names, put together here apart from the program's own list.
string lista_nombres() {
  std::vector<string> n = {"ID_EMPLEADO",
                           "MOVIMIENTO",
                           "APELLIDO_PATERNO",
                           "APELLIDO_MATERNO",
                           "NOMBRE",
                           "SEXO",
                           "RFC",
                           "CURP",
                           "SEGURIDAD_SOCIAL",
                           "FECHA_IR",
                           "BAJA",
                           "FECHA_BAJA",
                           "CAUSA_BAJA",
                           "TIPO_CONTRATO",
                           "VEN_CONTRATO",
                           "AREA",
                           "DEPTO",
                           "SUBDEPTO",
                           "PUESTO",
                           "PLAZA",
                           "CLASIFICADOR",
                           "DHQ_TRABAJA",
                           "TURNO",
                           "SUELDO_ACTUAL",
                           "SUELDO_ACTUAL_FMOD",
                           "SUELDO_ANTERIOR"};
  for (int i = 1; i <= 5; ++i) {
    string s = "SCOMPLE_0" + std::to_string(i);
    n.push_back(s);
    n.push_back(s + "_FMOD");
  }
  for (const char* x :
       {"FORMA_PAGO", "ID_BANCO", "CUENTA_BANCO", "ZONA_ECONOMICA",
        "CUENTA_POLIZA", "SINDICATO", "DIRECCION", "COLONIA", "MUNICIPIO",
        "CIUDAD", "CPOSTAL", "TELEFONOS", "CORREOS", "KIOSCO_USUARIO",
        "KIOSCO_PASSWORD", "KIOSCO_BANDERAS", "KIOSCO_PARAMETROS"}) {
    n.push_back(x);
  }
  for (auto [prefijo, cuantos] : std::vector<std::pair<string, int>>{
           {"DCA_", 30}, {"DCN_", 20}, {"DCF_", 10}, {"TMB_", 10}}) {
    for (int i = 1; i <= cuantos; ++i) {
      n.push_back(prefijo + (i < 10 ? "0" : "") + std::to_string(i));
    }
  }
  string lista;
  for (const string& x : n) lista += x + "|";
  return lista;
}

// The number of fields of a record: one per name.
const int kCampos = C::buscar_secuencia("|", lista_nombres(), 9999);

// A record from field number -> value, with `separadores` fields in all
// (every field when 0).
string registro(const std::map<int, string>& campos, int separadores = 0) {
  if (separadores == 0) separadores = kCampos;
  string linea;
  for (int i = 1; i <= separadores; ++i) {
    auto it = campos.find(i);
    if (it != campos.end()) linea += it->second;
    linea += "|";
  }
  return linea;
}

// An extract of `n` records, numbered from 0, each with a 100-byte
// DIRECCION and the fields of `mas`: some hundred kilobytes for a few
// thousand, more than one block of the document.
string registros_numerados(int n, std::map<int, string> mas = {}) {
  mas[43] = string(100, 'C');
  string extracto;
  for (int i = 0; i < n; ++i) {
    mas[1] = std::to_string(i);
    extracto += registro(mas) + "\n";
  }
  return extracto;
}

// ---- The reference conversion, as the algorithm reads -------------------

string escapar(string v, bool atributo) {
  v = C::reemplazar(v, "&", "&amp;");
  v = C::reemplazar(v, "<", "&lt;");
  v = C::reemplazar(v, ">", "&gt;");
  return atributo ? C::reemplazar(v, "'", "&apos;") : v;
}

bool es_continuacion(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Right-justified to 8 bytes with '0'; when the cut leaves the start of a
// character out, its remaining bytes are padded too.
string justificado(const string& v) {
  string j = C::justificar(v, 8, '0');
  if (v.size() > 8) {
    for (size_t i = 0; i < 3 && es_continuacion(j[i]); ++i) j[i] = '0';
  }
  return j;
}

// The description cut to 150 bytes, less the lead bytes of a UTF-8
// character that the cut would split.
string descripcion(const string& valor, int p) {
  string corta = C::subcadena(valor, p + 1, 150);
  string resto = C::subcadena(valor, p + 1, INT_MAX);
  if (resto.size() <= corta.size() || !es_continuacion(resto[corta.size()])) {
    return corta;
  }
  for (size_t atras = 1; atras <= 3; ++atras) {
    auto c = static_cast<unsigned char>(corta[corta.size() - atras]);
    if (c >= 0xC0) return corta.substr(0, corta.size() - atras);
    if (!es_continuacion(static_cast<char>(c))) break;
  }
  return corta;
}

// Text in encoding `de` written in encoding `a`, by the system's iconv.
string recodificar(const string& texto, const char* de, const char* a) {
  iconv_t cd = iconv_open(a, de);
  string salida(texto.size() * 4 + 4, '\0');
  char* e = const_cast<char*>(texto.data());
  char* s = salida.data();
  size_t quedan_e = texto.size(), quedan_s = salida.size();
  iconv(cd, &e, &quedan_e, &s, &quedan_s);
  iconv_close(cd);
  salida.resize(salida.size() - quedan_s);
  return salida;
}

string latin9_a_utf8(const string& texto) {
  return recodificar(texto, "ISO-8859-15", "UTF-8");
}

// The characters of UTF-8 text that XML 1.0 cannot carry (the control
// characters but tab, line feed and carriage return; U+FFFE and U+FFFF),
// each replaced by U+FFFD and counted in *n.
string sustituir(const string& v, int* n) {
  string r;
  for (size_t i = 0; i < v.size(); ++i) {
    auto b = static_cast<unsigned char>(v[i]);
    bool control = b < 0x20 && b != '\t' && b != '\n' && b != '\r';
    bool no_caracter = v.compare(i, 3, "\xEF\xBF\xBE") == 0 ||
                       v.compare(i, 3, "\xEF\xBF\xBF") == 0;
    if (control || no_caracter) {
      r += kSustituto;
      ++*n;
      if (no_caracter) i += 2;
    } else {
      r += v[i];
    }
  }
  return r;
}

// How many times something happened, and on which line the first time.
struct Cuenta {
  int veces = 0, primera = 0;
  void anotar(int linea, int n = 1) {
    if (n > 0 && veces == 0) primera = linea;
    veces += n;
  }
};

string linea_resumen(int empleados, const Cuenta& omitidas,
                     const Cuenta& latinas, const Cuenta& sustituidos) {
  auto parte = [](const string& que, const Cuenta& c, const string& primera) {
    string s = que + ": " + std::to_string(c.veces);
    if (c.veces > 0) {
      s += " (" + primera + ": l\xC3\xADnea " + std::to_string(c.primera) + ")";
    }
    return s;
  };
  return "Resumen: empleados escritos: " + std::to_string(empleados) + "; " +
         parte(
             "l\xC3\xAD"
             "neas omitidas por tener menos de " +
                 std::to_string(kCampos) + " campos",
             omitidas, "primera") +
         "; " +
         parte(
             "l\xC3\xAD"
             "neas le\xC3\xAD"
             "das como ISO-8859-15",
             latinas, "primera") +
         "; " + parte("caracteres sustituidos", sustituidos, "primero") + "." +
         (empleados == 0 && omitidas.veces > 0
              ? " Ninguna l\xC3\xADnea es un registro: el documento no tiene "
                "empleados."
              : "") +
         "\n";
}

struct Esperado {
  string documento;
  string resumen;  // the summary line on standard error
  int estado;      // kHecho, or kSinRegistros when no line was a record
};

Esperado referencia(const string& extracto) {
  const string nombres = lista_nombres();
  string doc = kCabecera;
  int empleados = 0;
  Cuenta omitidas, latinas, sustituidos;
  std::istringstream entrada(extracto);
  string linea;
  for (int numero = 1; std::getline(entrada, linea); ++numero) {
    if (numero == 1 && linea.compare(0, kBom.size(), kBom) == 0) {
      linea.erase(0, kBom.size());
    }
    if (C::buscar_secuencia("|", linea, 9999) < kCampos) {
      if (!linea.empty() && linea != "\r") omitidas.anotar(numero);
      continue;
    }
    // The fields are read as token_c reads them, up to the first NUL byte;
    // those read are taken as ISO-8859-15 when they are not UTF-8.
    string leido = linea.substr(0, linea.find('\0'));
    int k = std::min(kCampos, C::buscar_secuencia("|", leido, 9999));
    string texto =
        k == 0
            ? ""
            : leido.substr(
                  0, static_cast<size_t>(C::buscar_secuencia("|", leido, k)));
    if (!utf8_valido(texto)) {
      texto = latin9_a_utf8(texto);
      latinas.anotar(numero);
    }
    texto += string(static_cast<size_t>(kCampos - k), '|');

    int n = 0;
    string id = justificado(sustituir(C::token_c(texto, '|', 1), &n));
    string movimiento = sustituir(C::token_c(texto, '|', 2), &n);
    doc += "<empleado id='" + escapar(id, true) + "' movimiento='" +
           escapar(movimiento, true) + "'>";
    for (int i = 3; i <= kCampos; ++i) {
      string valor = sustituir(C::token_c(texto, '|', i), &n);
      string nombre = C::quitar_espacios(C::token_c(nombres, '|', i), 0);
      if (valor.empty()) continue;
      if (nombre == "AREA" || nombre == "DEPTO" || nombre == "SUBDEPTO" ||
          nombre == "PUESTO") {
        int p = C::buscar_secuencia(" ", valor, 1);
        if (p > 0) {
          valor = justificado(C::subcadena(valor, 1, p - 1)) + " " +
                  descripcion(valor, p);
        }
      }
      if (C::subcadena(nombre, 1, 4) == "TMB_") valor = justificado(valor);
      doc +=
          "<campo id='" + nombre + "'> " + escapar(valor, false) + " </campo>";
    }
    doc += "</empleado>\n";
    ++empleados;
    sustituidos.anotar(numero, n);
  }
  return {doc + kPie, linea_resumen(empleados, omitidas, latinas, sustituidos),
          empleados == 0 && omitidas.veces > 0 ? kSinRegistros : kHecho};
}

// ---- Running the program -------------------------------------------------

struct Resultado {
  Hijo hijo;
  string documento;
  bool hay_documento = false;
};

// The names in a directory, but "." and "..".
std::set<string> entradas(const string& directorio) {
  std::set<string> nombres;
  if (DIR* d = opendir(directorio.c_str())) {
    while (dirent* e = readdir(d)) {
      string n = e->d_name;
      if (n != "." && n != "..") nombres.insert(n);
    }
    closedir(d);
  }
  return nombres;
}

bool valida_esquema(const string& documento, string* errores = nullptr) {
  DirectorioTemporal dir;
  string ruta = dir.ruta() + "/doc.xml";
  escribir_archivo(ruta, documento);
  Hijo h = ejecutar({"xmllint", "--noout", "--schema", ESQUEMA_XML, ruta});
  if (errores) *errores = h.errores;
  return h.estado == 0;
}

struct Variante {
  const char* nombre;
  const char* programa;
};
// What GoogleTest prints for GetParam(), and so what the CTest names end
// with: the variant's name (without it, the struct's bytes, which change
// from build to build).
void PrintTo(const Variante& v, std::ostream* os) { *os << v.nombre; }

// The system's reasons in the detail lines are the C locale's: the programs
// run by the tests inherit it.
const bool kLocaleC = setenv("LC_ALL", "C", 1) == 0;

// The detail line that follows a message on standard error.
string detalle(const string& ruta, int error) {
  return "tarelk_07: " + ruta + ": " + std::strerror(error) + "\n";
}

// Users and a group that exist only as numbers: files can belong to them
// and setpriv runs a program as them, with no account to create or remove.
constexpr unsigned kAna = 64101, kBeto = 64102, kNadie = 65534, kNomina = 64110;

// `orden` run as `uid`, in its own group and in `grupos` (none when empty).
std::vector<string> como(unsigned uid, const string& grupos,
                         const std::vector<string>& orden) {
  std::vector<string> a = {
      "setpriv", "--reuid=" + std::to_string(uid),
      "--regid=" + std::to_string(uid),
      grupos.empty() ? string("--clear-groups") : "--groups=" + grupos};
  a.insert(a.end(), orden.begin(), orden.end());
  return a;
}

// `orden` without the privileges root has, which read and write anything:
// as nobody when run by root, as it is otherwise.
std::vector<string> sin_privilegios(const std::vector<string>& orden) {
  return geteuid() == 0 ? como(kNadie, "", orden) : orden;
}

#define SOLO_ROOT()                                                      \
  if (geteuid() != 0)                                                    \
  GTEST_SKIP() << "needs root: it gives files to other users, runs the " \
                  "program as them (setpriv) and mounts file systems"

// The access ACL of a file, as getfacl shows it (numbers, no header).
string acl(const string& ruta) {
  return ejecutar({"getfacl", "--omit-header", "--numeric", ruta}).salida;
}

// An extended attribute's value ("" when there is none).
string atributo(const string& ruta, const char* nombre) {
  char valor[256];
  ssize_t n = getxattr(ruta.c_str(), nombre, valor, sizeof valor);
  return n < 0 ? "" : string(valor, static_cast<size_t>(n));
}

struct stat estado_de(const string& ruta) {
  struct stat st {};
  stat(ruta.c_str(), &st);
  return st;
}

class GeneraXml : public ::testing::TestWithParam<Variante> {
 protected:
  const char* programa() const { return GetParam().programa; }

  // A copy of the program in `dir`, which any user can run wherever the
  // checkout lies (under a 0700 home directory, for instance).
  string copia_del_programa(const string& dir) {
    const string copia = dir + "/tarelk_07";
    std::filesystem::copy_file(programa(), copia);
    chmod(copia.c_str(), 0755);
    chmod(dir.c_str(), 0755);
    return copia;
  }

  // Converts the extract in a directory of its own; the directory holds
  // nothing else afterwards (no temporary file is left behind).
  Resultado convertir(const string& extracto) {
    DirectorioTemporal dir;
    string origen = dir.ruta() + "/extracto.txt";
    string destino = dir.ruta() + "/empleados.xml";
    EXPECT_TRUE(escribir_archivo(origen, extracto));
    Resultado r;
    r.hijo = ejecutar({programa(), origen, destino});
    r.hay_documento = access(destino.c_str(), F_OK) == 0;
    r.documento = leer_archivo(destino);
    std::set<string> quedan = {"extracto.txt"};
    if (r.hay_documento) quedan.insert("empleados.xml");
    EXPECT_EQ(entradas(dir.ruta()), quedan);
    return r;
  }

  // Converts and checks the outcome against the reference: the document,
  // the summary line, "Proceso concluido." and status 0.
  void como_la_referencia(const string& extracto) {
    Resultado r = convertir(extracto);
    Esperado e = referencia(extracto);
    EXPECT_EQ(r.hijo.salida, kConcluido);
    EXPECT_EQ(r.hijo.estado, e.estado);
    EXPECT_EQ(r.hijo.errores, e.resumen);
    EXPECT_TRUE(r.documento == e.documento)
        << "document differs from the reference; sizes " << r.documento.size()
        << " and " << e.documento.size();
  }
};

// ---- Tests ----------------------------------------------------------------

TEST_P(GeneraXml, EjemploDeDosRegistros) {
  string extracto = registro({{1, "123"},
                              {2, "A"},
                              {3, "PEREZ"},
                              {5, "JUAN"},
                              {16, "12 VENTAS"},
                              {114, "5"}}) +
                    "\n" + registro({{1, "7"}, {2, "B"}, {17, "3"}}) + "\n";
  Resultado r = convertir(extracto);
  EXPECT_EQ(r.hijo.salida, kConcluido);
  EXPECT_EQ(r.hijo.errores,
            "Resumen: empleados escritos: 2; l\xC3\xAD"
            "neas omitidas por tener menos de 123 campos: 0; l\xC3\xAD"
            "neas le\xC3\xAD"
            "das como ISO-8859-15: 0; caracteres sustituidos: 0.\n");
  EXPECT_EQ(r.hijo.estado, kHecho);
  EXPECT_EQ(r.documento,
            "<?xml version='1.0' encoding='UTF-8'?>\n"
            "<contenido>\n"
            "<usuario> USUARIO </usuario>\n"
            "<password> PASSWORD </password>\n"
            "<empresa numero='000'>\n"
            "<empleado id='00000123' movimiento='A'><campo "
            "id='APELLIDO_PATERNO'> PEREZ </campo><campo id='NOMBRE'> JUAN "
            "</campo><campo id='AREA'> 00000012 VENTAS </campo><campo "
            "id='TMB_01'> 00000005 </campo></empleado>\n"
            "<empleado id='00000007' movimiento='B'><campo id='DEPTO'> 3 "
            "</campo></empleado>\n"
            "</empresa>\n"
            "</contenido>\n");
  string errores;
  EXPECT_TRUE(valida_esquema(r.documento, &errores)) << errores;
}

// Extracts whose employee lines are known exactly; the document is the head,
// those lines and the closing lines, and it agrees with the reference.
TEST_P(GeneraXml, Casos) {
  const string largo(200, 'x');
  const string vacio = "<empleado id='00000001' movimiento=''>";
  struct {
    const char* caso;
    string extracto;
    string lineas;
  } casos[] = {
      {"empty extract", "", ""},
      {"122 separators is not a record",
       registro({{1, "1"}, {3, "X"}}, kCampos - 1), ""},
      {"only the identifier", registro({{1, "1"}}) + "\n",
       vacio + "</empleado>\n"},
      {"fields after the 123rd are ignored",
       registro({{1, "1"}, {3, "A"}}) + "MAS|CAMPOS|\n",
       vacio + "<campo id='APELLIDO_PATERNO'> A </campo></empleado>\n"},
      {"long identifier keeps its last 8", registro({{1, "1234567890"}}),
       "<empleado id='34567890' movimiento=''></empleado>\n"},
      {"trimmed values, inner blanks kept",
       registro({{1, " 9 "}, {2, " M "}, {3, "\t\t DE LA  CRUZ  "}}),
       "<empleado id='00000009' movimiento='M'><campo id='APELLIDO_PATERNO'> "
       "DE LA  CRUZ </campo></empleado>\n"},
      {"a trailing tab stays", registro({{1, "1"}, {5, "ANA\t"}}),
       vacio + "<campo id='NOMBRE'> ANA\t </campo></empleado>\n"},
      {"CR LF line ends",
       registro({{1, "1"}}) + "\r\n" + registro({{1, "2"}}) + "\r\n",
       vacio + "</empleado>\n" +
           "<empleado id='00000002' movimiento=''></empleado>\n"},
      {"last line without a line end", "\n\n" + registro({{1, "3"}}),
       "<empleado id='00000003' movimiento=''></empleado>\n"},
      {"code longer than 8 keeps its last 8",
       registro({{1, "1"}, {19, "123456789012 GERENTE DE VENTAS"}}),
       vacio + "<campo id='PUESTO'> 56789012 GERENTE DE VENTAS </campo>"
               "</empleado>\n"},
      {"description cut to 150 bytes", registro({{1, "1"}, {18, "7 " + largo}}),
       vacio + "<campo id='SUBDEPTO'> 00000007 " + largo.substr(0, 150) +
           " </campo></empleado>\n"},
      {"a cut never splits a UTF-8 character",
       registro({{1, "1"},
                 {18, "7 " + string(149, 'x') +
                          "\xC3\x91"
                          "A"}}),
       vacio + "<campo id='SUBDEPTO'> 00000007 " + string(149, 'x') +
           " </campo></empleado>\n"},
      {"TMB values justified, long ones keep their last 8",
       registro({{1, "1"}, {115, "42"}, {123, "123456789"}}),
       vacio +
           "<campo id='TMB_02'> 00000042 </campo><campo id='TMB_10'> 23456789 "
           "</campo></empleado>\n"},
      {"XML characters escaped",
       registro(
           {{1, "1&2"}, {2, "A'B"}, {3, "O'HARA & <HIJOS>"}, {16, "1&2 A<B"}}),
       "<empleado id='000001&amp;2' movimiento='A&apos;B'><campo "
       "id='APELLIDO_PATERNO'> O'HARA &amp; &lt;HIJOS&gt; </campo><campo "
       "id='AREA'> 000001&amp;2 A&lt;B </campo></empleado>\n"},
      // A byte-order mark starts the extract of a Windows editor.
      {"byte-order mark skipped", kBom + registro({{1, "1001"}}),
       "<empleado id='00001001' movimiento=''></empleado>\n"},
      {"a byte-order mark is skipped only at the start",
       registro({{1, "1"}}) + "\n" + registro({{1, kBom + "2"}}),
       vacio + "</empleado>\n" + "<empleado id='0000" + kBom +
           "2' movimiento=''></empleado>\n"},
      // XML 1.0 cannot carry these characters; U+FFFD stands for each.
      {"control byte replaced",
       registro({{1, "1"},
                 {2, "\x1B"},
                 {3,
                  "A\x01"
                  "B"}}),
       "<empleado id='00000001' movimiento='" + kSustituto +
           "'><campo id='APELLIDO_PATERNO'> A" + kSustituto +
           "B </campo></empleado>\n"},
      {"leading vertical tab and form feed trimmed, inner ones replaced",
       registro({{1, "1"}, {3, "\v\f X\vY\f"}}),
       vacio + "<campo id='APELLIDO_PATERNO'> X" + kSustituto + "Y" +
           kSustituto + " </campo></empleado>\n"},
      {"U+FFFE and U+FFFF replaced",
       registro({{1, "1"},
                 {3,
                  "A\xEF\xBF\xBE"
                  "B\xEF\xBF\xBF"}}),
       vacio + "<campo id='APELLIDO_PATERNO'> A" + kSustituto + "B" +
           kSustituto + " </campo></empleado>\n"},
      {"replaced before justifying",
       registro({{1,
                  "\x01"
                  "123"}}),
       "<empleado id='00" + kSustituto + "123' movimiento=''></empleado>\n"},
      // A right-justified cut moves to a character boundary and pads.
      {"identifier cut at a character boundary",
       registro({{1,
                  "\xC3\x91"
                  "1234567"}}),
       "<empleado id='01234567' movimiento=''></empleado>\n"},
      {"TMB value cut at a character boundary",
       registro({{1, "1"},
                 {114,
                  "\xE2\x82\xAC"
                  "123456"}}),
       vacio + "<campo id='TMB_01'> 00123456 </campo></empleado>\n"},
      {"code cut at a character boundary",
       registro({{1, "1"},
                 {19,
                  "\xC3\x91"
                  "1234567 GERENTE"}}),
       vacio + "<campo id='PUESTO'> 01234567 GERENTE </campo></empleado>\n"},
      {"a whole character within the last 8 stays",
       registro({{1,
                  "12\xC3\x91"
                  "34567"}}),
       "<empleado id='2\xC3\x91"
       "34567' movimiento=''></empleado>\n"},
      // A record that is not UTF-8 is read as ISO-8859-15.
      {"ISO-8859-15 record written as UTF-8",
       registro({{1, "1"},
                 {3,
                  "NU\xD1"
                  "EZ"},
                 {5, "JOS\xC9"},
                 {43, "\xA4 5 \xBD"}}),
       vacio + "<campo id='APELLIDO_PATERNO'> NU\xC3\x91"
               "EZ </campo><campo id='NOMBRE'> JOS\xC3\x89 </campo><campo "
               "id='DIRECCION'> \xE2\x82\xAC 5 \xC5\x93 </campo></empleado>\n"},
      {"ISO-8859-15 justified on its UTF-8 bytes",
       registro({{1,
                  "\xD1"
                  "1234567"}}),
       "<empleado id='01234567' movimiento=''></empleado>\n"},
      {"bytes after the 123rd separator do not decide the encoding",
       registro({{1, "1"}, {3, "\xC3\x91"}}) + "\xD1\xE2\x82",
       vacio + "<campo id='APELLIDO_PATERNO'> \xC3\x91 </campo></empleado>\n"},
      // A field read as a C string ends at a NUL byte, and so does the
      // record: that field and those after it are empty.
      {"NUL in the identifier",
       registro({{1, string("1\0"
                            "2",
                            3)},
                 {2, "A"},
                 {3, "X"}}),
       "<empleado id='00000000' movimiento=''></empleado>\n"},
      {"NUL in the movement",
       registro({{1, "5"}, {2, string("A\0", 2)}, {3, "X"}}),
       "<empleado id='00000005' movimiento=''></empleado>\n"},
      {"NUL in a field",
       registro({{1, "1"}, {3, "AB"}, {4, string("C\0D", 3)}, {5, "E"}}),
       vacio + "<campo id='APELLIDO_PATERNO'> AB </campo></empleado>\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Resultado r = convertir(c.extracto);
    Esperado e = referencia(c.extracto);
    EXPECT_EQ(r.hijo.salida, kConcluido);
    EXPECT_EQ(r.hijo.estado, e.estado);
    EXPECT_EQ(r.documento, kCabecera + c.lineas + kPie);
    EXPECT_EQ(r.documento, e.documento);
    EXPECT_EQ(r.hijo.errores, e.resumen);
    string errores;
    EXPECT_TRUE(valida_esquema(r.documento, &errores)) << errores;
  }
}

// The summary line says what was written and what was not, with the first
// line where each thing happened.
TEST_P(GeneraXml, Resumen) {
  const string corta = registro({{1, "9"}}, kCampos - 1);
  struct {
    const char* caso;
    string extracto;
    string resumen;
  } casos[] = {
      {"nothing to say", registro({{1, "1"}}),
       "Resumen: empleados escritos: 1; l\xC3\xAD"
       "neas omitidas por tener menos de 123 campos: 0; l\xC3\xAD"
       "neas le\xC3\xAD"
       "das como ISO-8859-15: 0; caracteres sustituidos: 0.\n"},
      {"every line one separator short", corta + "\n" + corta + "\n" + corta,
       "Resumen: empleados escritos: 0; l\xC3\xAD"
       "neas omitidas por tener menos de 123 campos: 3 (primera: l\xC3\xAD"
       "nea 1); l\xC3\xAD"
       "neas le\xC3\xAD"
       "das como ISO-8859-15: 0; caracteres sustituidos: 0. Ninguna l\xC3\xAD"
       "nea es un registro: el documento no tiene empleados.\n"},
      {"empty lines are not counted", "\n\r\n" + registro({{1, "1"}}) + "\n\n",
       "Resumen: empleados escritos: 1; l\xC3\xAD"
       "neas omitidas por tener menos de 123 campos: 0; l\xC3\xAD"
       "neas le\xC3\xAD"
       "das como ISO-8859-15: 0; caracteres sustituidos: 0.\n"},
      {"all four",
       registro({{1, "1"}}) + "\n" + corta + "\n" +
           registro({{1, "2"}, {3, "\xD1\x01"}}) + "\n" +
           registro({{1, "3"}, {4, "\x02\x03"}}) + "\n" + corta + "\n",
       "Resumen: empleados escritos: 3; l\xC3\xAD"
       "neas omitidas por tener menos de 123 campos: 2 (primera: l\xC3\xAD"
       "nea 2); l\xC3\xAD"
       "neas le\xC3\xAD"
       "das como ISO-8859-15: 1 (primera: l\xC3\xAD"
       "nea 3); caracteres sustituidos: 3 (primero: l\xC3\xAD"
       "nea 3).\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Resultado r = convertir(c.extracto);
    EXPECT_EQ(r.hijo.salida, kConcluido);
    EXPECT_EQ(r.hijo.errores, c.resumen);
    EXPECT_EQ(r.hijo.errores, referencia(c.extracto).resumen);
  }
}

TEST_P(GeneraXml, LineaDeLosNombresEsUnRegistro) {
  string lista = lista_nombres();
  Resultado r = convertir(lista + "\n");
  EXPECT_EQ(r.documento, referencia(lista).documento);
  EXPECT_NE(r.documento.find("<empleado id='EMPLEADO' movimiento='MOVIMIENTO'>"
                             "<campo id='APELLIDO_PATERNO'> APELLIDO_PATERNO "),
            string::npos);
  EXPECT_NE(
      r.documento.find("<campo id='TMB_10'> 00TMB_10 </campo></empleado>"),
      string::npos);
}

// Records of any length are read; the old 9999-byte limit split them.
TEST_P(GeneraXml, LineasLargas) {
  string extracto = registro({{1, "1"}, {3, string(9990, 'A')}, {5, "B"}}) +
                    "\n" + registro({{1, "2"}, {43, string(5 << 20, 'D')}}) +
                    "\n" + registro({{1, "3"}, {123, string(300000, '7')}});
  Resultado r = convertir(extracto);
  EXPECT_EQ(r.hijo.salida, kConcluido);
  EXPECT_TRUE(r.documento == referencia(extracto).documento);
  EXPECT_NE(r.documento.find("<campo id='DIRECCION'> " + string(5 << 20, 'D') +
                             " </campo>"),
            string::npos);
}

// Long records that hold everything the conversion treats apart, spread
// over many megabytes so that characters fall across every boundary of the
// pieces the program reads them in: multi-byte characters, characters to
// escape and to replace, blanks to trim, long codes and descriptions, long
// justified values, records in ISO-8859-15 and NUL bytes.
TEST_P(GeneraXml, LineasLargasConDeTodo) {
  std::mt19937 azar(20240603);
  const char* trozos[] = {"\xC3\x91",
                          "\xE2\x82\xAC",
                          "\xF0\x9F\x98\x80",
                          "a",
                          "Z",
                          " ",
                          "  ",
                          "\t",
                          "&",
                          "<",
                          "'",
                          "\x01",
                          "\v",
                          "\xEF\xBF\xBF",
                          "|"};
  auto relleno = [&](size_t largo, bool barras) {
    string s;
    while (s.size() < largo) {
      const char* t = trozos[azar() % (barras ? 15 : 14)];
      s += t;
    }
    return s;
  };
  for (int vuelta = 0; vuelta < 4; ++vuelta) {
    SCOPED_TRACE(vuelta);
    string extracto;
    for (int l = 0; l < 3; ++l) {
      std::map<int, string> campos;
      for (int i = 1; i <= kCampos; ++i) {
        size_t largo = azar() % 8 == 0 ? 1000 + azar() % 200000 : azar() % 40;
        campos[i] = relleno(largo, false);
      }
      string linea = registro(campos) + relleno(azar() % 1000, true);
      if (vuelta == 1 && l == 1) linea[linea.size() / 2] = '\xD1';  // Latin
      if (vuelta == 2 && l == 2) linea[linea.size() / 3] = '\0';
      extracto += linea + "\n";
    }
    como_la_referencia(extracto);
  }
}

// An extract that is not a regular file (here a pipe, as /dev/stdin) is
// read once; a long line in it is kept aside to be read again.
TEST_P(GeneraXml, OrigenQueNoEsUnArchivo) {
  std::mt19937 azar(20240604);
  string extracto;
  for (int l = 0; l < 6; ++l) {
    std::map<int, string> campos;
    for (int i = 1; i <= kCampos; ++i) {
      string v;
      size_t largo = azar() % 10 == 0 ? 20000 + azar() % 100000 : azar() % 20;
      for (size_t k = 0; k < largo; ++k) {
        v += "a b&\xC3\xB1\x01"[azar() % 7];
      }
      campos[i] = v;
    }
    extracto += registro(campos, l == 3 ? kCampos - 1 : kCampos);
    if (l == 4) extracto += "\xD1";  // a byte past the last separator
    extracto += "\n";
  }
  extracto[extracto.size() / 2] = '\xE9';  // one record in ISO-8859-15
  DirectorioTemporal dir;
  const string destino = dir.ruta() + "/d.xml";
  Hijo h = ejecutar({programa(), "/dev/stdin", destino}, {}, extracto);
  Esperado e = referencia(extracto);
  EXPECT_EQ(h.salida, kConcluido);
  EXPECT_EQ(h.errores, e.resumen);
  EXPECT_TRUE(leer_archivo(destino) == e.documento);
}

// Whatever the length of a line, memory stays bounded: the line is read and
// written in pieces. The peak is measured by /usr/bin/time, whose own child
// starts small (a child forked from this process would count its pages).
TEST_P(GeneraXml, LineaDe50MBConMemoriaAcotada) {
  const size_t largo = 50u << 20;
  for (const string& valor : {string(largo, 'D'), "1 " + string(largo, 'D')}) {
    DirectorioTemporal dir;
    const string origen = dir.ruta() + "/e.txt";
    const string destino = dir.ruta() + "/d.xml";
    ASSERT_TRUE(escribir_archivo(origen, registro({{1, "1"}, {16, valor}})));
    Hijo h =
        ejecutar({"/usr/bin/time", "-f", "%M", programa(), origen, destino});
    EXPECT_EQ(h.salida, kConcluido);
    string esperado =
        valor[0] == '1' ? "00000001 " + valor.substr(2, 150) : valor;
    EXPECT_TRUE(leer_archivo(destino) ==
                kCabecera + "<empleado id='00000001' movimiento=''><campo " +
                    "id='AREA'> " + esperado + " </campo></empleado>\n" + kPie);
    const size_t ultima = h.errores.rfind('\n', h.errores.size() - 2);
    const long kb = std::stol(h.errores.substr(ultima + 1));
#if !defined(CON_SANITIZADOR)
    EXPECT_LT(kb, 32 * 1024);
#endif
    std::printf("peak resident memory: %ld KB\n", kb);
  }
}

// Random bytes, NUL bytes and line feeds among them, give the reference's
// document, and one that the schema accepts.
TEST_P(GeneraXml, BasuraBinaria) {
  std::mt19937 azar(7);
  string basura;
  for (int linea = 0; linea < 400; ++linea) {
    size_t largo = 100 + azar() % 1200;
    for (size_t i = 0; i < largo; ++i) {
      char c = azar() % 3 == 0 ? '|' : static_cast<char>(azar() % 256);
      basura += (c == '\n' || (c == '\0' && azar() % 8 != 0)) ? '|' : c;
    }
    basura += '\n';
  }
  Resultado r = convertir(basura);
  EXPECT_EQ(r.hijo.salida, kConcluido);
  EXPECT_EQ(r.hijo.estado, kHecho);
  Esperado e = referencia(basura);
  EXPECT_EQ(r.hijo.errores, e.resumen);
  EXPECT_TRUE(r.documento == e.documento);
  EXPECT_NE(r.documento.find("<empleado"), string::npos);
  string errores;
  EXPECT_TRUE(valida_esquema(r.documento, &errores)) << errores;
}

TEST_P(GeneraXml, LineaDeOrdenes) {
  DirectorioTemporal dir;
  string origen = dir.ruta() + "/e.txt";
  ASSERT_TRUE(escribir_archivo(origen, registro({{1, "1"}})));
  const string uso = string("USO :: ") + programa() +
                     " ubicacion_y_nombre_del_archivo_origen "
                     "ubicacion_y_nombre_del_archivo_destino\n";
  struct {
    const char* caso;
    std::vector<string> argumentos;
    string salida, errores;
    int estado;
  } casos[] = {
      {"no path", {}, "ERROR :: " + uso, "", kUso},
      {"one path", {origen}, "ERROR :: " + uso, "", kUso},
      {"another option", {"--ayuda"}, "ERROR :: " + uso, "", kUso},
      {"version",
       {"--version"},
       string("tarelk_07 ") + VERSION + "\n",
       "",
       kHecho},
      {"an option and a path are two paths",
       {"--help", dir.ruta() + "/d.xml"},
       kSinOrigen,
       detalle("--help", ENOENT),
       kOrigen},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    std::vector<string> argumentos = {programa()};
    argumentos.insert(argumentos.end(), c.argumentos.begin(),
                      c.argumentos.end());
    Hijo h = ejecutar(argumentos);
    EXPECT_EQ(h.salida, c.salida);
    EXPECT_EQ(h.errores, c.errores);
    EXPECT_EQ(h.estado, c.estado);
  }
  // The help: the usage line, what the parameters are, an example and every
  // exit status, in Spanish.
  Hijo ayuda = ejecutar({programa(), "--help"});
  EXPECT_EQ(ayuda.estado, kHecho);
  EXPECT_EQ(ayuda.errores, "");
  EXPECT_EQ(ayuda.salida.rfind(uso, 0), 0u) << ayuda.salida;
  for (const char* parte : {"Par\xC3\xA1metros:", "Ejemplo:",
                            "tarelk_07 extracto.txt empleados.xml",
                            "Estado de salida:", "UTF-16"}) {
    EXPECT_NE(ayuda.salida.find(parte), string::npos) << parte;
  }
  for (int estado = 0; estado <= kSinRespaldo; ++estado) {
    EXPECT_NE(ayuda.salida.find("\n  " + std::to_string(estado) + "  "),
              string::npos)
        << estado;
  }
  EXPECT_EQ(entradas(dir.ruta()), std::set<string>{"e.txt"});

  string destino = dir.ruta() + "/d.xml";
  Hijo tres = ejecutar({programa(), origen, destino, dir.ruta() + "/otro"});
  EXPECT_EQ(tres.salida, kConcluido);
  EXPECT_EQ(tres.estado, kHecho);
  EXPECT_EQ(leer_archivo(destino), referencia(registro({{1, "1"}})).documento);
  EXPECT_NE(access((dir.ruta() + "/otro").c_str(), F_OK), 0);
}

// Every ERROR line comes with its own exit status and a line on standard
// error naming the file and the reason, and what was in the directory stays
// as it was: no document, no temporary file.
TEST_P(GeneraXml, ArchivosQueNoSePuedenAbrir) {
  DirectorioTemporal dir;
  const string d = dir.ruta();
  ASSERT_TRUE(escribir_archivo(d + "/e.txt", registro({{1, "1"}})));
  ASSERT_EQ(mkdir((d + "/carpeta").c_str(), 0755), 0);
  ASSERT_EQ(symlink((d + "/e.txt").c_str(), (d + "/enlace").c_str()), 0);
  auto es_el_origen = [](const string& ruta) {
    return "tarelk_07: " + ruta + ": es el archivo de origen\n";
  };
  struct {
    const char* caso;
    string origen, destino, mensaje, detalle;
    int estado;
  } casos[] = {
      {"missing source", d + "/no_existe.txt", d + "/a.xml", kSinOrigen,
       detalle(d + "/no_existe.txt", ENOENT), kOrigen},
      {"source is a directory", d + "/carpeta", d + "/b.xml", kSinOrigen,
       detalle(d + "/carpeta", EISDIR), kOrigen},
      // Its own memory at offset 0, which nothing maps: the first read
      // fails.
      {"source that cannot be read", "/proc/self/mem", d + "/f.xml",
       kFallaLectura, detalle("/proc/self/mem", EIO), kIncompleto},
      {"destination is a directory", d + "/e.txt", d + "/carpeta", kSinDestino,
       detalle(d + "/carpeta", EISDIR), kDestino},
      {"destination in a missing folder", d + "/e.txt", d + "/no/c.xml",
       kSinDestino, detalle(d + "/no/c.xml", ENOENT), kDestino},
      // Truncating the destination would destroy the extract before it is
      // read.
      {"destination is the source", d + "/e.txt", d + "/e.txt", kSinDestino,
       es_el_origen(d + "/e.txt"), kDestino},
      {"destination is a link to the source", d + "/e.txt", d + "/enlace",
       kSinDestino, es_el_origen(d + "/enlace"), kDestino},
      {"destination is the source by another path", d + "/e.txt",
       d + "/./carpeta/../e.txt", kSinDestino,
       es_el_origen(d + "/./carpeta/../e.txt"), kDestino},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Hijo h = ejecutar({programa(), c.origen, c.destino});
    EXPECT_EQ(h.salida, c.mensaje);
    EXPECT_EQ(h.errores, c.detalle);
    EXPECT_EQ(h.estado, c.estado);
    EXPECT_EQ(entradas(d), (std::set<string>{"e.txt", "carpeta", "enlace"}));
    EXPECT_EQ(entradas(d + "/carpeta"), std::set<string>{});
    EXPECT_EQ(leer_archivo(d + "/e.txt"), registro({{1, "1"}}));
  }
}

// Runs the program in a child process that first applies `preparar`
// (privileges, limits).
Hijo ejecutar_con(const char* programa, const string& origen,
                  const string& destino,
                  const std::function<bool()>& preparar) {
  return en_hijo([&] {
    if (!preparar()) return 126;
    execl(programa, programa, origen.c_str(), destino.c_str(),
          static_cast<char*>(nullptr));
    return 127;
  });
}

// Run without privileges (the tests may run as root, who reads anything).
TEST_P(GeneraXml, OrigenSinPermisoDeLectura) {
  DirectorioTemporal dir;
  const string origen = dir.ruta() + "/e.txt";
  const string destino = dir.ruta() + "/d.xml";
  ASSERT_TRUE(escribir_archivo(origen, registro({{1, "1"}})));
  ASSERT_EQ(chmod(dir.ruta().c_str(), 0777), 0);
  ASSERT_EQ(chmod(origen.c_str(), 0), 0);
  Hijo h = ejecutar(
      sin_privilegios({copia_del_programa(dir.ruta()), origen, destino}));
  EXPECT_EQ(h.salida, kSinOrigen);
  EXPECT_EQ(h.errores, detalle(origen, EACCES));
  EXPECT_EQ(h.estado, kOrigen);
  EXPECT_NE(access(destino.c_str(), F_OK), 0);
}

// A document that is there already is replaced only by a complete one. A
// write that fails midway (the file size limit, as `ulimit -f` sets it; the
// program is not killed by SIGXFSZ, it meets a failed write) leaves it as it
// was, and no temporary file.
TEST_P(GeneraXml, FallaAMitadDejaElDocumentoAnterior) {
  DirectorioTemporal dir;
  const string origen = dir.ruta() + "/e.txt";
  const string destino = dir.ruta() + "/d.xml";
  const string extracto = registros_numerados(5000);
  ASSERT_TRUE(escribir_archivo(origen, extracto));
  ASSERT_TRUE(escribir_archivo(destino, "ANTERIOR"));
  Hijo h = ejecutar_con(programa(), origen, destino, [] {
    struct rlimit limite = {256 * 1024, 256 * 1024};
    return setrlimit(RLIMIT_FSIZE, &limite) == 0;
  });
  EXPECT_EQ(h.salida, kFallaEscritura);
  EXPECT_EQ(h.estado, kIncompleto);
  EXPECT_EQ(leer_archivo(destino), "ANTERIOR");
  EXPECT_EQ(entradas(dir.ruta()), (std::set<string>{"e.txt", "d.xml"}));

  // Without the limit the same run replaces it, keeping its permissions.
  ASSERT_EQ(chmod(destino.c_str(), 0640), 0);
  Hijo bien = ejecutar({programa(), origen, destino});
  EXPECT_EQ(bien.salida, kConcluido);
  EXPECT_TRUE(leer_archivo(destino) == referencia(extracto).documento);
  struct stat st;
  ASSERT_EQ(stat(destino.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entradas(dir.ruta()), (std::set<string>{"e.txt", "d.xml"}));
}

// In a directory where no temporary file can be made, a document that can
// be written is written in place, after a backup copy in TMPDIR that is
// removed once done; one that cannot be written is refused. Run without
// privileges, which root would have.
TEST_P(GeneraXml, DirectorioSinPermisoDeEscritura) {
  DirectorioTemporal dir;
  const string prog = copia_del_programa(dir.ruta());
  const string origen = dir.ruta() + "/e.txt";
  const string carpeta = dir.ruta() + "/cerrada";
  const string tmp = dir.ruta() + "/tmp";
  const string extracto = registro({{1, "1"}});
  ASSERT_TRUE(escribir_archivo(origen, extracto));
  ASSERT_EQ(mkdir(carpeta.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tmp.c_str(), 0777), 0);
  ASSERT_EQ(chmod(tmp.c_str(), 0777), 0);
  ASSERT_TRUE(escribir_archivo(carpeta + "/abierto.xml", "ANTERIOR"));
  ASSERT_TRUE(escribir_archivo(carpeta + "/cerrado.xml", "ANTERIOR"));
  ASSERT_EQ(chmod((carpeta + "/abierto.xml").c_str(), 0666), 0);
  ASSERT_EQ(chmod((carpeta + "/cerrado.xml").c_str(), 0444), 0);
  ASSERT_EQ(chmod(carpeta.c_str(), 0555), 0);
  ASSERT_EQ(chmod(origen.c_str(), 0644), 0);
  Hijo abierto =
      ejecutar(sin_privilegios({prog, origen, carpeta + "/abierto.xml"}),
               {"TMPDIR=" + tmp});
  EXPECT_EQ(abierto.salida, kConcluido);
  EXPECT_EQ(abierto.estado, kHecho);
  EXPECT_EQ(leer_archivo(carpeta + "/abierto.xml"),
            referencia(extracto).documento);
  EXPECT_EQ(entradas(tmp), std::set<string>{});
  Hijo cerrado =
      ejecutar(sin_privilegios({prog, origen, carpeta + "/cerrado.xml"}),
               {"TMPDIR=" + tmp});
  EXPECT_EQ(cerrado.salida, kSinDestino);
  EXPECT_EQ(cerrado.errores, detalle(carpeta + "/cerrado.xml", EACCES));
  EXPECT_EQ(cerrado.estado, kDestino);
  EXPECT_EQ(leer_archivo(carpeta + "/cerrado.xml"), "ANTERIOR");
  EXPECT_EQ(entradas(carpeta),
            (std::set<string>{"abierto.xml", "cerrado.xml"}));
  chmod(carpeta.c_str(), 0755);  // for the directory's removal
}

// A new document gets the permissions that the process's umask leaves.
TEST_P(GeneraXml, DocumentoNuevoConLaMascaraDelProceso) {
  DirectorioTemporal dir;
  const string origen = dir.ruta() + "/e.txt";
  const string destino = dir.ruta() + "/d.xml";
  ASSERT_TRUE(escribir_archivo(origen, registro({{1, "1"}})));
  Hijo h = ejecutar_con(programa(), origen, destino, [] {
    umask(027);
    return true;
  });
  EXPECT_EQ(h.salida, kConcluido);
  struct stat st;
  ASSERT_EQ(stat(destino.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A link is written through, as opening the file would: the link stays and
// its target receives the document.
TEST_P(GeneraXml, DestinoEsUnEnlace) {
  DirectorioTemporal dir;
  const string origen = dir.ruta() + "/e.txt";
  ASSERT_TRUE(escribir_archivo(origen, registro({{1, "1"}})));
  ASSERT_EQ(mkdir((dir.ruta() + "/otra").c_str(), 0755), 0);
  const string objetivo = dir.ruta() + "/otra/real.xml";
  ASSERT_TRUE(escribir_archivo(objetivo, "ANTERIOR"));
  ASSERT_EQ(symlink("otra/real.xml", (dir.ruta() + "/enlace.xml").c_str()), 0);
  ASSERT_EQ(symlink("otra/nuevo.xml", (dir.ruta() + "/roto.xml").c_str()), 0);
  const string esperado = referencia(registro({{1, "1"}})).documento;
  for (const char* enlace : {"/enlace.xml", "/roto.xml"}) {
    SCOPED_TRACE(enlace);
    Hijo h = ejecutar({programa(), origen, dir.ruta() + enlace});
    EXPECT_EQ(h.salida, kConcluido);
    struct stat st;
    ASSERT_EQ(lstat((dir.ruta() + enlace).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(leer_archivo(dir.ruta() + enlace), esperado);
  }
  EXPECT_EQ(entradas(dir.ruta() + "/otra"),
            (std::set<string>{"real.xml", "nuevo.xml"}));
}

// ---- What the extract is ---------------------------------------------------

// A spreadsheet's "Unicode text" export: UTF-16, little- or big-endian,
// with its byte-order mark and CR LF line ends. It converts as the same
// extract in UTF-8 does, from a file or a pipe: characters outside the
// basic plane (surrogate pairs, one of them cut by every read), a long line
// kept to be read again, a record in the extract's first line.
TEST_P(GeneraXml, OrigenUtf16) {
  for (int corrido = 0; corrido < 2; ++corrido) {
    string utf8 = registro({{1, "1"},
                            {3,
                             "NU\xC3\x91"
                             "EZ"},
                            {5, "\xF0\x9F\x98\x80"},
                            {16, "12 VENTAS \xE2\x82\xAC"}}) +
                  "\r\n";
    string caritas = string(corrido, 'x');
    for (int i = 0; i < 90000; ++i) caritas += "\xF0\x9F\x98\x80";
    utf8 += registro({{1, "2"}, {43, caritas}}) + "\r\n";
    for (int i = 3; i < 400; ++i) {
      utf8 += registro({{1, std::to_string(i)}, {3, "G\xC3\x93MEZ"}}) + "\r\n";
    }
    const Esperado e = referencia(utf8);
    for (const char* codificacion : {"UTF-16LE", "UTF-16BE"}) {
      SCOPED_TRACE(string(codificacion) + " " + std::to_string(corrido));
      const string bom = recodificar("\xEF\xBB\xBF", "UTF-8", codificacion);
      const string extracto = bom + recodificar(utf8, "UTF-8", codificacion);
      ASSERT_EQ(bom.size(), 2u);
      Resultado r = convertir(extracto);
      EXPECT_EQ(r.hijo.salida, kConcluido);
      EXPECT_EQ(r.hijo.estado, kHecho);
      EXPECT_EQ(r.hijo.errores, e.resumen);
      EXPECT_TRUE(r.documento == e.documento);
      DirectorioTemporal dir;
      Hijo tubo = ejecutar({programa(), "/dev/stdin", dir.ruta() + "/d.xml"},
                           {}, extracto);
      EXPECT_EQ(tubo.estado, kHecho);
      EXPECT_TRUE(leer_archivo(dir.ruta() + "/d.xml") == e.documento);
    }
    string errores;
    EXPECT_TRUE(valida_esquema(e.documento, &errores)) << errores;
  }
}

// What is not text (a program, random bytes, UTF-16 without its mark) is
// refused before anything is written; text without a single record gives a
// document without employees, and a status of its own.
TEST_P(GeneraXml, OrigenQueNoEsUnExtracto) {
  std::mt19937 azar(26);
  string basura;
  for (int i = 0; i < 20000; ++i) basura += static_cast<char>(azar() % 256);
  const string utf16 = recodificar(registro({{1, "1"}, {3, "PEREZ"}}) + "\n",
                                   "UTF-8", "UTF-16LE");
  struct {
    const char* caso;
    string extracto;
  } binarios[] = {
      {"a program", leer_archivo(programa())},
      {"random bytes", basura},
      {"UTF-16 without its byte-order mark", utf16 + utf16},
  };
  for (const auto& c : binarios) {
    SCOPED_TRACE(c.caso);
    DirectorioTemporal dir;
    const string origen = dir.ruta() + "/e.txt", doc = dir.ruta() + "/d.xml";
    ASSERT_TRUE(escribir_archivo(origen, c.extracto));
    ASSERT_TRUE(escribir_archivo(doc, "ANTERIOR"));
    Hijo h = ejecutar({programa(), origen, doc});
    EXPECT_EQ(h.salida,
              "ERROR: El archivo de origen no es un extracto de texto.\n");
    EXPECT_EQ(h.estado, kNoEsTexto);
    EXPECT_EQ(
        h.errores.rfind("tarelk_07: " + origen + ": tiene bytes nulos", 0), 0u)
        << h.errores;
    EXPECT_EQ(leer_archivo(doc), "ANTERIOR");
    EXPECT_EQ(entradas(dir.ruta()), (std::set<string>{"e.txt", "d.xml"}));
  }
  for (const string& texto :
       {string("hola\nmundo\n"), "a|b|c\n" + registro({}, kCampos - 1)}) {
    SCOPED_TRACE(texto.substr(0, 10));
    Resultado r = convertir(texto);
    EXPECT_EQ(r.hijo.salida, kConcluido);
    EXPECT_EQ(r.hijo.estado, kSinRegistros);
    EXPECT_EQ(r.hijo.errores, referencia(texto).resumen);
    EXPECT_EQ(r.documento, kCabecera + kPie);
    string errores;
    EXPECT_TRUE(valida_esquema(r.documento, &errores)) << errores;
  }
}

// From a pipe, a long line is kept in memory while it is not too long, in
// TMPDIR past that: a 300 KB record needs no TMPDIR, a skipped 20 MB line
// needs none either, and a 20 MB record whose bytes TMPDIR cannot keep (no
// such directory, or a full tmpfs) fails with a message that says so,
// leaving the earlier document as it was.
TEST_P(GeneraXml, OrigenEnTuberiaYTmpdir) {
  DirectorioTemporal dir;
  const string doc = dir.ruta() + "/d.xml";
  const string tmp = dir.ruta() + "/tmp";
  ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
  const string sin_tmp = "TMPDIR=" + dir.ruta() + "/no_existe";
  const string medio = registro({{1, "1"}, {43, string(300000, 'M')}}) + "\n";
  const string grande =
      registro({{1, "2"}, {43, string(20u << 20, 'G')}}) + "\n";
  const string saltada = string(20u << 20, 'S') + "\n" + registro({{1, "3"}});
  struct {
    const char* caso;
    string extracto, tmpdir;
    int estado;
  } casos[] = {
      {"300 KB record, no TMPDIR", medio, sin_tmp, kHecho},
      {"20 MB skipped line, no TMPDIR", saltada, sin_tmp, kHecho},
      {"20 MB record, TMPDIR", grande, "TMPDIR=" + tmp, kHecho},
      {"20 MB record, no TMPDIR", grande, sin_tmp, kIncompleto},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    ASSERT_TRUE(escribir_archivo(doc, "ANTERIOR"));
    Hijo h = ejecutar({programa(), "/dev/stdin", doc}, {c.tmpdir}, c.extracto);
    EXPECT_EQ(h.estado, c.estado);
    if (c.estado == kHecho) {
      EXPECT_EQ(h.salida, kConcluido);
      EXPECT_TRUE(leer_archivo(doc) == referencia(c.extracto).documento);
    } else {
      EXPECT_EQ(h.salida,
                "ERROR: No fue posible guardar una l\xC3\xADnea larga del "
                "extracto en el directorio temporal.\n");
      EXPECT_NE(
          h.errores.find(dir.ruta() + "/no_existe: " + std::strerror(ENOENT)),
          string::npos)
          << h.errores;
      EXPECT_EQ(leer_archivo(doc), "ANTERIOR");
    }
    EXPECT_EQ(entradas(tmp), std::set<string>{});
  }
  // A full TMPDIR: a small tmpfs, where this process may mount one.
  if (mount("tarelk", tmp.c_str(), "tmpfs", 0, "size=1m") == 0) {
    Hijo h =
        ejecutar({programa(), "/dev/stdin", doc}, {"TMPDIR=" + tmp}, grande);
    umount(tmp.c_str());
    EXPECT_EQ(h.estado, kIncompleto);
    EXPECT_NE(h.errores.find(tmp + ": " + std::strerror(ENOSPC)), string::npos)
        << h.errores;
    EXPECT_EQ(leer_archivo(doc), "ANTERIOR");
  }
}

// ---- Replacing a document that others share --------------------------

// What the replacement of a document must keep of it.
struct Ficha {
  unsigned dueno, grupo, modo;
  string acl, nota;
  bool operator==(const Ficha& o) const {
    return dueno == o.dueno && grupo == o.grupo && modo == o.modo &&
           acl == o.acl && nota == o.nota;
  }
};
std::ostream& operator<<(std::ostream& os, const Ficha& f) {
  return os << f.dueno << ":" << f.grupo << " " << std::oct << f.modo
            << std::dec << " [" << f.acl << "] nota=" << f.nota;
}
Ficha ficha(const string& ruta) {
  struct stat st = estado_de(ruta);
  return {st.st_uid, st.st_gid, st.st_mode & 07777u, acl(ruta),
          atributo(ruta, "user.nota")};
}

// Beto, a member of the payroll group, converts into a shared directory
// (0777, or sticky as /tmp is) over documents that have an ACL (group::r--
// under a mask of rw-, and the other user may write) and an extended
// attribute: Ana's, which he may write through the ACL, and his own. Each keeps
// its owner, group, mode, ACL and attribute; a hard link elsewhere sees the new
// document too.
TEST_P(GeneraXml, ReemplazoConservaLoQueElDocumentoEra) {
  SOLO_ROOT();
  DirectorioTemporal base;
  const string prog = copia_del_programa(base.ruta());
  const string origen = base.ruta() + "/e.txt";
  const string extracto = registro({{1, "1"}, {3, "PEREZ"}});
  ASSERT_TRUE(escribir_archivo(origen, extracto));
  chmod(origen.c_str(), 0644);
  const string documento = referencia(extracto).documento;
  for (mode_t modo_dir : {mode_t{0777}, mode_t{01777}}) {
    SCOPED_TRACE(modo_dir);
    const string d =
        base.ruta() + (modo_dir == 0777 ? "/compartido" : "/pegajoso");
    ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    ASSERT_EQ(chmod(d.c_str(), modo_dir), 0);
    struct {
      const char* caso;
      unsigned dueno;
      mode_t modo;
      bool enlace;
    } casos[] = {
        {"Ana's document", kAna, 0664, false},
        {"his own document", kBeto, 0640, false},
        {"his own document, with a second link", kBeto, 0640, true},
    };
    for (const auto& c : casos) {
      SCOPED_TRACE(c.caso);
      const string doc = d + "/empleados.xml";
      const string otro = base.ruta() + "/enlace.xml";
      ASSERT_TRUE(escribir_archivo(doc, "ANTERIOR"));
      ASSERT_EQ(chown(doc.c_str(), c.dueno, kNomina), 0);
      ASSERT_EQ(chmod(doc.c_str(), c.modo), 0);
      const unsigned otro_usuario = c.dueno == kAna ? kBeto : kAna;
      ASSERT_EQ(
          ejecutar({"setfacl", "-m",
                    "u:" + std::to_string(otro_usuario) + ":rw-,g::r--,m::rw-",
                    doc})
              .estado,
          0);
      ASSERT_EQ(setxattr(doc.c_str(), "user.nota", "de Ana", 6, 0), 0);
      if (c.enlace) {
        ASSERT_EQ(link(doc.c_str(), otro.c_str()), 0);
      }
      const Ficha antes = ficha(doc);
      ASSERT_NE(antes.acl.find("group::r--"), string::npos) << antes.acl;
      Hijo h =
          ejecutar(como(kBeto, std::to_string(kNomina), {prog, origen, doc}));
      EXPECT_EQ(h.salida, kConcluido);
      EXPECT_EQ(h.estado, kHecho);
      EXPECT_EQ(leer_archivo(doc), documento);
      EXPECT_EQ(ficha(doc), antes);
      if (c.enlace) {
        EXPECT_EQ(leer_archivo(otro), documento);
        EXPECT_EQ(estado_de(otro).st_ino, estado_de(doc).st_ino);
        unlink(otro.c_str());
      }
      EXPECT_EQ(entradas(d), std::set<string>{"empleados.xml"});
      unlink(doc.c_str());
    }
  }
}

// A new document follows the directory's default ACL, as any new file there
// does (here one the test makes itself).
TEST_P(GeneraXml, DocumentoNuevoSigueLaAclPorDefecto) {
  DirectorioTemporal dir;
  const string origen = dir.ruta() + "/e.txt";
  const string d = dir.ruta() + "/con_acl";
  ASSERT_TRUE(escribir_archivo(origen, registro({{1, "1"}})));
  ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
  ASSERT_EQ(
      ejecutar(
          {"setfacl", "-d", "-m",
           "u::rw-,u:" + std::to_string(kAna) + ":rw-,g::r--,m::rw-,o::---", d})
          .estado,
      0);
  const int fd = open((d + "/testigo").c_str(), O_CREAT | O_WRONLY, 0666);
  ASSERT_GE(fd, 0);
  close(fd);
  Hijo h = ejecutar({programa(), origen, d + "/nuevo.xml"});
  EXPECT_EQ(h.salida, kConcluido);
  EXPECT_EQ(acl(d + "/nuevo.xml"), acl(d + "/testigo"));
  EXPECT_NE(acl(d + "/nuevo.xml").find("user:" + std::to_string(kAna) + ":rw-"),
            string::npos);
  EXPECT_EQ(estado_de(d + "/nuevo.xml").st_mode & 07777,
            estado_de(d + "/testigo").st_mode & 07777);
}

// A file bind-mounted over the destination cannot be renamed over: it is
// written in place, and the file under the mount is left alone.
TEST_P(GeneraXml, DestinoMontadoEncima) {
  SOLO_ROOT();
  DirectorioTemporal dir;
  const string origen = dir.ruta() + "/e.txt";
  const string real = dir.ruta() + "/real.xml";
  const string encima = dir.ruta() + "/encima.xml";
  const string extracto = registro({{1, "1"}});
  ASSERT_TRUE(escribir_archivo(origen, extracto));
  ASSERT_TRUE(escribir_archivo(real, "ANTERIOR"));
  ASSERT_TRUE(escribir_archivo(encima, "DEBAJO"));
  if (mount(real.c_str(), encima.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
  }
  Hijo h = ejecutar({programa(), origen, encima});
  EXPECT_EQ(h.salida, kConcluido);
  EXPECT_EQ(h.estado, kHecho);
  EXPECT_EQ(leer_archivo(encima), referencia(extracto).documento);
  umount(encima.c_str());
  EXPECT_EQ(leer_archivo(real), referencia(extracto).documento);
  EXPECT_EQ(leer_archivo(encima), "DEBAJO");
  EXPECT_EQ(entradas(dir.ruta()),
            (std::set<string>{"e.txt", "real.xml", "encima.xml"}));
}

// Written in place, a failure midway puts the earlier document back from
// its backup: a file size limit (`ulimit -f`) and a full file system (a
// small tmpfs, where this process may mount one), on a document with a
// second link, and the file size limit in a directory that takes no new
// file.
TEST_P(GeneraXml, FallaEnSitioDejaElDocumentoAnterior) {
  DirectorioTemporal dir;
  const string origen = dir.ruta() + "/e.txt";
  const string extracto = registros_numerados(5000);
  ASSERT_TRUE(escribir_archivo(origen, extracto));
  const std::vector<string> carpetas = {dir.ruta() + "/limite",
                                        dir.ruta() + "/lleno"};
  for (const string& d : carpetas) {
    SCOPED_TRACE(d);
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    const bool lleno = d.size() > 5 && d.substr(d.size() - 5) == "lleno";
    if (lleno && mount("tarelk", d.c_str(), "tmpfs", 0, "size=512k") != 0) {
      std::printf("no tmpfs here (%s): the full file system is not tried\n",
                  std::strerror(errno));
      continue;
    }
    const string doc = d + "/d.xml", otro = d + "/otro.xml";
    ASSERT_TRUE(escribir_archivo(doc, "ANTERIOR"));
    ASSERT_EQ(link(doc.c_str(), otro.c_str()), 0);
    Hijo h = ejecutar_con(programa(), origen, doc, [lleno] {
      struct rlimit limite = {256 * 1024, 256 * 1024};
      return lleno || setrlimit(RLIMIT_FSIZE, &limite) == 0;
    });
    EXPECT_EQ(h.salida, kFallaEscritura);
    EXPECT_EQ(h.estado, kIncompleto);
    EXPECT_EQ(leer_archivo(doc), "ANTERIOR");
    EXPECT_EQ(estado_de(otro).st_ino, estado_de(doc).st_ino);
    EXPECT_EQ(entradas(d), (std::set<string>{"d.xml", "otro.xml"}));
    if (lleno) umount(d.c_str());
  }

  // The same where no temporary file can be made beside the document (a
  // directory without write permission; the backup goes to TMPDIR), run
  // without the privileges that would let root make one there.
  const string prog = copia_del_programa(dir.ruta());
  const string cerrada = dir.ruta() + "/cerrada", tmp = dir.ruta() + "/tmp";
  const string doc = cerrada + "/d.xml";
  ASSERT_EQ(mkdir(cerrada.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(tmp.c_str(), 0777), 0);
  ASSERT_EQ(chmod(tmp.c_str(), 0777), 0);
  ASSERT_TRUE(escribir_archivo(doc, "ANTERIOR"));
  ASSERT_EQ(chmod(doc.c_str(), 0666), 0);
  ASSERT_EQ(chmod(cerrada.c_str(), 0555), 0);
  ASSERT_EQ(chmod(origen.c_str(), 0644), 0);
  Hijo h = ejecutar_con(prog.c_str(), origen, doc, [&tmp] {
    struct rlimit limite = {256 * 1024, 256 * 1024};
    const bool sin_root =
        geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kNadie) == 0 &&
                           setuid(kNadie) == 0);
    return sin_root && setenv("TMPDIR", tmp.c_str(), 1) == 0 &&
           setrlimit(RLIMIT_FSIZE, &limite) == 0;
  });
  EXPECT_EQ(h.salida, kFallaEscritura);
  EXPECT_EQ(h.estado, kIncompleto);
  EXPECT_EQ(leer_archivo(doc), "ANTERIOR");
  EXPECT_EQ(entradas(cerrada), std::set<string>{"d.xml"});
  EXPECT_EQ(entradas(tmp), std::set<string>{});
  chmod(cerrada.c_str(), 0755);  // for the directory's removal
}

// Written in place, and no backup can be made (neither beside it nor in
// TMPDIR): the document is refused before it is touched.
TEST_P(GeneraXml, SinRespaldoNoSeToca) {
  DirectorioTemporal dir;
  const string prog = copia_del_programa(dir.ruta());
  const string origen = dir.ruta() + "/e.txt";
  const string carpeta = dir.ruta() + "/cerrada";
  ASSERT_TRUE(escribir_archivo(origen, registro({{1, "1"}})));
  chmod(origen.c_str(), 0644);
  ASSERT_EQ(mkdir(carpeta.c_str(), 0755), 0);
  ASSERT_TRUE(escribir_archivo(carpeta + "/d.xml", "ANTERIOR"));
  ASSERT_EQ(chmod((carpeta + "/d.xml").c_str(), 0666), 0);
  ASSERT_EQ(chmod(carpeta.c_str(), 0555), 0);
  Hijo h = ejecutar(sin_privilegios({prog, origen, carpeta + "/d.xml"}),
                    {"TMPDIR=" + dir.ruta() + "/no_existe"});
  EXPECT_EQ(h.salida,
            "ERROR: No fue posible respaldar el archivo de salida; queda como "
            "estaba.\n");
  EXPECT_EQ(h.estado, kSinRespaldo);
  EXPECT_EQ(h.errores.rfind("tarelk_07: no fue posible hacer la copia de "
                            "respaldo de " +
                                carpeta + "/d.xml: ",
                            0),
            0u)
      << h.errores;
  EXPECT_EQ(leer_archivo(carpeta + "/d.xml"), "ANTERIOR");
  chmod(carpeta.c_str(), 0755);
}

// SIGINT, SIGTERM or SIGHUP midway (the extract a pipe that stops giving):
// the temporary file is removed, or the backup put back when written in
// place, one line says so, and the signal ends the program as it would
// have (status 128 + its number, as the shell shows it).
TEST_P(GeneraXml, SenalAMitad) {
  DirectorioTemporal dir;
  const string d = dir.ruta();
  const string tmp = d + "/tmp";
  ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
  const string parte = registros_numerados(3000);
  for (int senal : {SIGINT, SIGTERM, SIGHUP}) {
    for (bool en_sitio : {false, true}) {
      SCOPED_TRACE(string(strsignal(senal)) + (en_sitio ? ", in place" : ""));
      const string fifo = d + "/extracto", doc = d + "/d.xml",
                   otro = d + "/otro.xml", salida = d + "/salida";
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      ASSERT_TRUE(escribir_archivo(doc, "ANTERIOR"));
      if (en_sitio) {
        ASSERT_EQ(link(doc.c_str(), otro.c_str()), 0);
      }
      std::set<string> antes = entradas(d);
      antes.insert("salida");
      std::fflush(nullptr);
      const pid_t pid = fork();
      if (pid == 0) {
        const int fd = open(salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        setenv("TMPDIR", tmp.c_str(), 1);
        execl(programa(), programa(), fifo.c_str(), doc.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
      }
      const int extracto = open(fifo.c_str(), O_WRONLY);
      ASSERT_GE(extracto, 0);
      ASSERT_EQ(write(extracto, parte.data(), parte.size()),
                static_cast<ssize_t>(parte.size()));
      // Midway: the document being written, the converter waiting for more.
      auto a_mitad = [&] {
        if (en_sitio) return estado_de(doc).st_size > 256 * 1024;
        for (const string& n : entradas(d)) {
          if (n.rfind(".tarelk_07.", 0) == 0 &&
              estado_de(d + "/" + n).st_size > 0) {
            return true;
          }
        }
        return false;
      };
      for (int i = 0; i < 5000 && !a_mitad(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      EXPECT_TRUE(a_mitad());
      kill(pid, senal);
      int w = 0;
      waitpid(pid, &w, 0);
      close(extracto);
      EXPECT_TRUE(WIFSIGNALED(w) && WTERMSIG(w) == senal) << w;
      EXPECT_EQ(leer_archivo(doc), "ANTERIOR");
      EXPECT_EQ(entradas(d), antes);
      EXPECT_EQ(entradas(tmp), std::set<string>{});
      EXPECT_EQ(leer_archivo(salida),
                "ERROR: Proceso interrumpido por una se\xC3\xB1"
                "al; el archivo de salida queda como estaba.\n");
      unlink(fifo.c_str());
      unlink(doc.c_str());
      unlink(otro.c_str());
      unlink(salida.c_str());
    }
  }
}

// A destination that is not a regular file is written directly. When it
// is standard output, the messages go to standard error, so that the
// stream holds the document alone.
TEST_P(GeneraXml, DestinoQueNoEsUnArchivo) {
  DirectorioTemporal dir;
  const string origen = dir.ruta() + "/e.txt";
  const string extracto = registro({{1, "1"}, {3, "PEREZ"}});
  ASSERT_TRUE(escribir_archivo(origen, extracto));
  for (const char* salida : {"/dev/stdout", "/proc/self/fd/1"}) {
    SCOPED_TRACE(salida);
    Hijo h = ejecutar({programa(), origen, salida});
    EXPECT_EQ(h.salida, referencia(extracto).documento);
    EXPECT_EQ(h.errores, kConcluido + referencia(extracto).resumen);
    EXPECT_EQ(h.estado, kHecho);
    EXPECT_EQ(entradas(dir.ruta()), std::set<string>{"e.txt"});
  }
  Hijo sin_origen = ejecutar({programa(), dir.ruta() + "/no", "/dev/stdout"});
  EXPECT_EQ(sin_origen.salida, "");
  EXPECT_EQ(sin_origen.errores,
            kSinOrigen + detalle(dir.ruta() + "/no", ENOENT));

  // Standard output opened on the document itself, which the conversion
  // replaces: every message, the last too, still goes to standard error,
  // and the new document holds nothing else.
  const string doc = dir.ruta() + "/d.xml";
  ASSERT_TRUE(escribir_archivo(doc, "anterior\n"));
  Hijo a_si_mismo =
      ejecutar({"/bin/sh", "-c", "exec \"$0\" \"$1\" \"$2\" > \"$2\"",
                programa(), origen, doc});
  EXPECT_EQ(a_si_mismo.errores, kConcluido + referencia(extracto).resumen);
  EXPECT_EQ(leer_archivo(doc), referencia(extracto).documento);
  EXPECT_EQ(a_si_mismo.estado, kHecho);
}

// A full disk: the program says the document could not be written.
TEST_P(GeneraXml, DiscoLleno) {
  for (int registros : {0, 20000}) {
    SCOPED_TRACE(registros);
    DirectorioTemporal dir;
    const string origen = dir.ruta() + "/e.txt";
    ASSERT_TRUE(escribir_archivo(
        origen, registros_numerados(registros, {{3, "PEREZ"}})));
    Hijo h = ejecutar({programa(), origen, "/dev/full"});
    EXPECT_EQ(h.salida, kFallaEscritura);
    EXPECT_EQ(h.estado, kIncompleto) << h.errores;
  }
}

// Out of memory the program says so and ends with its status, whatever the
// limit: it never aborts, and a document it writes is complete. (A limit too
// low for the program to be loaded at all ends it before it starts.)
TEST_P(GeneraXml, SinMemoria) {
#if defined(CON_SANITIZADOR)
  GTEST_SKIP() << "the sanitizers need more address space than any limit";
#endif
  DirectorioTemporal dir;
  const string origen = dir.ruta() + "/e.txt";
  const string destino = dir.ruta() + "/d.xml";
  string extracto = registros_numerados(3000, {{3, "A&B"}});
  extracto += registro({{1, "9"}, {5, string(3 << 20, 'E')}}) + "\n";
  ASSERT_TRUE(escribir_archivo(origen, extracto));
  const string documento = referencia(extracto).documento;
  std::set<int> estados;
  for (rlim_t mb = 2; mb <= 64; mb += 2) {
    SCOPED_TRACE(mb);
    unlink(destino.c_str());
    Hijo h = ejecutar_con(programa(), origen, destino, [mb] {
      struct rlimit limite = {mb << 20, mb << 20};
      return setrlimit(RLIMIT_AS, &limite) == 0;
    });
    estados.insert(h.estado);
    if (h.estado == kHecho) {
      EXPECT_EQ(h.salida, kConcluido);
      EXPECT_TRUE(leer_archivo(destino) == documento);
    } else if (h.estado == kMemoria) {
      EXPECT_EQ(h.salida, kSinMemoria);
      EXPECT_NE(access(destino.c_str(), F_OK), 0);
    } else {
      EXPECT_EQ(h.estado, 127) << h.salida << h.errores;  // not loaded
      EXPECT_EQ(h.salida, "");
    }
    EXPECT_EQ(entradas(dir.ruta()).count("d.xml") + 1,
              entradas(dir.ruta()).size());
  }
  EXPECT_EQ(estados.count(kHecho), 1u);
  EXPECT_EQ(estados.count(kMemoria), 1u);
}

// An extract of random records and other lines, of at least `bytes` bytes:
// values of every kind, characters to escape, to trim, to replace, records
// in ISO-8859-15, lines short of separators, bytes after the last one,
// empty lines, sometimes a byte-order mark.
string extracto_al_azar(std::mt19937& azar, size_t bytes) {
  auto uno_de = [&](std::initializer_list<const char*> l) {
    return string(*(l.begin() + azar() % l.size()));
  };
  auto valor = [&]() -> string {
    switch (azar() % 14) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
        return "";
      case 5:
        return std::to_string(azar() % 100000000);
      case 6:
        return uno_de({"PEREZ",
                       "NU\xC3\x91"
                       "EZ",
                       "G\xC3\x93MEZ", "DE LA CRUZ", "ANA",
                       "\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91"});
      case 7:
        return uno_de({" \t X", "Y  ", "\tZ\t", "  ", " 12 AB  "});
      case 8:
        return uno_de({"&", "<a>", "O'HARA", "x&y<z>'", "]]>"});
      case 9:
        return std::to_string(azar() % 5000) + " " +
               uno_de({"VENTAS", "CONTABILIDAD  GENERAL", "A&B"});
      case 10: {
        string d = std::to_string(azar() % 99) + " ";
        size_t n = 140 + azar() % 20;
        for (size_t i = 0; i < n; ++i)
          d += (azar() % 3 == 0) ? "\xC3\xA9" : "e";
        return d;
      }
      case 11:
        return uno_de({"\x01", "A\x1F", "\v\vB", "C\f", "\xEF\xBF\xBE",
                       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC 1"});
      case 12:
        return azar() % 4 == 0 ? uno_de({"\xD1", "\xE9", "\xA4\xA4\xA4"}) : "";
      default:
        return string(1 + azar() % 40, static_cast<char>('a' + azar() % 26));
    }
  };
  string extracto = azar() % 5 == 0 ? kBom : "";
  do {
    int separadores =
        azar() % 8 == 0 ? kCampos - 3 + static_cast<int>(azar() % 10) : kCampos;
    std::map<int, string> campos;
    for (int i = 1; i <= separadores; ++i) campos[i] = valor();
    extracto += registro(campos, separadores);
    if (azar() % 4 == 0) extracto += uno_de({"resto", "|||", "\r", "\xFF"});
    if (extracto.size() < bytes || azar() % 2) extracto += "\n";
    if (azar() % 10 == 0) extracto += "\n";
  } while (extracto.size() < bytes);
  return extracto;
}

// Random extracts give the reference document, and one that the schema
// accepts.
TEST_P(GeneraXml, PropiedadIgualALaReferencia) {
  std::mt19937 azar(20240601);
  for (int vuelta = 0; vuelta < 25; ++vuelta) {
    SCOPED_TRACE(vuelta);
    string extracto = extracto_al_azar(azar, azar() % 40000);
    como_la_referencia(extracto);
    string errores;
    EXPECT_TRUE(valida_esquema(convertir(extracto).documento, &errores))
        << errores;
  }
}

// The same for an extract large enough to be read ahead and written behind
// by threads of their own, with its lines examined on the reading thread.
TEST_P(GeneraXml, PropiedadExtractoGrande) {
  std::mt19937 azar(20240605);
  como_la_referencia(extracto_al_azar(azar, 6u << 20));
}

// Random records with nothing to escape, as real extracts mostly are: lines
// where no field needs trimming and lines where some do, with values around
// the lengths that are copied in one piece and longer ones, empty runs and
// fields of every kind.
TEST_P(GeneraXml, PropiedadSinEscapes) {
  std::mt19937 azar(20240602);
  auto letras = [&](size_t n) {
    string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('A' + azar() % 26);
    return s;
  };
  auto valor = [&](bool con_blancos) -> string {
    string v;
    switch (azar() % 8) {
      case 0:
      case 1:
      case 2:
      case 3:
        return "";
      case 4:
        v = letras(1 + azar() % 40);
        break;
      case 5:
        v = std::to_string(azar() % 1000000000);
        break;
      case 6:
        v = std::to_string(azar() % 5000) + " " + letras(azar() % 170);
        break;
      default:
        v = "NU\xC3\x91"
            "EZ DE LA " +
            letras(10 + azar() % 30);
        break;
    }
    if (con_blancos && azar() % 4 == 0) v = string(azar() % 3, ' ') + "\t" + v;
    if (con_blancos && azar() % 4 == 0) v += string(1 + azar() % 3, ' ');
    return v;
  };
  for (int vuelta = 0; vuelta < 10; ++vuelta) {
    SCOPED_TRACE(vuelta);
    string extracto;
    for (int l = 0; l < 30; ++l) {
      bool con_blancos = azar() % 2 == 0;
      std::map<int, string> campos;
      for (int i = 1; i <= kCampos; ++i) campos[i] = valor(con_blancos);
      extracto += registro(campos) + "\n";
    }
    como_la_referencia(extracto);
  }
}

TEST_P(GeneraXml, ExtractoDeEjemplo) {
  string extracto = leer_archivo(EXTRACTO_EJEMPLO);
  ASSERT_FALSE(extracto.empty());
  Resultado r = convertir(extracto);
  EXPECT_EQ(r.hijo.salida, kConcluido);
  EXPECT_EQ(r.hijo.errores, referencia(extracto).resumen);
  EXPECT_EQ(r.documento, referencia(extracto).documento);
  string errores;
  EXPECT_TRUE(valida_esquema(r.documento, &errores)) << errores;
  // Every line of the sample is a record.
  size_t registros = 0, empleados = 0;
  std::istringstream lineas(extracto);
  for (string l; std::getline(lineas, l);)
    registros += C::buscar_secuencia("|", l, 9999) == kCampos;
  for (size_t p = r.documento.find("<empleado "); p != string::npos;
       p = r.documento.find("<empleado ", p + 1)) {
    ++empleados;
  }
  EXPECT_GE(registros, 18u);
  EXPECT_EQ(empleados, registros);
}

const Variante kVariantes[] = {
    {"normal", TARELK_07},
    {"sin_simd", TARELK_07_SIN_SIMD},
    {"sin_avx2", TARELK_07_SIN_AVX2},
    {"sin_hilos", TARELK_07_SIN_HILOS},
};
INSTANTIATE_TEST_SUITE_P(Variantes, GeneraXml, ::testing::ValuesIn(kVariantes),
                         [](const ::testing::TestParamInfo<Variante>& i) {
                           return string(i.param.nombre);
                         });

TEST(Esquema, RechazaLoQueNoEsElDocumento) {
  const string empleado = "<empleado id='00000001' movimiento='A'>";
  struct {
    const char* caso;
    string documento;
  } casos[] = {
      {"unknown field", kCabecera + empleado +
                            "<campo id='NO_EXISTE'> 1 </campo></empleado>\n" +
                            kPie},
      {"identifier as a field",
       kCabecera + empleado +
           "<campo id='ID_EMPLEADO'> 1 </campo></empleado>\n" + kPie},
      {"field twice", kCabecera + empleado +
                          "<campo id='RFC'> A </campo><campo id='RFC'> B "
                          "</campo></empleado>\n" +
                          kPie},
      {"identifier too long",
       kCabecera + "<empleado id='123456789' movimiento='A'></empleado>\n" +
           kPie},
      {"no company",
       "<?xml version='1.0' encoding='UTF-8'?>\n<contenido>\n</contenido>\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    EXPECT_FALSE(valida_esquema(c.documento));
  }
}

}  // namespace
