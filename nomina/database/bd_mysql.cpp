#include "nomina/database/bd_mysql.h"

#include <mysql.h>

#include <cstdint>

#include "nomina/database/sql.h"
#include "nomina/numbers/internal/segundos.h"
#include "nomina/numbers/numeros.h"
#include "nomina/text/cadenas.h"

namespace {

const char kMensajeSgbd[] = "   >>   Mensaje del SGBD: ";
const char kConexion[] =
    "No es posible conectar al SGBD con la cadena de conexion -> ";
const char kNoResponde[] =
    "Error: No es posible ejecutar la instruccion debido a que el SGBD no "
    "responde, conexion no establecida o perdida.";
const char kInstruccion[] = "No es posible ejecutar la instruccion: [ ";
const char kFueraDeRango[] =
    "El numero de registro requerido esta fuera del rango de la consulta.";

// Character set of every session: a superset of the suite's UTF-8 texts, so
// they reach the server and come back unchanged.
const char kJuegoCaracteres[] = "utf8mb4";

// A fresh handle with the connect, read and write timeouts set.
MYSQL* nuevo_handle() {
  MYSQL* m = mysql_init(nullptr);
  if (m != nullptr) {
    unsigned int segundos = CL005_BD_MYSQL::segundos_conexion;
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &segundos);
    unsigned int espera = CL005_BD_MYSQL::segundos_espera();
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &espera);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &espera);
  }
  return m;
}

// Low 32 bits of a count from the client library.
int bajos_32(std::uint64_t valor) {
  return static_cast<int>(static_cast<std::uint32_t>(valor));
}

// The same upper-case mapping as CL002_CADENAS::conver_ab mode 1 (a-z only).
char mayuscula(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Hash of a name upper-cased as conver_ab mode 1 does, up to its first NUL
// (FNV-1a), with that length, so that a name is looked up in any case
// without being copied.
std::size_t hash_mayusculas(const char* nombre, std::size_t largo,
                            std::size_t* hasta_nul) {
  std::size_t h = 14695981039346656037u;
  std::size_t i = 0;
  for (; i < largo && nombre[i] != '\0'; ++i) {
    h ^= static_cast<unsigned char>(mayuscula(nombre[i]));
    h *= 1099511628211u;
  }
  *hasta_nul = i;
  // Names that differ only in their last bytes (C001, C002, ...) would
  // otherwise fall into neighbouring slots.
  h ^= h >> 32;
  h *= 0x9E3779B97F4A7C15u;
  return h ^ (h >> 29);
}

// Whether the name `b` (at least as long) begins with the upper-cased name
// `mayusculas` in any case. Names are usually given in the case they have.
bool iguales_en_mayusculas(const std::string& mayusculas, const char* b) {
  for (std::size_t i = 0; i < mayusculas.size(); ++i) {
    if (b[i] != mayusculas[i] && mayuscula(b[i]) != mayusculas[i]) return false;
  }
  return true;
}

int clase_de_tipo(enum_field_types tipo) {
  switch (tipo) {
    case MYSQL_TYPE_STRING:
      return 1;
    case MYSQL_TYPE_VAR_STRING:
      return 2;
    case MYSQL_TYPE_NEWDECIMAL:
      return 3;
    case MYSQL_TYPE_DATETIME:
      return 4;
    case MYSQL_TYPE_BLOB:
      return 5;
    default:
      return 0;
  }
}

// Reads and drops the further results the server still has to send for the
// last statement (a procedure call), so the session stays in step.
void descartar_siguientes(MYSQL* m) {
  while (mysql_more_results(m) && mysql_next_result(m) == 0) {
    if (mysql_field_count(m) > 0) mysql_free_result(mysql_store_result(m));
  }
}

// What a statement run in mode 2 or 3 leaves: the rows it affected; the
// rows it yields, if any, and every further result are read and dropped.
std::uint64_t descartar_resultado(MYSQL* m) {
  const std::uint64_t afectadas = mysql_affected_rows(m);
  if (mysql_field_count(m) > 0) mysql_free_result(mysql_store_result(m));
  descartar_siguientes(m);
  return afectadas;
}

}  // namespace

