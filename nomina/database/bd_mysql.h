// One session with a MySQL/MariaDB server and the result of its last query,
// held whole on the client and read by column name and record number.
//
//   CL005_BD_MYSQL bd;
//   if (bd.conectar_sgbd("127.0.0.1", "usuario", "clave", 3306) == 1) {
//     std::string q = "select SESION from " + sql_tabla(db, "01_36_usuarios_r1");
//     if (bd.ejecutar_isql(1, q) == 1)
//       std::string s = bd.valor_campo("sesion", 1);  // "NULL" when absent
//     bd.desconectar_sgbd();
//   }
//
// Every operation reports failure as a value and leaves a Spanish text in
// `mensaje`. The connection's character set is utf8mb4, so UTF-8 texts go to
// the server and come back byte for byte. Connecting gives up after
// CL005_BD_MYSQL::segundos_conexion seconds when the host does not answer,
// and a read or write after CL005_BD_MYSQL::segundos_espera().
//
// Threads: one object is used by one thread at a time; distinct objects may
// be used from distinct threads at once. Pointers: `resultado`, `campo` and
// `registro` point into the held result and stay valid until the object
// drops it (ejecutar_isql, cerrar_consulta, calcular_formula, existe,
// desconectar_sgbd, destruction); `registro` also changes with each row
// fetched (valor_campo, valores_campos_registro). Texts are returned by
// value.
#ifndef NOMINA_DATABASE_BD_MYSQL_H
#define NOMINA_DATABASE_BD_MYSQL_H

#include <cstddef>
#include <string>
#include <vector>

// The client library's handle types, declared as <mysql.h> declares them so
// that this header brings none of its macros; a program that calls the
// client library itself includes <mysql.h> itself.
typedef struct st_mysql MYSQL;
typedef struct st_mysql_res MYSQL_RES;
typedef struct st_mysql_field MYSQL_FIELD;
typedef char** MYSQL_ROW;
typedef struct st_mysql_rows* MYSQL_ROW_OFFSET;

class CL005_BD_MYSQL {
 public:
  // Makes the connection handle; contacts no server.
  CL005_BD_MYSQL();
  // Releases whatever is still held (result, handle), so an object that never
  // connected or whose caller forgot desconectar_sgbd leaks nothing.
  ~CL005_BD_MYSQL();
  // A session owns its handle: it is neither copied nor moved.
  CL005_BD_MYSQL(const CL005_BD_MYSQL&) = delete;
  CL005_BD_MYSQL& operator=(const CL005_BD_MYSQL&) = delete;

  MYSQL* conexion;       // the session's connection handle
  MYSQL_RES* resultado;  // stored result of the last query, or null
  MYSQL_FIELD* campo;    // descriptor of the last column info_campo examined
  MYSQL_ROW registro;    // the last row fetched
  std::string mensaje;   // text of the last failure
  int conectado;         // 1 while connected
  int consulta_abierta;  // 1 while a result is held
  int num_registros;     // rows of the held result (low 32 bits)
  int registro_actual;   // 0 while the held result has rows, -1 otherwise
  int num_campos;        // columns of the held result
  int actualizacion_ejecutada;  // 1 after a successful mode-2 statement
  int filas_afectadas;          // rows affected by it (low 32 bits)
  int instruccion_ejecutada;    // 1 after a successful mode-3 statement
  int campo_indice;             // 0-based column found by info_campo, -1 none
  // 1 CHAR, 2 VARCHAR, 3 DECIMAL, 4 DATETIME, 5 BLOB/TEXT, 0 other
  int campo_tipo;
  int campo_longitud;             // the column's width as the client reports it
  int campo_enteros;              // campo_longitud - campo_decimales
  int campo_decimales;            // the column's decimals
  std::string formula_resultado;  // text result of the last calcular_formula

  // 1 connected, 0 not. Already connected: 1 at once, whatever the arguments.
  // No default database and no socket name. On failure `mensaje` is
  // "No es posible conectar al SGBD con la cadena de conexion -> Servidor: ..."
  // with the password always shown as "********".
  int conectar_sgbd(std::string servidor, std::string usuario,
                    std::string password, int puerto);

  // Releases the held result and closes the session with its handle.
  void desconectar_sgbd();

  // Runs one statement (multi-statements are off). Mode 1: a query whose
  // result is stored (num_registros, num_campos, consulta_abierta); mode 2:
  // keeps filas_afectadas; mode 3: keeps nothing. 1 done, 0 failed with the
  // "no responde" text (server gone, never connected) or "No es posible
  // ejecutar la instruccion: [ <statement> ] ..." in `mensaje`. A mode-1
  // statement that yields no result set (an UPDATE, say) gives 1 with no
  // result held and num_registros 0. Any other mode runs the statement and
  // gives 0 with an empty `mensaje`.
  int ejecutar_isql(int modo, std::string instruccion);

  // Releases the held result, if any.
  void cerrar_consulta();

  // 0-based index of the column, name matched in any case, first one wins;
  // fills campo_*. -1 and "El campo [ NAME ] no existe." when unknown. The
  // columns are found through a table of their names made once per result.
  int info_campo(const std::string& nombre);

