// The converter, run as an executable on real files. A reference conversion
// written here from the string operations, step by step, checks the
// program's output on random extracts byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "nomina/text/cadenas.h"
#include "support/hijo.h"
#include "support/temporal.h"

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
    "ERROR: No fue posible escribir completo el archivo de salida; el "
    "documento qued\xC3\xB3 incompleto.\n";
const string kAviso =
    "AVISO: El archivo de origen no parece estar codificado en UTF-8; "
    "convi\xC3\xA9rtalo a UTF-8 y genere de nuevo el documento.\n";

// The 123 field names, put together here apart from the program's own list.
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

// A record from field number -> value, with `separadores` fields in all.
string registro(const std::map<int, string>& campos, int separadores = 123) {
  string linea;
  for (int i = 1; i <= separadores; ++i) {
    auto it = campos.find(i);
    if (it != campos.end()) linea += it->second;
    linea += "|";
  }
  return linea;
}

// ---- The reference conversion, as the algorithm reads -------------------

string escapar(string v, bool atributo) {
  v = C::reemplazar(v, "&", "&amp;");
  v = C::reemplazar(v, "<", "&lt;");
  v = C::reemplazar(v, ">", "&gt;");
  return atributo ? C::reemplazar(v, "'", "&apos;") : v;
}

// The description cut to 150 bytes, less the lead bytes of a UTF-8
// character that the cut would split.
string descripcion(const string& valor, int p) {
  string corta = C::subcadena(valor, p + 1, 150);
  string resto = C::subcadena(valor, p + 1, INT_MAX);
  if (resto.size() <= corta.size() ||
      (static_cast<unsigned char>(resto[corta.size()]) & 0xC0) != 0x80) {
    return corta;
  }
  for (size_t atras = 1; atras <= 3; ++atras) {
    auto c = static_cast<unsigned char>(corta[corta.size() - atras]);
    if (c >= 0xC0) return corta.substr(0, corta.size() - atras);
    if ((c & 0xC0) != 0x80) break;
  }
  return corta;
}

string referencia(const string& extracto) {
  const string nombres = lista_nombres();
  string doc = kCabecera;
  std::istringstream entrada(extracto);
  string linea;
  while (std::getline(entrada, linea)) {
    if (C::buscar_secuencia("|", linea, 9999) < 123) continue;
    string id =
        C::justificar(C::quitar_espacios(C::token_c(linea, '|', 1), 0), 8, '0');
    string movimiento = C::token_c(linea, '|', 2);
    doc += "<empleado id='" + escapar(id, true) + "' movimiento='" +
           escapar(movimiento, true) + "'>";
    for (int i = 3; i <= 123; ++i) {
      string valor = C::quitar_espacios(C::token_c(linea, '|', i), 0);
      string nombre = C::quitar_espacios(C::token_c(nombres, '|', i), 0);
      if (valor.empty()) continue;
      if (nombre == "AREA" || nombre == "DEPTO" || nombre == "SUBDEPTO" ||
          nombre == "PUESTO") {
        int p = C::buscar_secuencia(" ", valor, 1);
        if (p > 0) {
          valor = C::justificar(C::subcadena(valor, 1, p - 1), 8, '0') + " " +
                  descripcion(valor, p);
        }
      }
      if (C::subcadena(nombre, 1, 4) == "TMB_")
        valor = C::justificar(valor, 8, '0');
      doc +=
          "<campo id='" + nombre + "'> " + escapar(valor, false) + " </campo>";
    }
    doc += "</empleado>\n";
  }
  return doc + kPie;
}

// ---- Running the program -------------------------------------------------

struct Resultado {
  Hijo hijo;
  string documento;
  bool hay_documento = false;
};

Resultado convertir(const string& extracto) {
  DirectorioTemporal dir;
  string origen = dir.ruta() + "/extracto.txt";
  string destino = dir.ruta() + "/empleados.xml";
  EXPECT_TRUE(escribir_archivo(origen, extracto));
  Resultado r;
  r.hijo = ejecutar({TARELK_07, origen, destino});
  r.hay_documento = access(destino.c_str(), F_OK) == 0;
  r.documento = leer_archivo(destino);
  return r;
}

bool valida_esquema(const string& documento, string* errores = nullptr) {
  DirectorioTemporal dir;
  string ruta = dir.ruta() + "/doc.xml";
  escribir_archivo(ruta, documento);
  Hijo h = ejecutar({"xmllint", "--noout", "--schema", ESQUEMA_XML, ruta});
  if (errores) *errores = h.errores;
  return h.estado == 0;
}