unsigned int CL005_BD_MYSQL::segundos_espera() {
  return nomina::detail::segundos_del_entorno("NOMINA_SGBD_SEGUNDOS",
                                              segundos_espera_predeterminados);
}

CL005_BD_MYSQL::CL005_BD_MYSQL()
    : conexion(nuevo_handle()),
      resultado(nullptr),
      campo(nullptr),
      registro(nullptr),
      mensaje(),
      conectado(0),
      consulta_abierta(0),
      num_registros(0),
      registro_actual(-1),
      num_campos(0),
      actualizacion_ejecutada(0),
      filas_afectadas(0),
      instruccion_ejecutada(0),
      campo_indice(-1),
      campo_tipo(0),
      campo_longitud(0),
      campo_enteros(0),
      campo_decimales(0),
      formula_resultado(),
      posiciones_() {}

CL005_BD_MYSQL::~CL005_BD_MYSQL() {
  cerrar_consulta();
  if (conexion != nullptr) mysql_close(conexion);
}

int CL005_BD_MYSQL::conectar_sgbd(std::string servidor, std::string usuario,
                                  std::string password, int puerto) {
  mensaje.clear();
  if (conectado == 1) return 1;
  if (conexion == nullptr) conexion = nuevo_handle();
  if (conexion == nullptr) return 0;

  // No socket name: on this platform it would be taken as a socket path.
  bool hecho = mysql_real_connect(conexion, servidor.c_str(), usuario.c_str(),
                                  password.c_str(), nullptr,
                                  static_cast<unsigned int>(puerto), nullptr,
                                  0) != nullptr &&
               mysql_set_character_set(conexion, kJuegoCaracteres) == 0;
  if (hecho) {
    conectado = 1;
    return 1;
  }
  mensaje = std::string(kConexion) + "Servidor: " + servidor +
            ", Usuario: " + usuario + ", Password: ********" +
            ", Puerto: " + CL001_NUMEROS::conver_str(puerto) + kMensajeSgbd +
            mysql_error(conexion);
  // Start the next attempt from a clean handle.
  mysql_close(conexion);
  conexion = nuevo_handle();
  return 0;
}

void CL005_BD_MYSQL::desconectar_sgbd() {
  cerrar_consulta();
  if (conexion != nullptr) mysql_close(conexion);
  conexion = nullptr;
  conectado = 0;
}

int CL005_BD_MYSQL::ejecutar_isql(int modo, std::string instruccion) {
  mensaje.clear();
  if (modo == 2) {
    filas_afectadas = 0;
    actualizacion_ejecutada = 0;
  } else if (modo == 3) {
    instruccion_ejecutada = 0;
  } else if (modo == 1) {
    cerrar_consulta();
  }
  if (!enviar(instruccion)) return 0;
  if (modo == 1) return guardar_resultado(instruccion);

  const std::uint64_t afectadas = descartar_resultado(conexion);
  if (modo == 2) {
    filas_afectadas = bajos_32(afectadas);
    actualizacion_ejecutada = 1;
    return 1;
  }
  if (modo == 3) {
    instruccion_ejecutada = 1;
    return 1;
  }
  return 0;
}

bool CL005_BD_MYSQL::enviar(const std::string& instruccion) {
  // After desconectar_sgbd the object has no handle; a fresh one fails the
  // ping like a session that never connected.
  if (conexion == nullptr) conexion = nuevo_handle();
  if (conexion == nullptr || mysql_ping(conexion) != 0) {
    mensaje = std::string(kNoResponde) + kMensajeSgbd +
              (conexion != nullptr ? mysql_error(conexion) : "");
    return false;
  }
  if (mysql_real_query(conexion, instruccion.data(), instruccion.size()) != 0) {
    mensaje = kInstruccion + instruccion + " ]" + kMensajeSgbd +
              mysql_error(conexion);
    return false;
  }
  return true;
}

