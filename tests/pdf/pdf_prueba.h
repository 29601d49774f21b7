// What the PDF tests share: test JPEG images written with libjpeg (the PNG
// ones come from support/png_prueba.h), PNG files built chunk by chunk, the
// documents read back with poppler (words with their boxes, images, fonts,
// renderings), and the fixture that opens a Letter document in a temporary
// directory.
#ifndef NOMINA_TESTS_PDF_PDF_PRUEBA_H
#define NOMINA_TESTS_PDF_PDF_PRUEBA_H

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nomina/pdf/impresion.h"
#include "support/hijo.h"
#include "support/png_prueba.h"
#include "support/temporal.h"

namespace pdf_prueba {

using std::string;

// ---- Image fixtures

// A grey JPEG of ancho x alto pixels.
bool escribir_jpeg(const string& ruta, int ancho, int alto);

// The grey level (0-255) of pixel (i, j) of an 8-bit PNG, from the top left;
// -1 when the file cannot be read.
int gris_png(const string& ruta, int i, int j);

struct Palabra {
  int pagina;  // from 1
  string texto;
  double x_min, y_min, x_max, y_max;  // from the top left, as poppler gives
};

struct Pagina {
  double ancho, alto;
};

struct Lectura {
  std::vector<Pagina> paginas;
  std::vector<Palabra> palabras;
};

double atributo(const string& linea, const string& nombre);

string desescapar(string t);

// Pages and words of the file, from `pdftotext -bbox`.
Lectura leer_pdf(const string& ruta);

// Helvetica's ascent and descent per point of size: poppler's word box runs
// from ascent above the baseline to descent below it.
constexpr double kAscenso = 0.718, kDescenso = 0.207;

// Font size of a Helvetica word.
double tamano_de(const Palabra& p);

// Baseline of a Helvetica word in PDF coordinates (from the bottom).
double linea_base(const Palabra& p, double alto_pagina);

// The first word of the file that is exactly `texto`, or nullptr.
const Palabra* buscar(const Lectura& l, const string& texto);

struct ImagenListada {
  int pagina;
  int ancho, alto;      // pixels
  double dibujo_ancho;  // points on the page
  double dibujo_alto;
  int objeto;  // number of the image object
};

// The images of the file, from `pdfimages -list`.
std::vector<ImagenListada> listar_imagenes(const string& ruta);

// Every stream of the file, inflated where it is compressed, one after the
// other: the page contents can then be read as text.
string streams_descomprimidos(const string& ruta);

// A Letter page with a grey bar and the image drawn over it at (20, 700),
// 60 x 40 points, written by the class.
string imagen_con_la_clase(const string& imagen, int tipo,
                           const string& salida);

// The same page as libharu's own calls make it, loading the file itself.
string imagen_con_libharu(const string& imagen, int tipo, const string& salida);

// The top left corner of the first page at 144 dpi, as PPM bytes (pdftoppm
// writes to standard output without an output name).
string renderizar(const string& pdf);

// Whether two renderings are the same, byte for byte; when not, how many
// bytes differ (the images themselves are too long to print).
::testing::AssertionResult mismos_pixeles(const string& a, const string& b);

extern const string kDejaVu;

struct FuenteListada {
  string nombre, tipo, codificacion;
  bool incrustada, subconjunto;
};

// The fonts of the file, from `pdffonts`.
std::vector<FuenteListada> listar_fuentes(const string& ruta);

// A PNG chunk: length, type, data and the CRC of type and data.
string trozo_png(const string& tipo, const string& datos);

string ihdr(std::uint32_t ancho, std::uint32_t alto, int profundidad,
            int color);

string comprimir(const string& crudo);

// The filtered rows of a grey 8-bit image: a filter byte, then the pixels.
string filas_grises(int ancho, int alto, char filtro = 0);

extern const string kFirmaPng;

extern const string kFinPng;

// The whole content of a grey 8-bit PNG of 64 x 64 whose parts are given.
string png_gris(const string& cabecera, const string& idat);

// A PNG of ancho x alto pixels whose every row is zero, in few bytes: the
// rows are deflated as they are made (a 30000 x 30000 one of 1 bit is
// 109 KB). A palette image gets a palette of two colours.
string png_enorme(std::uint32_t ancho, std::uint32_t alto, int profundidad,
                  int color);

// Runs `cuerpo` in a child process with 256 MB of address space and 30
// seconds of time: an image or font that aborts the process shows as a
// status of 134, one that needs more memory fails inside the child, and one
// that takes too long shows as 142 (SIGALRM), instead of taking the test
// binary down. Under AddressSanitizer, which reserves its shadow memory up
// front, the address space is not limited.
Hijo sin_abortar(const std::function<void(std::string&)>& cuerpo);

// ---- Fixture

class Impresion : public ::testing::Test {
 protected:
  string ruta(const string& nombre) const { return dir_.ruta() + "/" + nombre; }

  // A document of Letter pages in Helvetica 10, open, with one page.
  string abrir_carta(CL007_IMPRESION& pdf, int orientacion = 1) {
    const string archivo = ruta("carta.pdf");
    EXPECT_EQ(pdf.abrir_documento(0, 0, orientacion, "Helvetica", 10, archivo),
              0);
    pdf.agregar_pagina();
    return archivo;
  }

  DirectorioTemporal dir_;
};

}  // namespace pdf_prueba

#endif  // NOMINA_TESTS_PDF_PDF_PRUEBA_H
