/*
 * Computes a test image from pixel positions and writes it through libpng. escribir_png declares
 * the header and the optional chunks first, then packs every row in memory and hands them all over
 * at once, which lets libpng make the passes of an interlaced image itself. Outside palette
 * images, muestra supplies both the samples and the transparent colour.
 */
#include "support/png_prueba.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int muestra(int i, int j, int k, int ancho, int alto, bool es_alfa) {
  // Alpha runs from 0 in the top row to 255 in the bottom one; the max avoids dividing by zero
  // when there is a single row.
  if (es_alfa) return 255 * j / std::max(1, alto - 1);
  // At width 5, pixel (2, 1) with k = 1 gives 127 + 60 + 4 = 191.
  return (255 * i / std::max(1, ancho - 1) + 60 * k + 4 * j) % 256;
}

bool escribir_png(const std::string& ruta, int ancho, int alto,
                  const FormaPng& forma) {
  FILE* f = std::fopen(ruta.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so a failure in a later call still frees both
  // structs and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  const int d = forma.profundidad;
  png_set_IHDR(png, info, ancho, alto, d, forma.color,
               forma.entrelazado ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const bool paleta = forma.color == PNG_COLOR_TYPE_PALETTE;
  const int colores = paleta ? std::min(16, 1 << d) : 0;
  png_color tabla[16];
  png_byte alfas[16];
  for (int c = 0; c < 16; ++c) {
    tabla[c] = {static_cast<png_byte>(c * 16),
                static_cast<png_byte>(255 - c * 16),
                static_cast<png_byte>(c * 53 % 256)};
    alfas[c] = static_cast<png_byte>(c * 17);
  }
  if (forma.gama != 0) png_set_gAMA(png, info, forma.gama);
  if (paleta) png_set_PLTE(png, info, tabla, colores);
  if (paleta && forma.transparente)
    png_set_tRNS(png, info, alfas, colores, nullptr);
  if (!paleta && forma.transparente) {
    // The colour of pixel (0, 0) is the transparent one.
    auto clave = [&](int k) {
      const int v = muestra(0, 0, k, ancho, alto, false);
      // libpng takes this colour at the image's own depth: 60 becomes 15420 at depth 16 and 3 at
      // depth 4.
      return static_cast<png_uint_16>(d == 16 ? v * 257 : v >> (8 - d));
    };
    png_color_16 color{};
    color.gray = clave(0);
    color.red = clave(0);
    color.green = clave(1);
    color.blue = clave(2);
    png_set_tRNS(png, info, nullptr, 0, &color);
  }
  png_write_info(png, info);
  const int canales = png_get_channels(png, info);
  const bool con_alfa = forma.color & PNG_COLOR_MASK_ALPHA;
  std::vector<png_bytep> filas;
  unsigned semilla = 12345;
  std::vector<std::vector<png_byte>> datos(alto);
  for (int j = 0; j < alto; ++j) {
    std::vector<png_byte>& fila = datos[j];
    // The zeros matter below 8 bits, where samples are OR-ed into shared bytes.
    fila.assign(png_get_rowbytes(png, info), 0);
    for (int i = 0; i < ancho; ++i)
      for (int k = 0; k < canales; ++k) {
        const int n = i * canales + k;  // sample number in the row
        const bool es_alfa = con_alfa && k == canales - 1;
        int v =
            paleta ? (i + j) % colores : muestra(i, j, k, ancho, alto, es_alfa);
        if (forma.ruido > 0 && !paleta && !es_alfa) {
          // The seed is the same in every call and unsigned arithmetic wraps, so the noise is
          // repeatable.
          semilla = semilla * 1103515245u + 12345u;
          v = std::min(255,
                       v + static_cast<int>((semilla >> 16) % forma.ruido));
        }
        if (d == 16) {
          fila[2 * n] = fila[2 * n + 1] = static_cast<png_byte>(v);
        } else if (d == 8) {
          fila[n] = static_cast<png_byte>(v);
        } else {
          if (!paleta) v >>= 8 - d;
          // The first sample takes the highest bits: at depth 2, sample 5 goes into byte 1,
          // shifted left by 4.
          fila[n * d / 8] |= static_cast<png_byte>(v << (8 - d - n * d % 8));
        }
      }
    filas.push_back(fila.data());
  }
  png_write_image(png, filas.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may be written only on closing, so a full disk can first show here.
  return std::fclose(f) == 0;
}