int CL005_BD_MYSQL::guardar_resultado(const std::string& instruccion) {
  resultado = mysql_store_result(conexion);
  if (resultado == nullptr) {
    if (mysql_field_count(conexion) == 0) {
      // The statement ran but yields no rows to hold (an UPDATE, say).
      descartar_siguientes(conexion);
      return 1;
    }
    mensaje = kInstruccion + instruccion + " ]" + kMensajeSgbd +
              mysql_error(conexion);
    return 0;
  }
  descartar_siguientes(conexion);
  num_registros = bajos_32(mysql_num_rows(resultado));
  num_campos = static_cast<int>(mysql_num_fields(resultado));
  consulta_abierta = 1;
  if (num_registros > 0) {
    mysql_data_seek(resultado, 0);
    registro_actual = 0;
  }
  return 1;
}

void CL005_BD_MYSQL::cerrar_consulta() {
  if (resultado != nullptr) mysql_free_result(resultado);
  resultado = nullptr;
  posiciones_.clear();
  columnas_.clear();
  huecos_.clear();
  columnas_de_ = nullptr;
  fila_ = -1;
  // Both pointed into the released result.
  registro = nullptr;
  campo = nullptr;
  num_registros = 0;
  registro_actual = -1;
  num_campos = 0;
  consulta_abierta = 0;
}

void CL005_BD_MYSQL::preparar_columnas() {
  const std::size_t n = static_cast<std::size_t>(num_campos);
  columnas_.clear();
  columnas_.reserve(n);
  std::size_t tamano = 16;
  while (tamano < 2 * n) tamano *= 2;
  huecos_.assign(tamano, -1);
  columnas_de_ = resultado;
  siguiente_ = 0;
  for (std::size_t i = 0; i < n; ++i) {
    MYSQL_FIELD* f =
        mysql_fetch_field_direct(resultado, static_cast<unsigned int>(i));
    std::size_t largo;
    Columna col{f,
                std::string(),
                hash_mayusculas(f->name, static_cast<std::size_t>(-1), &largo),
                true,
                clase_de_tipo(f->type),
                static_cast<int>(f->length),
                static_cast<int>(f->decimals)};
    col.mayusculas = CL002_CADENAS::conver_ab(f->name, 1);
    for (std::size_t h = col.hash;; ++h) {
      int& hueco = huecos_[h & (tamano - 1)];
      if (hueco < 0) {
        hueco = static_cast<int>(i);
        break;
      }
      // Two equal names: the first one wins.
      const Columna& otra = columnas_[static_cast<std::size_t>(hueco)];
      if (otra.hash == col.hash && otra.mayusculas == col.mayusculas) {
        col.primera = false;
        break;
      }
    }
    columnas_.push_back(col);
  }
}

// Callers usually ask for a record's columns in their order: the column
// after the one found last is tried first, and the names' table only when
// that is not the one. Defined inline for valor_campo, whose cost it is.
inline int CL005_BD_MYSQL::buscar_columna(const std::string& nombre) {
  if (resultado == nullptr || num_campos <= 0) return -1;
  const std::size_t n = static_cast<std::size_t>(num_campos);
  if (columnas_de_ != resultado || columnas_.size() != n) preparar_columnas();
  // The name ends at its first NUL, as conver_ab sees it.
  const std::size_t i = siguiente_;
  const Columna& col = columnas_[i];
  const std::size_t largo = col.mayusculas.size();
  if (col.primera && largo <= nombre.size() &&
      (largo == nombre.size() || nombre[largo] == '\0') &&
      iguales_en_mayusculas(col.mayusculas, nombre.data())) {
    siguiente_ = i + 1 == n ? 0 : i + 1;
    return static_cast<int>(i);
  }
  return buscar_por_hash(nombre);
}

int CL005_BD_MYSQL::buscar_por_hash(const std::string& nombre) {
  std::size_t largo;
  const std::size_t hash =
      hash_mayusculas(nombre.data(), nombre.size(), &largo);
  const std::size_t mascara = huecos_.size() - 1;
  for (std::size_t h = hash;; ++h) {
    int i = huecos_[h & mascara];
    if (i < 0) return -1;
    const Columna& col = columnas_[static_cast<std::size_t>(i)];
    if (col.hash == hash && col.mayusculas.size() == largo &&
        iguales_en_mayusculas(col.mayusculas, nombre.data())) {
      siguiente_ = i + 1 == num_campos ? 0 : static_cast<std::size_t>(i) + 1;
      return i;
    }
  }
}

