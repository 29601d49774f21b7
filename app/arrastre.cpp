/*
 * Rejoins a UTF-8 character split between pieces: guardar() keeps its head, then completar()
 * appends bytes of the next piece and measures the result.
 */
#include "arrastre.h"

#include <algorithm>
#include <cstring>

#include "nomina/text/utf8.h"

namespace conversor {

void Arrastre::guardar(const char* fin, std::size_t n) {
  std::memcpy(bytes_, fin - n, n);
  largo_ = n;
}

Arrastre::Estado Arrastre::completar(std::string_view p, std::size_t& tomados) {
  const std::size_t antes = largo_;
  tomados = std::min(p.size(), sizeof bytes_ - antes);
  std::memcpy(bytes_ + antes, p.data(), tomados);
  const std::string_view junto(reinterpret_cast<const char*>(bytes_),
                               antes + tomados);
  const std::size_t entero = utf8_caracter(junto, 0, nullptr);
  if (entero > 0) {
    largo_ = entero;
    // With C3 held and 91 41 copied in, entero is 2, so one byte was taken.
    tomados = entero - antes;
    return kEntero;
  }
  if (utf8_cortado(junto) == junto.size()) {
    largo_ = junto.size();
    return kCortado;
  }
  // largo_ is unchanged, so the bytes copied after the held ones do not count.
  tomados = 0;
  return kRoto;
}

}  // namespace conversor
