// The one writer of test PNG files, for the tests and the benchmarks: any
// colour type and bit depth of the format, interlaced or not, with a tRNS or
// gAMA chunk, and noise where deflate must not have it easy.
//
//   escribir_png(dir + "/logo.png", 200, 100);                    // RGB 8
//   escribir_png(dir + "/gris.png", 60, 40, {PNG_COLOR_TYPE_GRAY, 4});
#ifndef NOMINA_TESTS_SUPPORT_PNG_PRUEBA_H
#define NOMINA_TESTS_SUPPORT_PNG_PRUEBA_H

#include <png.h>

#include <string>

// How a test PNG is made. The samples are a pattern of the pixel's place,
// the same at every bit depth (a 16-bit sample is the 8-bit one times 257,
// a sample of fewer bits its top bits); the palette has 16 colours and the
// pixel (i, j) takes colour (i + j) % 16, or % 4 at 2 bits.
struct FormaPng {
  int color = PNG_COLOR_TYPE_RGB;
  int profundidad = 8;
  bool entrelazado = false;
  bool transparente = false;  // a tRNS chunk: palette alphas, or one colour
  double gama = 0;            // a gAMA chunk with that gamma, when not 0
  int ruido = 0;  // adds to each colour sample a pseudo-random 0..ruido-1
};

// The 8-bit sample k of pixel (i, j) before any noise; the alpha sample is
// the last one.
int muestra(int i, int j, int k, int ancho, int alto, bool es_alfa);

// Writes the file; false when it cannot be written.
bool escribir_png(const std::string& ruta, int ancho, int alto,
                  const FormaPng& forma = {});

#endif  // NOMINA_TESTS_SUPPORT_PNG_PRUEBA_H