  // The value of the column in record `registro_num` (1-based) of the held
  // result, byte for byte, or "NULL" for SQL NULL, an unknown column (its
  // `mensaje` as info_campo) or a record out of range ("El numero de registro
  // requerido esta fuera del rango de la consulta."). Leaves the read
  // position on the next record. Reading several values of one record
  // fetches it once.
  std::string valor_campo(const std::string& nombre, int registro_num);

  // The row at the read position, each non-NULL value followed by "|" (a NULL
  // adds nothing), and advances. The empty text when no result is held or
  // every row has been read.
  std::string valores_campos_registro();

  // The value of "select <expresion> as RESULTADO" as text: "NULL" when the
  // value is NULL, "ERROR: " and the server's text when refused. The result
  // stays held.
  std::string calcular_formula(std::string expresion);

  // Number of rows found, 0 when none or on failure. tipo 1: the schema
  // exists; 2: the table exists in the schema; 3: rows of esquema.tabla
  // satisfying `condicion`, an SQL condition sent as it is. Names and values
  // are quoted, so they cannot change the query. Any other tipo sends an
  // empty statement, which the server refuses.
  int existe(int tipo, std::string esquema, std::string tabla,
             std::string condicion);

  // The value as an SQL string literal for this session's server, safe in
  // whatever character set the session is in (utf8mb4 unless a statement or
  // the client library changed it): sql_literal, with backslashes left alone
  // when the server last reported NO_BACKSLASH_ESCAPES. Only a value with a
  // byte of 0x80 or above directly before a backslash depends on the set:
  // for it the server is asked which set it reads the session in (one query
  // of its own; a held result stays held). Where that set may take the two
  // bytes as one character (gbk, big5, sjis, cp932, gb18030) the value is
  // escaped by the client library for that set, or, when the library was
  // not told of the set (a SET NAMES the server did not report), written in
  // hexadecimal as characters of the set, "_gbk X'BF5C'" (the server then
  // refuses a value that is not text of the set). On a session that is not
  // connected such a value is written as bytes, "X'BF5C'".
  std::string literal(const std::string& valor);

  // Seconds that conectar_sgbd waits for the server before it gives up.
  static constexpr unsigned int segundos_conexion = 5;

  // Seconds that one read from the server, or one write to it, may wait
  // before the session gives up: a server that stops answering (stalled,
  // stopped, its host gone) fails the statement with the "no responde" or
  // "No es posible ejecutar la instruccion" text instead of holding the
  // program. A statement whose first answer takes longer fails the same way.
  // 60 seconds, or the environment variable NOMINA_SGBD_SEGUNDOS when it
  // holds a whole number from 1 to 86400 (anything else is ignored), read
  // here, when each session's handle is made.
  //
  //   NOMINA_SGBD_SEGUNDOS=300 ./programa ...   // slow reports
  static constexpr unsigned int segundos_espera_predeterminados = 60;
  static unsigned int segundos_espera();

 private:
  // Where each row of the held result starts, filled on the first
  // valor_campo, so that positioning on a record costs the same for every
  // record (the client library's own seek walks from the first row).
  std::vector<MYSQL_ROW_OFFSET> posiciones_;

  // Finding columns by name: the held result's column names with the hash
  // of their upper-cased form, and open addressing over them (column index
  // per slot, -1 empty), made on the first lookup. Callers usually ask for
  // the columns in their order, so the column after the one found last is
  // tried first.
  struct Columna {
    MYSQL_FIELD* campo;
    std::string mayusculas;  // the name upper-cased, up to its first NUL
    std::size_t hash;
    bool primera;                   // no earlier column has the same name
    int tipo, longitud, decimales;  // as info_campo gives them
  };
  std::vector<Columna> columnas_;
  std::vector<int> huecos_;
  const MYSQL_RES* columnas_de_ = nullptr;
  std::size_t siguiente_ = 0;
  void preparar_columnas();
  int buscar_columna(const std::string& nombre);
  int buscar_por_hash(const std::string& nombre);
  int encontrar_campo(const std::string& nombre);
  int campo_desconocido(const std::string& nombre);

  // The record valor_campo fetched last (0-based, -1 none), the row and its
  // lengths, and the read position it left: while `registro` and the read
  // position are still those, the record need not be fetched again.
  long long fila_ = -1;
  MYSQL_ROW fila_registro_ = nullptr;
  unsigned long* fila_longitudes_ = nullptr;
  MYSQL_ROW_OFFSET tras_fila_ = nullptr;
  void leer_fila(long long n);

  // The two halves of ejecutar_isql. enviar: sends the statement on a
  // session that answers, or leaves the "no responde" or "No es posible
  // ejecutar la instruccion" text in `mensaje` and gives false.
  // guardar_resultado: holds the rows of a mode-1 statement that has run.
  bool enviar(const std::string& instruccion);
  int guardar_resultado(const std::string& instruccion);
};

#endif  // NOMINA_DATABASE_BD_MYSQL_H