// ---- Tests ----------------------------------------------------------------

TEST(GeneraXml, EjemploDeDosRegistros) {
  string extracto = registro({{1, "123"},
                              {2, "A"},
                              {3, "PEREZ"},
                              {5, "JUAN"},
                              {16, "12 VENTAS"},
                              {114, "5"}}) +
                    "\n" + registro({{1, "7"}, {2, "B"}, {17, "3"}}) + "\n";
  Resultado r = convertir(extracto);
  EXPECT_EQ(r.hijo.salida, kConcluido);
  EXPECT_EQ(r.hijo.errores, "");
  EXPECT_EQ(r.hijo.estado, 0);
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
// those lines and the closing lines.
TEST(GeneraXml, Casos) {
  const string largo(200, 'x');
  struct {
    const char* caso;
    string extracto;
    string lineas;
  } casos[] = {
      {"empty extract", "", ""},
      {"122 separators is not a record", registro({{1, "1"}, {3, "X"}}, 122),
       ""},
      {"only the identifier", registro({{1, "1"}}) + "\n",
       "<empleado id='00000001' movimiento=''></empleado>\n"},
      {"fields after the 123rd are ignored",
       registro({{1, "1"}, {3, "A"}}) + "MAS|CAMPOS|\n",
       "<empleado id='00000001' movimiento=''><campo id='APELLIDO_PATERNO'> A "
       "</campo></empleado>\n"},
      {"long identifier keeps its last 8", registro({{1, "1234567890"}}),
       "<empleado id='34567890' movimiento=''></empleado>\n"},
      {"trimmed values, inner blanks kept",
       registro({{1, " 9 "}, {2, " M "}, {3, "\t\t DE LA  CRUZ  "}}),
       "<empleado id='00000009' movimiento='M'><campo id='APELLIDO_PATERNO'> "
       "DE LA  CRUZ </campo></empleado>\n"},
      {"a trailing tab stays", registro({{1, "1"}, {5, "ANA\t"}}),
       "<empleado id='00000001' movimiento=''><campo id='NOMBRE'> ANA\t "
       "</campo></empleado>\n"},
      {"CR LF line ends",
       registro({{1, "1"}}) + "\r\n" + registro({{1, "2"}}) + "\r\n",
       "<empleado id='00000001' movimiento=''></empleado>\n"
       "<empleado id='00000002' movimiento=''></empleado>\n"},
      {"last line without a line end", "\n\n" + registro({{1, "3"}}),
       "<empleado id='00000003' movimiento=''></empleado>\n"},
      {"code longer than 8 keeps its last 8",
       registro({{1, "1"}, {19, "123456789012 GERENTE DE VENTAS"}}),
       "<empleado id='00000001' movimiento=''><campo id='PUESTO'> 56789012 "
       "GERENTE DE VENTAS </campo></empleado>\n"},
      {"description cut to 150 bytes", registro({{1, "1"}, {18, "7 " + largo}}),
       "<empleado id='00000001' movimiento=''><campo id='SUBDEPTO'> 00000007 " +
           largo.substr(0, 150) + " </campo></empleado>\n"},
      {"a cut never splits a UTF-8 character",
       registro({{1, "1"},
                 {18, "7 " + string(149, 'x') +
                          "\xC3\x91"
                          "A"}}),
       "<empleado id='00000001' movimiento=''><campo id='SUBDEPTO'> 00000007 " +
           string(149, 'x') + " </campo></empleado>\n"},
      {"TMB values justified, long ones keep their last 8",
       registro({{1, "1"}, {115, "42"}, {123, "123456789"}}),
       "<empleado id='00000001' movimiento=''><campo id='TMB_02'> 00000042 "
       "</campo><campo id='TMB_10'> 23456789 </campo></empleado>\n"},
      {"XML characters escaped",
       registro(
           {{1, "1&2"}, {2, "A'B"}, {3, "O'HARA & <HIJOS>"}, {16, "1&2 A<B"}}),
       "<empleado id='000001&amp;2' movimiento='A&apos;B'><campo "
       "id='APELLIDO_PATERNO'> O'HARA &amp; &lt;HIJOS&gt; </campo><campo "
       "id='AREA'> 000001&amp;2 A&lt;B </campo></empleado>\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Resultado r = convertir(c.extracto);
    EXPECT_EQ(r.hijo.salida, kConcluido);
    EXPECT_EQ(r.hijo.estado, 0);
    EXPECT_EQ(r.documento, kCabecera + c.lineas + kPie);
    EXPECT_EQ(r.documento, referencia(c.extracto));
    string errores;
    EXPECT_TRUE(valida_esquema(r.documento, &errores)) << errores;
  }
}

TEST(GeneraXml, LineaDeLosNombresEsUnRegistro) {
  string lista = lista_nombres();
  Resultado r = convertir(lista + "\n");
  EXPECT_EQ(r.documento, referencia(lista));
  EXPECT_NE(r.documento.find("<empleado id='EMPLEADO' movimiento='MOVIMIENTO'>"
                             "<campo id='APELLIDO_PATERNO'> APELLIDO_PATERNO "),
            string::npos);
  EXPECT_NE(
      r.documento.find("<campo id='TMB_10'> 00TMB_10 </campo></empleado>"),
      string::npos);
}

// Records of any length are read whole; the old 9999-byte limit split them.
TEST(GeneraXml, LineasLargas) {
  string extracto = registro({{1, "1"}, {3, string(9990, 'A')}, {5, "B"}}) +
                    "\n" + registro({{1, "2"}, {43, string(5 << 20, 'D')}}) +
                    "\n" + registro({{1, "3"}, {123, string(300000, '7')}});
  Resultado r = convertir(extracto);
  EXPECT_EQ(r.hijo.salida, kConcluido);
  EXPECT_TRUE(r.documento == referencia(extracto));
  EXPECT_NE(r.documento.find("<campo id='DIRECCION'> " + string(5 << 20, 'D') +
                             " </campo>"),
            string::npos);
}

TEST(GeneraXml, BasuraBinariaSinNul) {
  std::mt19937 azar(7);
  string basura;
  for (int linea = 0; linea < 400; ++linea) {
    size_t largo = 100 + azar() % 1200;
    for (size_t i = 0; i < largo; ++i) {
      char c = azar() % 3 == 0 ? '|' : static_cast<char>(1 + azar() % 255);
      basura += c == '\n' ? '|' : c;
    }
    basura += '\n';
  }
  Resultado r = convertir(basura);
  EXPECT_EQ(r.hijo.salida, kConcluido);
  EXPECT_EQ(r.hijo.errores, kAviso);
  EXPECT_EQ(r.hijo.estado, 0);
  EXPECT_TRUE(r.documento == referencia(basura));
  EXPECT_NE(r.documento.find("<empleado"), string::npos);
}

// A field read as a C string ends at a NUL byte, and so does the record.
TEST(GeneraXml, NulTerminaLosCampos) {
  string extracto =
      registro({{1, "1"}, {3, "AB"}, {4, string("C\0D", 3)}, {5, "E"}});
  Resultado r = convertir(extracto);
  EXPECT_EQ(r.documento, kCabecera +
                             "<empleado id='00000001' movimiento=''><campo "
                             "id='APELLIDO_PATERNO'> AB </campo></empleado>\n" +
                             kPie);
  EXPECT_EQ(r.documento, referencia(extracto));
}

TEST(GeneraXml, AvisoDeUtf8) {
  struct {
    const char* caso;
    string extracto;
    bool aviso;
  } casos[] = {
      {"valid UTF-8",
       registro({{1, "1"},
                 {3,
                  "NU\xC3\x91"
                  "EZ"},
                 {5, "JOS\xC3\x89"}}),
       false},
      {"Latin-1 byte",
       registro({{1, "1"},
                 {3,
                  "NU\xD1"
                  "EZ"}}),
       true},
      {"in a line that is no record",
       "NU\xD1"
       "EZ|\n" +
           registro({{1, "1"}}),
       true},
      {"overlong form", registro({{1, "1"}, {3, "\xC0\xAF"}}), true},
      {"surrogate", registro({{1, "1"}, {3, "\xED\xA0\x80"}}), true},
      {"truncated sequence at the end", registro({{1, "1"}}) + "\xE2\x82",
       true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Resultado r = convertir(c.extracto + "\n" + c.extracto);
    EXPECT_EQ(r.hijo.errores, c.aviso ? kAviso : "");  // once, however many
    EXPECT_EQ(r.hijo.salida, kConcluido);
    EXPECT_EQ(r.documento, referencia(c.extracto + "\n" + c.extracto));
  }
}

// A byte that is not UTF-8 is found wherever it lies in a long run of ASCII.
TEST(GeneraXml, AvisoDeUtf8TrasTextoAscii) {
  for (size_t lugar : {0, 15, 16, 63, 64, 65, 100, 127, 128, 200}) {
    SCOPED_TRACE(lugar);
    string direccion(240, 'C');
    direccion[lugar] = '\xD1';
    string extracto = registro({{1, "1"}, {43, direccion}});
    Resultado r = convertir(extracto);
    EXPECT_EQ(r.hijo.errores, kAviso);
    EXPECT_EQ(r.documento, referencia(extracto));
  }
}

TEST(GeneraXml, LineaDeOrdenes) {
  DirectorioTemporal dir;
  string origen = dir.ruta() + "/e.txt";
  ASSERT_TRUE(escribir_archivo(origen, registro({{1, "1"}})));
  const string uso = string("ERROR :: USO :: ") + TARELK_07 +
                     " ubicacion_y_nombre_del_archivo_origen "
                     "ubicacion_y_nombre_del_archivo_destino\n";

  Hijo sin_nada = ejecutar({TARELK_07});
  EXPECT_EQ(sin_nada.salida, uso);
  EXPECT_EQ(sin_nada.estado, 1);
  Hijo una_ruta = ejecutar({TARELK_07, origen});
  EXPECT_EQ(una_ruta.salida, uso);
  EXPECT_EQ(una_ruta.estado, 1);

  string destino = dir.ruta() + "/d.xml";
  Hijo tres = ejecutar({TARELK_07, origen, destino, dir.ruta() + "/otro"});
  EXPECT_EQ(tres.salida, kConcluido);
  EXPECT_EQ(tres.estado, 0);
  EXPECT_EQ(leer_archivo(destino), referencia(registro({{1, "1"}})));
  EXPECT_NE(access((dir.ruta() + "/otro").c_str(), F_OK), 0);
}

TEST(GeneraXml, ArchivosQueNoSePuedenAbrir) {
  DirectorioTemporal dir;
  const string d = dir.ruta();
  ASSERT_TRUE(escribir_archivo(d + "/e.txt", registro({{1, "1"}})));
  ASSERT_EQ(mkdir((d + "/carpeta").c_str(), 0755), 0);
  struct {
    const char* caso;
    string origen, destino, mensaje;
  } casos[] = {
      {"missing source", d + "/no_existe.txt", d + "/a.xml", kSinOrigen},
      {"source is a directory", d + "/carpeta", d + "/b.xml", kSinOrigen},
      {"destination is a directory", d + "/e.txt", d + "/carpeta", kSinDestino},
      {"destination in a missing folder", d + "/e.txt", d + "/no/c.xml",
       kSinDestino},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Hijo h = ejecutar({TARELK_07, c.origen, c.destino});
    EXPECT_EQ(h.salida, c.mensaje);
    EXPECT_EQ(h.estado, 0);
    if (c.mensaje == kSinOrigen) {
      EXPECT_NE(access(c.destino.c_str(), F_OK), 0);
    }
  }
}

// Run without privileges (the tests may run as root, who reads anything).
TEST(GeneraXml, OrigenSinPermisoDeLectura) {
  DirectorioTemporal dir;
  const string origen = dir.ruta() + "/e.txt";
  const string destino = dir.ruta() + "/d.xml";
  ASSERT_TRUE(escribir_archivo(origen, registro({{1, "1"}})));
  ASSERT_EQ(chmod(dir.ruta().c_str(), 0777), 0);
  ASSERT_EQ(chmod(origen.c_str(), 0), 0);
  Hijo h = en_hijo([&] {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 126;
    execl(TARELK_07, TARELK_07, origen.c_str(), destino.c_str(),
          static_cast<char*>(nullptr));
    return 127;
  });
  EXPECT_EQ(h.salida, kSinOrigen);
  EXPECT_EQ(h.estado, 0);
  EXPECT_NE(access(destino.c_str(), F_OK), 0);
}

// Truncating the destination would destroy the extract before it is read.
TEST(GeneraXml, DestinoIgualAlOrigen) {
  DirectorioTemporal dir;
  const string origen = dir.ruta() + "/e.txt";
  const string extracto = registro({{1, "1"}, {3, "PEREZ"}}) + "\n";
  ASSERT_TRUE(escribir_archivo(origen, extracto));
  ASSERT_EQ(symlink(origen.c_str(), (dir.ruta() + "/enlace").c_str()), 0);
  for (const string& destino :
       {origen, dir.ruta() + "/enlace", dir.ruta() + "/./e.txt"}) {
    SCOPED_TRACE(destino);
    Hijo h = ejecutar({TARELK_07, origen, destino});
    EXPECT_EQ(h.salida, kSinDestino);
    EXPECT_EQ(h.estado, 0);
    EXPECT_EQ(leer_archivo(origen), extracto);
  }
}

// A full disk: the document is incomplete and the program says so.
TEST(GeneraXml, DiscoLleno) {
  for (size_t registros : {size_t{0}, size_t{20000}}) {
    SCOPED_TRACE(registros);
    DirectorioTemporal dir;
    const string origen = dir.ruta() + "/e.txt";
    string extracto;
    for (size_t i = 0; i < registros; ++i) {
      extracto +=
          registro(
              {{1, std::to_string(i)}, {3, "PEREZ"}, {43, string(100, 'C')}}) +
          "\n";
    }
    ASSERT_TRUE(escribir_archivo(origen, extracto));
    Hijo h = ejecutar({TARELK_07, origen, "/dev/full"});
    EXPECT_EQ(h.salida, kFallaEscritura);
    EXPECT_EQ(h.estado, 2);
  }
}

// Random extracts of records and other lines give the reference document,
// and a document that the schema accepts.
TEST(GeneraXml, PropiedadIgualALaReferencia) {
  std::mt19937 azar(20240601);
  auto uno_de = [&](std::initializer_list<const char*> l) {
    return string(*(l.begin() + azar() % l.size()));
  };
  auto valor = [&]() -> string {
    switch (azar() % 12) {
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
                       "G\xC3\x93MEZ", "DE LA CRUZ", "ANA"});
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
      default:
        return string(1 + azar() % 40, static_cast<char>('a' + azar() % 26));
    }
  };
  for (int vuelta = 0; vuelta < 25; ++vuelta) {
    SCOPED_TRACE(vuelta);
    string extracto;
    int lineas = 1 + static_cast<int>(azar() % 40);
    for (int l = 0; l < lineas; ++l) {
      int separadores =
          azar() % 8 == 0 ? 120 + static_cast<int>(azar() % 10) : 123;
      std::map<int, string> campos;
      for (int i = 1; i <= separadores; ++i) {
        campos[i] = valor();
        // Justified fields keep their last 8 bytes, which may split a
        // multi-byte character; those fields hold digits in real extracts.
        bool justificado = i == 1 || i >= 114;
        if (justificado && campos[i].size() > 8 &&
            campos[i].find('\xC3') != string::npos) {
          campos[i] = std::to_string(i);
        }
      }
      extracto += registro(campos, separadores);
      if (azar() % 4 == 0) extracto += uno_de({"resto", "|||", "\r"});
      if (l + 1 < lineas || azar() % 2) extracto += "\n";
      if (azar() % 10 == 0) extracto += "\n";
    }
    Resultado r = convertir(extracto);
    ASSERT_EQ(r.hijo.salida, kConcluido);
    EXPECT_EQ(r.hijo.errores, "");
    ASSERT_TRUE(r.documento == referencia(extracto));
    string errores;
    EXPECT_TRUE(valida_esquema(r.documento, &errores)) << errores;
  }
}

// Random records with nothing to escape, as real extracts mostly are: lines
// where no field needs trimming and lines where some do, with values around
// the lengths that are copied in one piece and longer ones, empty runs and
// fields of every kind.
TEST(GeneraXml, PropiedadSinEscapes) {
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
      for (int i = 1; i <= 123; ++i) campos[i] = valor(con_blancos);
      extracto += registro(campos) + "\n";
    }
    Resultado r = convertir(extracto);
    ASSERT_EQ(r.hijo.salida, kConcluido);
    EXPECT_EQ(r.hijo.errores, "");
    ASSERT_TRUE(r.documento == referencia(extracto));
  }
}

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

TEST(Esquema, ExtractoDeEjemplo) {
  string extracto = leer_archivo(EXTRACTO_EJEMPLO);
  ASSERT_FALSE(extracto.empty());
  Resultado r = convertir(extracto);
  EXPECT_EQ(r.hijo.salida, kConcluido);
  EXPECT_EQ(r.hijo.errores, "");
  EXPECT_EQ(r.documento, referencia(extracto));
  string errores;
  EXPECT_TRUE(valida_esquema(r.documento, &errores)) << errores;
  // Every line of the sample is a record.
  size_t registros = 0, empleados = 0;
  std::istringstream lineas(extracto);
  for (string l; std::getline(lineas, l);)
    registros += C::buscar_secuencia("|", l, 9999) == 123;
  for (size_t p = r.documento.find("<empleado "); p != string::npos;
       p = r.documento.find("<empleado ", p + 1)) {
    ++empleados;
  }
  EXPECT_GE(registros, 18u);
  EXPECT_EQ(empleados, registros);
}

}  // namespace
