// Image files checked whole and made ready to be stored in PDF documents,
// used inside the PDF printing code only: the work that does not depend on
// the document, done once for each file.
//
//   nomina::detail::ImagenLista logo;
//   if (nomina::detail::preparar_imagen(bytes, 1, 40'000'000, &logo) ==
//       nomina::detail::Preparacion::lista)
//     ...  // logo.datos: the samples, deflated
#ifndef NOMINA_PDF_INTERNAL_IMAGENES_H
#define NOMINA_PDF_INTERNAL_IMAGENES_H

#include <cstdint>
#include <string>

namespace nomina::detail {

// An image as a document stores it.
struct ImagenLista {
  int tipo = 0;                       // 1 PNG, 2 JPEG
  std::uint32_t ancho = 0, alto = 0;  // pixels
  int canales = 0;    // PNG: 1 (grey) or 3 (RGB) samples a pixel
  std::string datos;  // PNG: 8-bit samples, deflated; JPEG: the file itself
  std::string alfa;   // PNG: the alpha samples deflated; empty when opaque
};

enum class Preparacion {
  lista,             // *imagen holds the image
  danada,            // not an image of that kind, or damaged or cut short
  demasiado_grande,  // more pixels than the limit, by its header
};

// Checks `bytes` as a PNG (tipo 1) or a JPEG (any other tipo) and prepares
// it. The header is read first: an image of more than `limite_pixeles`
// pixels is refused before anything is decoded. A PNG is then decoded whole
// with libpng's simplified reader (palettes expanded, 16-bit samples reduced
// to 8, a gAMA chunk not applied, the alpha channel or transparent colour
// kept apart), holding at most 5 bytes a pixel while it does; a PNG whose
// header claims more pixels than its compressed data could hold is damaged.
// A JPEG (1, 3 or 4 components) is decoded to its end, row by row, and any
// error or warning of libjpeg (a file cut short, corrupt data) makes it
// damaged; the file is kept as it is.
Preparacion preparar_imagen(const std::string& bytes, int tipo,
                            std::uint64_t limite_pixeles, ImagenLista* imagen);

}  // namespace nomina::detail

#endif  // NOMINA_PDF_INTERNAL_IMAGENES_H
