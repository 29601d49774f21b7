// The record format: the extract's fields and the rule by which each value
// is written into the document, one writer per rule; the record's text made
// into what the document can carry (UTF-8 without the characters XML 1.0
// cannot hold); and the two ways an employee's line is written from it:
// straight into the output for a line with nothing to escape, or piece by
// piece through scratch and the XML escaping for any other.
//
//   Normalizador n;
//   n.empezar(/*latin=*/true);
//   n.pieza("NU\xD1" "EZ|", destino) == 7   // "NU\xC3\x91" "EZ|"
//
// Values are written as they are, except: the identifier and the TMB_
// fields right-justified to 8 bytes with '0'; AREA, DEPTO, SUBDEPTO and
// PUESTO, when they hold a space, as the code before it so justified, a
// space and at most 150 bytes of the rest; '&', '<', '>' (and the
// apostrophe in attributes) as entities. A cut never splits a character: a
// justified one pads the bytes of the character it cuts, the 150-byte one
// moves back to that character's start.
#ifndef NOMINA_APP_FORMATO_H
#define NOMINA_APP_FORMATO_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arrastre.h"
#include "bloques.h"

namespace conversor {

// The names of the extract's fields, in field order, held in the record
// format itself: name i is token_c(kNombresCampos, '|', i), exactly as field i
// is taken from a record.
constexpr char kNombresCampos[] =
    "ID_EMPLEADO|MOVIMIENTO|"
    "APELLIDO_PATERNO|APELLIDO_MATERNO|NOMBRE|SEXO|RFC|CURP|SEGURIDAD_SOCIAL|"
    "FECHA_IR|BAJA|FECHA_BAJA|CAUSA_BAJA|TIPO_CONTRATO|VEN_CONTRATO|"
    "AREA|DEPTO|SUBDEPTO|PUESTO|PLAZA|CLASIFICADOR|DHQ_TRABAJA|TURNO|"
    "SUELDO_ACTUAL|SUELDO_ACTUAL_FMOD|SUELDO_ANTERIOR|"
    "SCOMPLE_01|SCOMPLE_01_FMOD|SCOMPLE_02|SCOMPLE_02_FMOD|SCOMPLE_03|"
    "SCOMPLE_03_FMOD|SCOMPLE_04|SCOMPLE_04_FMOD|SCOMPLE_05|SCOMPLE_05_FMOD|"
    "FORMA_PAGO|ID_BANCO|CUENTA_BANCO|ZONA_ECONOMICA|CUENTA_POLIZA|SINDICATO|"
    "DIRECCION|COLONIA|MUNICIPIO|CIUDAD|CPOSTAL|TELEFONOS|CORREOS|"
    "KIOSCO_USUARIO|KIOSCO_PASSWORD|KIOSCO_BANDERAS|KIOSCO_PARAMETROS|"
    "DCA_01|DCA_02|DCA_03|DCA_04|DCA_05|DCA_06|DCA_07|DCA_08|DCA_09|DCA_10|"
    "DCA_11|DCA_12|DCA_13|DCA_14|DCA_15|DCA_16|DCA_17|DCA_18|DCA_19|DCA_20|"
    "DCA_21|DCA_22|DCA_23|DCA_24|DCA_25|DCA_26|DCA_27|DCA_28|DCA_29|DCA_30|"
    "DCN_01|DCN_02|DCN_03|DCN_04|DCN_05|DCN_06|DCN_07|DCN_08|DCN_09|DCN_10|"
    "DCN_11|DCN_12|DCN_13|DCN_14|DCN_15|DCN_16|DCN_17|DCN_18|DCN_19|DCN_20|"
    "DCF_01|DCF_02|DCF_03|DCF_04|DCF_05|DCF_06|DCF_07|DCF_08|DCF_09|DCF_10|"
    "TMB_01|TMB_02|TMB_03|TMB_04|TMB_05|TMB_06|TMB_07|TMB_08|TMB_09|TMB_10|";

constexpr std::size_t contar_separadores(const char* texto) {
  std::size_t n = 0;
  for (; *texto != '\0'; ++texto) n += *texto == '|';
  return n;
}
// Fields of a record: one per name.
constexpr std::size_t kCampos = contar_separadores(kNombresCampos);

// A byte's place in a line held whole (a line of kLineaMaxima bytes made
// over into at most three times as many, and a few separators more).
using Posicion = std::uint32_t;
static_assert(3 * std::uint64_t{kLineaMaxima} + 4 + kCampos + kHolgura <
                  UINT32_MAX,
              "a place in a line held whole fits");

// The fields that carry a code and a description separated by the first
// space.
constexpr const char* kCamposCodigo[] = {"AREA", "DEPTO", "SUBDEPTO", "PUESTO"};
constexpr std::size_t kAnchoClave = 8;          // identifier, codes, TMB_
constexpr std::size_t kLargoDescripcion = 150;  // bytes kept after the code

// Space, tab, line feed, vertical tab, form feed or carriage return: what
// the trimming of a field's start takes (its end loses only spaces).
inline bool es_blanco(char c) {
  return (c == ' ') | (static_cast<unsigned char>(c - '\t') <= '\r' - '\t');
}

// What stands for a character that XML 1.0 cannot carry: U+FFFD.
constexpr char kSustituto[] = "\xEF\xBF\xBD";

// How a field's value is written.
enum class Regla : std::uint8_t {
  kTal,     // as it is
  kCodigo,  // code and description
  kClave,   // right-justified like the identifier
};

// Room for the longest opening tag "<campo id='NAME'> ", which is copied
// whole.
constexpr std::size_t kApertura = 32;

// A field of the record, from the list: its opening tag (for the fields
// from the third on) and its rule. Field 1, the identifier, is kClave and
// field 2, the movement, kTal; both go into attributes.
struct Campo {
  std::array<char, kApertura> apertura{};
  std::size_t largo = 0;  // bytes of the opening tag
  Regla regla = Regla::kTal;
};

// The fields, worked out from the list when the program is built.
const std::array<Campo, kCampos>& campos();

// Which fields are written as a code and a description.
std::array<bool, kCampos> campos_con_codigo();

// The rules' writers. Each writes the value at `o` and returns the end; the
// value must be valid UTF-8, with kCopiaValor readable bytes after its start
// and kHolgura writable bytes after what is written, for the fixed-size
// copies.
constexpr std::size_t kCopiaValor = 32;  // values up to this are copied whole
char* poner_tal(char* o, std::string_view valor);
char* poner_clave(char* o, std::string_view valor);
char* poner_codigo(char* o, std::string_view valor);

// The document's one XML escaping routine: '&', '<' and '>' as entities
// and, inside a single-quoted attribute, the apostrophe too; every other
// byte as it is.
void poner_xml(Salida& salida, std::string_view valor, bool en_atributo);

// Writes the employee line of a record straight into room reserved in the
// output: `linea` is valid UTF-8 with no NUL byte, nothing to escape and
// nothing to replace, kHolgura readable bytes after it, and its first
// kCampos separators at `fin`. `recorte` false promises that no field needs
// trimming. False, writing nothing, when the line does not fit in a block.
bool escribir_directo(Salida& salida, std::string_view linea,
                      const Posicion* fin, bool recorte);

// Which code fields of a whole line, whose first kCampos separators are at
// `fin`, hold a space inside their trimmed value: what EscritorPiezas must
// be told.
std::array<bool, kCampos> espacios_en_codigos(std::string_view linea,
                                              const Posicion* fin);

// The text of a record made into what the document can carry, in pieces:
// read as ISO-8859-15 or as UTF-8, written as UTF-8, with U+FFFD for the
// characters XML 1.0 cannot hold (the control characters but tab, line feed
// and carriage return; U+FFFE, U+FFFF; bytes that are not UTF-8). A leading
// vertical tab or form feed of a field is left for the trimming, which
// removes it. Nothing else changes, '|' included.
class Normalizador {
 public:
  // Room pieza() needs at `destino` for a piece of `n` bytes.
  static constexpr std::size_t espacio(std::size_t n) { return 3 * n + 4; }