// info_campo itself, inline for valor_campo.
inline int CL005_BD_MYSQL::encontrar_campo(const std::string& nombre) {
  int i = buscar_columna(nombre);
  if (i < 0) return campo_desconocido(nombre);
  const Columna& c = columnas_[static_cast<std::size_t>(i)];
  campo = c.campo;
  campo_indice = i;
  campo_tipo = c.tipo;
  campo_longitud = c.longitud;
  campo_decimales = c.decimales;
  campo_enteros = c.longitud - c.decimales;
  return campo_indice;
}

int CL005_BD_MYSQL::info_campo(const std::string& nombre) {
  return encontrar_campo(nombre);
}

int CL005_BD_MYSQL::campo_desconocido(const std::string& nombre) {
  campo_indice = -1;
  campo_tipo = 0;
  campo_longitud = 0;
  campo_enteros = 0;
  campo_decimales = 0;
  // Every column was looked at: the last one is the last examined.
  if (resultado != nullptr && num_campos > 0) {
    campo = mysql_fetch_field_direct(resultado,
                                     static_cast<unsigned int>(num_campos - 1));
  }
  mensaje =
      "El campo [ " + CL002_CADENAS::conver_ab(nombre, 1) + " ] no existe.";
  return campo_indice;
}

void CL005_BD_MYSQL::leer_fila(long long n) {
  if (posiciones_.empty()) {
    mysql_data_seek(resultado, 0);
    posiciones_.reserve(static_cast<std::size_t>(num_registros));
    for (int i = 0; i < num_registros; ++i) {
      posiciones_.push_back(mysql_row_tell(resultado));
      if (mysql_fetch_row(resultado) == nullptr) break;
    }
  }
  if (static_cast<std::size_t>(n) < posiciones_.size()) {
    mysql_row_seek(resultado, posiciones_[static_cast<std::size_t>(n)]);
  } else {
    mysql_data_seek(resultado, static_cast<my_ulonglong>(n));
  }
  registro = mysql_fetch_row(resultado);
  fila_ = n;
  fila_registro_ = registro;
  fila_longitudes_ = mysql_fetch_lengths(resultado);
  tras_fila_ = mysql_row_tell(resultado);
}

std::string CL005_BD_MYSQL::valor_campo(const std::string& nombre,
                                        int registro_num) {
  // In 64 bits: record INT_MIN must not overflow.
  long long n = static_cast<long long>(registro_num) - 1;
  if (resultado == nullptr || n < 0 || n >= num_registros) {
    mensaje = kFueraDeRango;
    return "NULL";
  }
  if (fila_ != n || registro != fila_registro_ || registro == nullptr ||
      mysql_row_tell(resultado) != tras_fila_) {
    leer_fila(n);
  }
  int i = encontrar_campo(nombre);
  if (i >= 0 && registro != nullptr && registro[i] != nullptr &&
      fila_longitudes_ != nullptr) {
    return std::string(registro[i], fila_longitudes_[i]);
  }
  return "NULL";
}

std::string CL005_BD_MYSQL::valores_campos_registro() {
  std::string valores;
  if (resultado == nullptr) return valores;
  registro = mysql_fetch_row(resultado);
  if (registro == nullptr) return valores;
  unsigned long* longitudes = mysql_fetch_lengths(resultado);
  for (int i = 0; i < num_campos; ++i) {
    if (registro[i] == nullptr) continue;
    valores.append(registro[i], longitudes[i]);
    valores += '|';
  }
  return valores;
}

std::string CL005_BD_MYSQL::calcular_formula(std::string expresion) {
  formula_resultado.clear();
  if (ejecutar_isql(1, "select " + expresion + " as RESULTADO") == 1) {
    registro = resultado != nullptr ? mysql_fetch_row(resultado) : nullptr;
    if (registro != nullptr && num_campos > 0 && registro[0] != nullptr) {
      formula_resultado.assign(registro[0], mysql_fetch_lengths(resultado)[0]);
    } else {
      formula_resultado = "NULL";
    }
  } else {
    formula_resultado = std::string("ERROR: ") + mysql_error(conexion);
  }
  return formula_resultado;
}

