// Scanning of the extract's lines: where a record's separators are, and
// what its bytes hold that decides how it is written (bytes to escape,
// control bytes, NUL bytes, bytes that are not ASCII, blanks to trim). A
// whole line is scanned at once, 64 bytes at a time with AVX2 or SSE2 (a
// byte loop with NOMINA_SIN_SIMD or without SSE2); a long one piece by
// piece.
//
//   std::array<Posicion, kEscaneo> fin;
//   Exploracion e;
//   if (explorar(linea, fin.data(), e) == kCampos) ...  // a record
#ifndef NOMINA_APP_ESCANEO_H
#define NOMINA_APP_ESCANEO_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arrastre.h"
#include "formato.h"

namespace conversor {

// What explorar() found, all of it set by it. The flags cover at least the
// bytes up to the last separator found, and may cover some after it.
struct Exploracion {
  std::size_t nul;  // the first NUL byte, or the line's size when none
  bool escapar;     // a byte that XML escapes
  bool control;     // a control byte other than tab or carriage return
  bool alto;        // a byte from 0x80 on
  bool recorte;     // a field may need trimming (false alarms allowed)
};

// Entries of the separators' table that explorar() fills: one per field,
// and scratch after them for the SIMD scan, which stores the positions of
// a 64-byte block eight at a time.
constexpr std::size_t kEscaneo = kCampos + 64;

// Finds the positions of the first kCampos separators of `linea` and
// returns how many it found (kCampos at most); `fin` has room for kEscaneo
// entries, the ones past the count being scratch. The SIMD scan may read
// up to 63 bytes past the line (its slack).
std::size_t explorar(std::string_view linea, Posicion* fin, Exploracion& e);

// A whole line explored and judged when it is a record, all of it set by
// examinar(). (No initial values: a table of them costs nothing until
// filled.)
struct Examen {
  Exploracion e;
  std::size_t leidos;  // fields read: those before a NUL byte
  bool latin;          // their bytes are not UTF-8
  // Valid UTF-8, every field read and nothing to replace: written from the
  // line itself (straight, or through the escaping when e.escapar).
  bool tal_cual;
};

// Explores the line (`fin` as for explorar()) and judges it; false when it
// is not a record.
bool examinar(std::string_view linea, Posicion* fin, Examen& x);

// The same facts, gathered over a line that comes in pieces, for a line too
// long to be held: whether it is a record, which of its fields are read
// (those before a NUL byte), whether those are UTF-8, and whether the code
// fields hold a space inside their trimmed value.
class Rastreo {
 public:
  // `vigilar`: the fields whose value is looked at for a space.
  explicit Rastreo(const std::array<bool, kCampos>& vigilar)
      : vigilar_(vigilar) {}

  void pieza(std::string_view p);
  // kCampos separators have come: later bytes change nothing.
  bool completo() const { return separadores_ == kCampos; }

  // Once completo(): the fields read, kCampos unless a NUL byte comes
  // before the last separator; the bytes they take, up to the last one's
  // separator; whether those are not UTF-8; and the code fields with an
  // inner space.
  std::size_t leidos() const { return nul_ ? leidos_ : separadores_; }
  std::uint64_t fin_leidos() const { return nul_ ? fin_leidos_ : fin_ultimo_; }
  bool latin() const { return invalido_ < fin_leidos(); }
  const std::array<bool, kCampos>& con_espacio() const { return con_espacio_; }

 private:
  void validar(const char* p, std::size_t n);
  void espacios(const char* p, std::size_t n);

  std::array<bool, kCampos> vigilar_;
  std::array<bool, kCampos> con_espacio_{};
  std::uint64_t posicion_ = 0;    // bytes seen
  std::size_t separadores_ = 0;   // separators seen
  std::uint64_t fin_ultimo_ = 0;  // just past the last separator seen
  bool nul_ = false;
  std::size_t leidos_ = 0;
  std::uint64_t fin_leidos_ = 0;
  std::uint64_t invalido_ = UINT64_MAX;  // first byte that is not UTF-8
  Arrastre arrastre_;                    // a character cut by a piece's end
  std::uint64_t inicio_arrastre_ = 0;
  int estado_ = 0;  // of the space in the current field's value
};

}  // namespace conversor

#endif  // NOMINA_APP_ESCANEO_H