  void empezar(bool latin);
  // Writes the piece, made over, at `destino`; returns its length.
  std::size_t pieza(std::string_view p, char* destino);
  // Ends the record's text (a character cut at its end is replaced).
  std::size_t terminar(char* destino);
  // Characters replaced so far.
  std::uint64_t sustituidos() const { return sustituidos_; }

 private:
  char* caracter(const unsigned char* p, std::size_t n, char* o);
  char* sustituir(char* o);
  bool completar(std::string_view texto, std::size_t& i, char*& o);
  bool inusual(std::string_view texto, std::size_t& i, char*& o);
  bool latin_ = false;
  bool al_inicio_ = true;  // only blanks so far in the current field
  Arrastre arrastre_;
  std::uint64_t sustituidos_ = 0;
};

// The employee line of a record, written from its made-over text (from
// Normalizador, or text that needs no making over) given in pieces: the
// text of kCampos fields each ended by '|'. Each value goes through the
// writer of its rule into scratch, and from there through the XML escaping;
// a value of any length needs only a few hundred bytes, since the rules keep
// the last bytes of a justified value and the first of a description, and
// an as-is value is escaped as it comes. Whether a code field holds a space
// must be known before its value comes (con_espacio).
class EscritorPiezas {
 public:
  explicit EscritorPiezas(Salida& salida) : salida_(salida) {}

  void empezar(const std::array<bool, kCampos>& con_espacio);
  void pieza(std::string_view p);
  void terminar();

 private:
  void valor(const char* p, std::size_t n);
  void entregar(const char* p, std::size_t n);
  void soltar_espacios();
  void cerrar_campo();
  void al_final(char* guardado, std::size_t& largo, std::size_t tope,
                const char* p, std::size_t n);
  void poner_regla(char* (*regla)(char*, std::string_view), bool atributo);

  Salida& salida_;
  const Campo* campos_ = nullptr;
  std::array<bool, kCampos> con_espacio_{};
  std::size_t campo_ = 0;       // the field whose bytes come
  bool empezado_ = false;       // past the value's leading blanks
  std::uint64_t espacios_ = 0;  // spaces that may turn out to be trailing
  bool abierto_ = false;        // an as-is value's opening tag is written
  bool hay_valor_ = false;      // the value is not empty
  bool en_descripcion_ = false;
  // The last bytes of a justified value or code, and the first of a
  // description (one more than is kept, to see where the cut falls).
  char cola_[kAnchoClave + kHolgura];
  std::size_t largo_cola_ = 0;
  char cabeza_[kLargoDescripcion + 1 + kHolgura];
  std::size_t largo_cabeza_ = 0;
  char valor_[kAnchoClave + 1 + kLargoDescripcion + 1 + 2 * kHolgura];
  char escrito_[kAnchoClave + 1 + kLargoDescripcion + 1 + 2 * kHolgura];
};

}  // namespace conversor

#endif  // NOMINA_APP_FORMATO_H