int CL005_BD_MYSQL::existe(int tipo, std::string esquema, std::string tabla,
                           std::string condicion) {
  std::string consulta;
  if (tipo == 1) {
    consulta =
        "select * from information_schema.schemata where SCHEMA_NAME = " +
        literal(esquema);
  } else if (tipo == 2) {
    consulta = "select * from information_schema.tables where TABLE_SCHEMA = " +
               literal(esquema) + " and TABLE_NAME = " + literal(tabla);
  } else if (tipo == 3) {
    consulta =
        "select * from " + sql_tabla(esquema, tabla) + " where " + condicion;
  }
  return ejecutar_isql(1, consulta) == 1 ? num_registros : 0;
}

namespace {

// A byte of 0x80 or above directly before a backslash. It is the one place
// where doubling quotes and backslashes depends on the client character
// set: in gbk, big5, sjis and cp932 a backslash can be the second byte of a
// character, so the server would take "\xbf\x5c" as one character and the
// added backslash would escape what follows. A quote is never such a second
// byte, and the byte before an added backslash is the value's own.
bool barra_tras_byte_alto(const std::string& valor) {
  for (std::size_t i = 1; i < valor.size(); ++i) {
    if (valor[i] == '\\' && static_cast<unsigned char>(valor[i - 1]) >= 0x80)
      return true;
  }
  return false;
}

// The character set in which the server reads this session's statements,
// asked with a query of its own (a result held by the session stays held):
// a SET NAMES statement may have changed it without the client library's
// knowing. The empty text when the server cannot be asked.
std::string juego_del_cliente(MYSQL* m) {
  static const char kConsulta[] = "select @@character_set_client";
  if (mysql_real_query(m, kConsulta, sizeof kConsulta - 1) != 0)
    return std::string();
  MYSQL_RES* r = mysql_store_result(m);
  if (r == nullptr) return std::string();
  MYSQL_ROW fila = mysql_fetch_row(r);
  std::string juego = fila != nullptr && fila[0] != nullptr ? fila[0] : "";
  mysql_free_result(r);
  return juego;
}

// Whether `juego` has characters of a byte of 0x80 or above and a backslash,
// by the client library's table of that set; a set the library does not
// know is taken as one that may.
bool barra_como_segundo_byte(const std::string& juego) {
  const MARIADB_CHARSET_INFO* info = mariadb_get_charset_by_name(juego.c_str());
  if (info == nullptr) return true;
  if (info->char_maxlen <= 1 || info->mb_valid == nullptr) return false;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char par[2] = {static_cast<char>(b), '\\'};
    if (info->mb_valid(par, par + 2) == 2) return true;
  }
  return false;
}

}  // namespace

std::string CL005_BD_MYSQL::literal(const std::string& valor) {
  bool sin_escapes =
      conexion != nullptr &&
      (conexion->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) != 0;
  // Without backslash escapes only quotes are doubled, which no character
  // set can undo; with them, only a backslash after a high byte needs the
  // session's character set.
  if (sin_escapes || !barra_tras_byte_alto(valor)) {
    return sql_literal(valor, sin_escapes);
  }
  const std::string juego = conectado == 1 && conexion != nullptr
                                ? juego_del_cliente(conexion)
                                : std::string();
  // No session to ask: the bytes, in hexadecimal.
  if (juego.empty()) return sql_literal_hex(valor);
  if (!barra_como_segundo_byte(juego)) return sql_literal(valor);
  if (juego == mysql_character_set_name(conexion)) {
    // The client library reads the value in the same set: its escaping
    // keeps each character whole and escapes a first byte that is no
    // character's.
    std::string escapado(2 * valor.size() + 1, '\0');
    escapado.resize(mysql_real_escape_string(conexion, &escapado[0],
                                             valor.data(), valor.size()));
    return "'" + escapado + "'";
  }
  // The set changed without the client library's knowing: characters of
  // that set, in hexadecimal, which nothing can read as part of a character
  // (a sequence that is not one of the set makes the server refuse the
  // statement).
  return sql_literal_hex(valor, juego);
}
