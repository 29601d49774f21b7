// A UTF-8 character that the end of a piece of text cut, held until the
// next piece completes it: what the scanner of long lines (escaneo.h) and
// the making over of a record's text (formato.h) both need, when a line
// comes in pieces.
//
//   Arrastre a;
//   a.guardar(fin_de_pieza, 1);           // "\xC3" ended the piece
//   std::size_t tomados;
//   a.completar("\x91...", tomados) == Arrastre::kEntero  // "Ñ", tomados 1
#ifndef NOMINA_APP_ARRASTRE_H
#define NOMINA_APP_ARRASTRE_H

#include <cstddef>
#include <string_view>

namespace conversor {

// The bytes of a UTF-8 character that the end of a piece cut, held until
// the next piece completes it.
class Arrastre {
 public:
  enum Estado {
    kEntero,   // the character is whole: bytes() and largo()
    kCortado,  // still cut: the whole piece was held too
    kRoto,     // the held bytes begin no character; they stay held
  };

  std::size_t largo() const { return largo_; }
  const unsigned char* bytes() const { return bytes_; }
  // Holds the last `n` bytes of the piece that ends at `fin` (n <= 3).
  void guardar(const char* fin, std::size_t n);
  // Completes the held bytes with the start of `p`; `tomados` is how many
  // bytes of `p` went in.
  Estado completar(std::string_view p, std::size_t& tomados);
  void soltar() { largo_ = 0; }

 private:
  unsigned char bytes_[4] = {};
  std::size_t largo_ = 0;
};

}  // namespace conversor

#endif  // NOMINA_APP_ARRASTRE_H
