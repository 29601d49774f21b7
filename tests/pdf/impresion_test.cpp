#include "nomina/pdf/impresion.h"

#include <gtest/gtest.h>
#include <hpdf.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "nomina/pdf/internal/winansi.h"
#include "support/hijo.h"
#include "support/reloj.h"
#include "support/temporal.h"

namespace {

using std::string;

// ---- Image fixtures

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
};

// The 8-bit sample k of pixel (i, j); the alpha sample is the last one.
int muestra(int i, int j, int k, int ancho, int alto, bool es_alfa) {
  if (es_alfa) return 255 * j / (alto - 1);
  return (255 * i / (ancho - 1) + 60 * k + 4 * j) % 256;
}

bool escribir_png(const string& ruta, int ancho, int alto,
                  const FormaPng& forma = {}) {
  FILE* f = std::fopen(ruta.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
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
  std::vector<std::vector<png_byte>> datos(alto);
  for (int j = 0; j < alto; ++j) {
    std::vector<png_byte>& fila = datos[j];
    fila.assign(png_get_rowbytes(png, info), 0);
    for (int i = 0; i < ancho; ++i)
      for (int k = 0; k < canales; ++k) {
        const int n = i * canales + k;  // sample number in the row
        int v = paleta ? (i + j) % colores
                       : muestra(i, j, k, ancho, alto,
                                 con_alfa && k == canales - 1);
        if (d == 16) {
          fila[2 * n] = fila[2 * n + 1] = static_cast<png_byte>(v);
        } else if (d == 8) {
          fila[n] = static_cast<png_byte>(v);
        } else {
          if (!paleta) v >>= 8 - d;
          fila[n * d / 8] |= static_cast<png_byte>(v << (8 - d - n * d % 8));
        }
      }
    filas.push_back(fila.data());
  }
  png_write_image(png, filas.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// A grey JPEG of ancho x alto pixels.
bool escribir_jpeg(const string& ruta, int ancho, int alto) {
  FILE* f = std::fopen(ruta.c_str(), "wb");
  if (f == nullptr) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = ancho;
  cinfo.image_height = alto;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> fila(3 * ancho, 128);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW filas[] = {fila.data()};
    jpeg_write_scanlines(&cinfo, filas, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0;
}

// The grey level (0-255) of pixel (i, j) of an 8-bit PNG, from the top left;
// -1 when the file cannot be read.
int gris_png(const string& ruta, int i, int j) {
  png_image imagen{};
  imagen.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&imagen, ruta.c_str())) return -1;
  imagen.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> pixeles(PNG_IMAGE_SIZE(imagen));
  if (!png_image_finish_read(&imagen, nullptr, pixeles.data(), 0, nullptr))
    return -1;
  if (i < 0 || j < 0 || i >= static_cast<int>(imagen.width) ||
      j >= static_cast<int>(imagen.height))
    return -1;
  return pixeles[j * imagen.width + i];
}

// ---- Reading the PDF back with poppler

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

double atributo(const string& linea, const string& nombre) {
  const auto p = linea.find(nombre + "=\"");
  if (p == string::npos) return -1;
  return std::stod(linea.substr(p + nombre.size() + 2));
}

string desescapar(string t) {
  const std::pair<const char*, const char*> entidades[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [de, a] : entidades)
    for (auto p = t.find(de); p != string::npos; p = t.find(de, p + 1))
      t.replace(p, string(de).size(), a);
  return t;
}

// Pages and words of the file, from `pdftotext -bbox`.
Lectura leer_pdf(const string& ruta) {
  Lectura l;
  Hijo h = ejecutar({"pdftotext", "-bbox", "-enc", "UTF-8", ruta, "-"});
  EXPECT_EQ(h.estado, 0) << h.errores;
  std::istringstream in(h.salida);
  for (string linea; std::getline(in, linea);) {
    if (linea.find("<page ") != string::npos) {
      l.paginas.push_back(
          {atributo(linea, "width"), atributo(linea, "height")});
    } else if (linea.find("<word ") != string::npos) {
      const auto a = linea.find('>') + 1;
      const auto b = linea.find("</word>");
      l.palabras.push_back({static_cast<int>(l.paginas.size()),
                            desescapar(linea.substr(a, b - a)),
                            atributo(linea, "xMin"), atributo(linea, "yMin"),
                            atributo(linea, "xMax"), atributo(linea, "yMax")});
    }
  }
  return l;
}

// Helvetica's ascent and descent per point of size: poppler's word box runs
// from ascent above the baseline to descent below it.
constexpr double kAscenso = 0.718, kDescenso = 0.207;

// Font size of a Helvetica word.
double tamano_de(const Palabra& p) {
  return (p.y_max - p.y_min) / (kAscenso + kDescenso);
}

// Baseline of a Helvetica word in PDF coordinates (from the bottom).
double linea_base(const Palabra& p, double alto_pagina) {
  return alto_pagina - (p.y_min + kAscenso * tamano_de(p));
}

const Palabra* buscar(const Lectura& l, const string& texto) {
  for (const Palabra& p : l.palabras)
    if (p.texto == texto) return &p;
  return nullptr;
}

struct ImagenListada {
  int pagina;
  int ancho, alto;      // pixels
  double dibujo_ancho;  // points on the page
  double dibujo_alto;
  int objeto;  // number of the image object
};

// The images of the file, from `pdfimages -list`.
std::vector<ImagenListada> listar_imagenes(const string& ruta) {
  std::vector<ImagenListada> r;
  Hijo h = ejecutar({"pdfimages", "-list", ruta});
  EXPECT_EQ(h.estado, 0) << h.errores;
  std::istringstream in(h.salida);
  string linea;
  std::getline(in, linea);  // header
  std::getline(in, linea);  // rule
  while (std::getline(in, linea)) {
    std::istringstream campos(linea);
    int pagina, num, ancho, alto, comp, bpc, objeto, id;
    string tipo, color, enc, interp;
    double ppi_x, ppi_y;
    campos >> pagina >> num >> tipo >> ancho >> alto >> color >> comp >> bpc >>
        enc >> interp >> objeto >> id >> ppi_x >> ppi_y;
    if (tipo != "image") continue;  // soft masks
    r.push_back({pagina, ancho, alto, ancho * 72.0 / ppi_x, alto * 72.0 / ppi_y,
                 objeto});
  }
  return r;
}

// Every stream of the file, inflated where it is compressed, one after the
// other: the page contents can then be read as text.
string streams_descomprimidos(const string& ruta) {
  const string pdf = leer_archivo(ruta);
  string todo;
  for (auto p = pdf.find("stream\r\n"); p != string::npos;
       p = pdf.find("stream\r\n", p + 1)) {
    if (p >= 3 && pdf.compare(p - 3, 3, "end") == 0) continue;
    const auto inicio = p + 8;
    const auto fin = pdf.find("endstream", inicio);
    const auto dicc = pdf.rfind("<<", p);
    if (fin == string::npos || dicc == string::npos) break;
    const string datos = pdf.substr(inicio, fin - inicio);
    if (pdf.substr(dicc, p - dicc).find("/FlateDecode") == string::npos) {
      todo += datos;
      continue;
    }
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(datos.data()));
    z.avail_in = static_cast<uInt>(datos.size());
    char buf[65536];
    int r;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      r = inflate(&z, Z_NO_FLUSH);
      todo.append(buf, sizeof buf - z.avail_out);
    } while (r == Z_OK);
    EXPECT_EQ(r, Z_STREAM_END);
    inflateEnd(&z);
  }
  return todo;
}

// ---- Images drawn by the class and by libharu itself

// A Letter page with a grey bar and the image drawn over it at (20, 700),
// 60 x 40 points, written by the class.
string imagen_con_la_clase(const string& imagen, int tipo,
                           const string& salida) {
  CL007_IMPRESION pdf;
  pdf.abrir_documento(0, 0, 1, "Helvetica", 10, salida);
  pdf.agregar_pagina();
  pdf.imprimir_linea(1, 10, 720, 200, 720, 0, 30, 0);
  pdf.imprimir_imagen(imagen, tipo, 60, 40, 20, 700);
  pdf.cerrar_documento();
  EXPECT_EQ(pdf.mensaje, "");
  return salida;
}

// The same page as libharu's own calls make it, loading the file itself.
string imagen_con_libharu(const string& imagen, int tipo,
                          const string& salida) {
  HPDF_Doc d = HPDF_New(nullptr, nullptr);
  HPDF_Page p = HPDF_AddPage(d);
  HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
  HPDF_Page_SetRGBStroke(p, 0.9f, 0.9f, 0.9f);
  HPDF_Page_SetLineWidth(p, 30);
  HPDF_Page_MoveTo(p, 10, 720);
  HPDF_Page_LineTo(p, 200, 720);
  HPDF_Page_Stroke(p);
  HPDF_Image im = tipo == 1 ? HPDF_LoadPngImageFromFile(d, imagen.c_str())
                            : HPDF_LoadJpegImageFromFile(d, imagen.c_str());
  HPDF_Page_DrawImage(p, im, 20, 700, 60, 40);
  EXPECT_EQ(HPDF_SaveToFile(d, salida.c_str()), HPDF_OK);
  HPDF_Free(d);
  return salida;
}

// The top left corner of the first page at 144 dpi, as PPM bytes (pdftoppm
// writes to standard output without an output name).
string renderizar(const string& pdf) {
  Hijo h = ejecutar({"pdftoppm", "-r", "144", "-f", "1", "-l", "1", "-x", "0",
                     "-y", "0", "-W", "420", "-H", "240", pdf});
  EXPECT_EQ(h.estado, 0) << h.errores;
  EXPECT_FALSE(h.salida.empty());
  return h.salida;
}

// Whether two renderings are the same, byte for byte; when not, how many
// bytes differ (the images themselves are too long to print).
::testing::AssertionResult mismos_pixeles(const string& a, const string& b) {
  if (a.empty() || a.size() != b.size())
    return ::testing::AssertionFailure()
           << "sizes " << a.size() << " and " << b.size();
  std::size_t distintos = 0;
  for (std::size_t i = 0; i < a.size(); ++i) distintos += a[i] != b[i];
  if (distintos == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << distintos << " bytes differ";
}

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

// ---- Pages

TEST_F(Impresion, TamanoDePagina) {
  struct {
    float ancho, alto;
    int orientacion;
    double esperado_ancho, esperado_alto;
  } casos[] = {
      {0, 0, 1, 612, 792},     {0, 0, 2, 792, 612},     {0, 0, 0, 792, 612},
      {500, 700, 1, 500, 700}, {500, 700, 2, 500, 700}, {0, 700, 1, 612, 792},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.ancho) + " x " + std::to_string(c.alto) +
                 " orientacion " + std::to_string(c.orientacion));
    const string archivo = ruta("tamano.pdf");
    CL007_IMPRESION pdf;
    ASSERT_EQ(pdf.abrir_documento(c.ancho, c.alto, c.orientacion, "Helvetica",
                                  10, archivo),
              0);
    pdf.agregar_pagina();
    EXPECT_EQ(pdf.ancho, c.esperado_ancho);
    EXPECT_EQ(pdf.alto, c.esperado_alto);
    EXPECT_EQ(pdf.x, 20);
    EXPECT_EQ(pdf.y, c.esperado_alto - 20);
    pdf.imprimir_texto("uno", 1, 20, 100, "", 0);
    pdf.cerrar_documento();
    EXPECT_EQ(pdf.mensaje, "");
    const Lectura l = leer_pdf(archivo);
    ASSERT_EQ(l.paginas.size(), 1u);
    EXPECT_EQ(l.paginas[0].ancho, c.esperado_ancho);
    EXPECT_EQ(l.paginas[0].alto, c.esperado_alto);
  }
}

TEST_F(Impresion, VariasPaginasConservanElTamanoDelDocumento) {
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf, 2);
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) pdf.agregar_pagina();
    pdf.imprimir_texto("pagina" + std::to_string(i), 2, 20, 1, "", 0);
  }
  EXPECT_EQ(pdf.paginas, 3);
  pdf.cerrar_documento();

  Hijo info = ejecutar({"pdfinfo", archivo});
  EXPECT_NE(info.salida.find("Pages:           3"), string::npos)
      << info.salida;
  const Lectura l = leer_pdf(archivo);
  ASSERT_EQ(l.paginas.size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l.paginas[i - 1].ancho, 792);
    EXPECT_EQ(l.paginas[i - 1].alto, 612);
    const Palabra* p = buscar(l, "pagina" + std::to_string(i));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pagina, i);
    EXPECT_NEAR(linea_base(*p, 612), 612 - 30, 0.05);
  }
}

// ---- Text lines

// Lines are tamano + 1 points apart below a top margin of 20; an enlarged font
// in mode 2 pushes its own line and every later line of the page down by the
// difference in size, and a new page starts without the push.
TEST_F(Impresion, LineasNumeradasYEmpujeDeFuentesMayores) {
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  EXPECT_EQ(pdf.imprimir_texto("uno", 2, 20, 1, "", 0), 1);
  EXPECT_EQ(pdf.y, 762);
  pdf.imprimir_texto("dos", 2, 20, 2, "", 0);
  pdf.imprimir_texto("tres", 2, 20, 3, "", 0);
  pdf.imprimir_texto("grande", 2, 100, 2, "", 14);
  EXPECT_EQ(pdf.y, 747);
  EXPECT_EQ(pdf.desplazamiento, 4);
  EXPECT_EQ(pdf.tamano, 10);  // the base size is back
  pdf.imprimir_texto("despues", 2, 100, 3, "", 0);
  // The line's position comes from the size in force before the change.
  pdf.imprimir_texto("chica", 2, 100, 4, "", 8);   // smaller: not pushed
  pdf.imprimir_texto("modo3", 3, 300, 4, "", 14);  // only mode 2 pushes
  pdf.imprimir_texto("media", 2, 20, 5.5, "", 0);
  pdf.agregar_pagina();
  EXPECT_EQ(pdf.desplazamiento, 0);
  pdf.imprimir_texto("nueva", 2, 20, 1, "", 0);
  pdf.cerrar_documento();

  const Lectura l = leer_pdf(archivo);
  const struct {
    const char* texto;
    double base, tamano;
  } esperados[] = {
      {"uno", 762, 10},    {"dos", 751, 10},     {"tres", 740, 10},
      {"grande", 747, 14}, {"despues", 736, 10}, {"chica", 725, 8},
      {"modo3", 725, 14},  {"media", 708.5, 10}, {"nueva", 762, 10},
  };
  for (const auto& e : esperados) {
    SCOPED_TRACE(e.texto);
    const Palabra* p = buscar(l, e.texto);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(linea_base(*p, 792), e.base, 0.05);
    EXPECT_NEAR(tamano_de(*p), e.tamano, 0.05);
  }
  EXPECT_EQ(buscar(l, "nueva")->pagina, 2);
}

TEST_F(Impresion, MargenInferior) {
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  EXPECT_EQ(pdf.imprimir_texto("diecinueve", 1, 20, 19, "", 0), 0);
  EXPECT_EQ(pdf.imprimir_texto("veinte", 1, 20, 20, "", 0), 1);
  // Line 68 is at 792 - 20 - 680 - 67 = 25, line 69 at 14.
  EXPECT_EQ(pdf.imprimir_texto("linea68", 2, 100, 68, "", 0), 1);
  EXPECT_EQ(pdf.imprimir_texto("linea69", 2, 100, 69, "", 0), 0);
  EXPECT_EQ(pdf.imprimir_texto("empujada", 2, 200, 68, "", 16), 0);  // 25 - 6
  pdf.cerrar_documento();

  const Lectura l = leer_pdf(archivo);
  EXPECT_EQ(buscar(l, "diecinueve"), nullptr);
  EXPECT_EQ(buscar(l, "linea69"), nullptr);
  EXPECT_EQ(buscar(l, "empujada"), nullptr);
  ASSERT_NE(buscar(l, "veinte"), nullptr);
  EXPECT_NEAR(linea_base(*buscar(l, "veinte"), 792), 20, 0.05);
  ASSERT_NE(buscar(l, "linea68"), nullptr);
  EXPECT_NEAR(linea_base(*buscar(l, "linea68"), 792), 25, 0.05);
}

// A font named for one text applies to that text only, whether or not it was
// printed; the width of "MMMM" tells Courier (24 at size 10) from Helvetica
// (33.32).
TEST_F(Impresion, VuelveALaFuenteBase) {
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  pdf.imprimir_texto("MMMM", 1, 20, 700, "Courier", 0);
  pdf.imprimir_texto("MMMMM", 1, 20, 600, "", 0);
  pdf.imprimir_texto("fuera", 1, 20, 5, "Times-Bold", 30);
  EXPECT_EQ(pdf.tamano, 10);
  pdf.imprimir_texto("MMMMMM", 1, 20, 500, "", 0);
  pdf.cerrar_documento();

  const Lectura l = leer_pdf(archivo);
  const struct {
    const char* texto;
    double ancho;
  } esperados[] = {{"MMMM", 24}, {"MMMMM", 5 * 8.33}, {"MMMMMM", 6 * 8.33}};
  for (const auto& e : esperados) {
    SCOPED_TRACE(e.texto);
    const Palabra* p = buscar(l, e.texto);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->x_max - p->x_min, e.ancho, 0.05);
  }
}

// ---- Measured and aligned text

// Widths come from the fonts' metrics (thousandths of the size): Courier's
// glyphs are all 600, Helvetica's M 833, A 667, n and o 556.
TEST_F(Impresion, AnchoDeTexto) {
  CL007_IMPRESION pdf;
  EXPECT_EQ(pdf.ancho_texto("MMMM", "", 0), 0);  // no document
  abrir_carta(pdf);
  const struct {
    string texto, fuente;
    float tamano;
    double ancho;
  } casos[] = {
      {"MMMM", "Courier", 10, 24},
      {"MMMM", "", 0, 33.32},  // the base font and size
      {"MMMM", "Helvetica", 0, 33.32},
      {"A\xC3\xB1o", "", 12, (667 + 556 + 556) * 0.012},  // UTF-8
      {"A\xF1o", "", 12, (667 + 556 + 556) * 0.012},      // Latin
      {"", "Times-Bold", 10, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto + " " + c.fuente);
    EXPECT_NEAR(pdf.ancho_texto(c.texto, c.fuente, c.tamano), c.ancho, 1e-4);
  }
  EXPECT_EQ(pdf.fallos, 0);
  EXPECT_NEAR(pdf.ancho_texto("MMMM", "Inexistente", 0), 33.32, 1e-4);
  EXPECT_EQ(pdf.mensaje, "No es posible cargar fuente pdf: Inexistente");
  EXPECT_EQ(
      pdf.ancho_texto("MMMM", "", std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(pdf.mensaje, "No es posible medir texto pdf.");
  EXPECT_EQ(pdf.fallos, 2);
  EXPECT_EQ(pdf.tamano, 10);  // measuring changes nothing
  pdf.cerrar_documento();
}

// Amounts right-aligned on a column and titles centred on a point, in
// proportional fonts: poppler finds each word's right edge (or middle) at the
// given x.
TEST_F(Impresion, TextoAlineadoALaDerechaYCentrado) {
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  const struct {
    const char* texto;
    const char* fuente;
    float tamano;
  } importes[] = {{"7,500.00", "", 0},
                  {"937.50", "", 8},
                  {"1,102.40", "Helvetica-Bold", 0},
                  {"11.11", "Times-Roman", 14},
                  {"$1,250,000.00", "Times-BoldItalic", 9},
                  {"Ma\xC3\xB1"
                   "ana",
                   "Courier", 10}};
  float linea = 1;
  for (const auto& i : importes) {
    EXPECT_EQ(pdf.imprimir_derecha(i.texto, 2, 480, linea, i.fuente, i.tamano),
              1);
    EXPECT_NEAR(pdf.x, 480 - pdf.ancho_texto(i.texto, i.fuente, i.tamano),
                1e-3);
    pdf.imprimir_centrado(string("c") + i.texto, 1, 200, 700 - 20 * linea,
                          i.fuente, i.tamano);
    ++linea;
  }
  EXPECT_EQ(pdf.imprimir_derecha("fuera", 1, 480, 5, "", 0), 0);
  pdf.cerrar_documento();
  ASSERT_EQ(pdf.mensaje, "");

  const Lectura l = leer_pdf(archivo);
  for (const auto& i : importes) {
    SCOPED_TRACE(i.texto);
    const Palabra* derecha = buscar(l, i.texto);
    ASSERT_NE(derecha, nullptr);
    EXPECT_NEAR(derecha->x_max, 480, 0.5);
    const Palabra* centrada = buscar(l, string("c") + i.texto);
    ASSERT_NE(centrada, nullptr);
    EXPECT_NEAR((centrada->x_min + centrada->x_max) / 2, 200, 0.5);
  }
}

// ---- Encodings

// UTF-8 and ISO-8859-1 texts print the same Spanish letters, in every family.
TEST_F(Impresion, TextoAcentuadoEnUtf8YLatin1) {
  const string utf8 = "N\xC3\xB3mina A\xC3\xB1o Se\xC3\xB1or \xC3\x81ngel";
  const string latin1 = "N\xF3mina A\xF1o Se\xF1or \xC1ngel";
  const string resto_utf8 =
      "\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\x89"
      "\xC3\x8D\xC3\x93\xC3\x9A\xC3\x91\xC3\xBC";
  const string resto_latin1 = "\xE1\xE9\xED\xF3\xFA\xC9\xCD\xD3\xDA\xD1\xFC";
  // Euro sign and curly quotes: Windows-1252 0x80, 0x93 and 0x94.
  const string simbolos =
      "\xE2\x82\xAC"
      "5 \xE2\x80\x9C"
      "a\xE2\x80\x9D";
  const char* fuentes[] = {"Helvetica", "Times-Roman", "Courier-BoldOblique"};
  for (const char* fuente : fuentes) {
    SCOPED_TRACE(fuente);
    const string archivo = ruta("acentos.pdf");
    CL007_IMPRESION pdf;
    ASSERT_EQ(pdf.abrir_documento(0, 0, 1, fuente, 10, archivo), 0);
    pdf.agregar_pagina();
    pdf.imprimir_texto(utf8, 2, 20, 1, "", 0);
    pdf.imprimir_texto(latin1, 2, 20, 3, "", 0);
    pdf.imprimir_texto(resto_utf8, 2, 20, 5, "", 0);
    pdf.imprimir_texto(resto_latin1, 2, 20, 7, "", 0);
    pdf.imprimir_texto(simbolos, 2, 20, 9, "", 0);
    pdf.cerrar_documento();
    Hijo h = ejecutar({"pdftotext", "-layout", "-enc", "UTF-8", archivo, "-"});
    std::vector<string> lineas;
    std::istringstream in(h.salida);
    for (string linea; std::getline(in, linea);) {
      const auto inicio = linea.find_first_not_of(" \f");
      if (inicio != string::npos) lineas.push_back(linea.substr(inicio));
    }
    ASSERT_EQ(lineas.size(), 5u) << h.salida;
    EXPECT_EQ(lineas[0], utf8);
    EXPECT_EQ(lineas[1], utf8);
    EXPECT_EQ(lineas[2], resto_utf8);
    EXPECT_EQ(lineas[3], resto_utf8);
    EXPECT_EQ(lineas[4], simbolos);
  }
}

// ---- An embedded TrueType font

const string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct FuenteListada {
  string nombre, tipo, codificacion;
  bool incrustada, subconjunto;
};

// The fonts of the file, from `pdffonts`.
std::vector<FuenteListada> listar_fuentes(const string& ruta) {
  std::vector<FuenteListada> r;
  Hijo h = ejecutar({"pdffonts", ruta});
  EXPECT_EQ(h.estado, 0) << h.errores;
  std::istringstream in(h.salida);
  string linea;
  std::getline(in, linea);  // header
  std::getline(in, linea);  // rule
  while (std::getline(in, linea)) {
    // Fixed columns: name 37, type 18, encoding 17, then emb sub uni.
    auto campo = [&](std::size_t desde, std::size_t largo) {
      string c = linea.substr(desde, largo);
      return c.substr(0, c.find_last_not_of(' ') + 1);
    };
    r.push_back({campo(0, 36), campo(37, 17), campo(55, 16),
                 linea.compare(72, 3, "yes") == 0,
                 linea.compare(76, 3, "yes") == 0});
  }
  return r;
}

// A TrueType font named by its file is embedded (the glyphs used only) and
// prints characters that Windows-1252 lacks; a Latin text prints as its
// UTF-8 form; measuring and right alignment work as in the standard fonts.
TEST_F(Impresion, FuenteTrueTypeIncrustada) {
  const string lodz =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA";                                             // Łódź
  const string griego = "\xCE\xA9 " + lodz + " \xE2\x82\xAC";  // Ω Łódź €
  CL007_IMPRESION pdf;
  const string archivo = ruta("ttf.pdf");
  ASSERT_EQ(pdf.abrir_documento(0, 0, 1, kDejaVu, 10, archivo), 0);
  pdf.agregar_pagina();
  EXPECT_EQ(pdf.imprimir_texto(griego, 2, 20, 1, "", 0), 1);
  EXPECT_EQ(pdf.imprimir_texto("A\xF1o", 2, 20, 3, "", 12), 1);  // Latin
  EXPECT_EQ(pdf.imprimir_texto("Helvetica", 2, 20, 5, "Helvetica", 0), 1);
  EXPECT_EQ(pdf.imprimir_derecha("1,234.50", 2, 480, 7, "", 0), 1);
  EXPECT_EQ(pdf.imprimir_derecha(lodz, 2, 480, 8, "", 14), 1);
  const float ancho = pdf.ancho_texto("1,234.50", "", 0);
  EXPECT_GT(ancho, 30);
  EXPECT_NEAR(pdf.ancho_texto("1,234.50", kDejaVu, 20), 2 * ancho, 1e-3);
  pdf.cerrar_documento();
  ASSERT_EQ(pdf.mensaje, "");

  const Lectura l = leer_pdf(archivo);
  for (const string& palabra :
       {string("\xCE\xA9"), lodz, string("\xE2\x82\xAC"), string("A\xC3\xB1o"),
        string("Helvetica")})
    EXPECT_NE(buscar(l, palabra), nullptr) << palabra;
  ASSERT_NE(buscar(l, "1,234.50"), nullptr);
  EXPECT_NEAR(buscar(l, "1,234.50")->x_max, 480, 0.5);
  EXPECT_NEAR(buscar(l, "1,234.50")->x_max - buscar(l, "1,234.50")->x_min,
              ancho, 0.5);
  const Palabra* a_la_derecha = nullptr;
  for (const Palabra& p : l.palabras)
    if (p.texto == lodz && p.x_min > 300) a_la_derecha = &p;
  ASSERT_NE(a_la_derecha, nullptr);
  EXPECT_NEAR(a_la_derecha->x_max, 480, 0.5);

  const auto fuentes = listar_fuentes(archivo);
  ASSERT_EQ(fuentes.size(), 2u);
  const FuenteListada* dejavu = nullptr;
  for (const auto& f : fuentes) {
    if (f.nombre.find("DejaVuSans") != string::npos) dejavu = &f;
    if (f.nombre == "Helvetica") {
      EXPECT_FALSE(f.incrustada);
      EXPECT_EQ(f.codificacion, "WinAnsi");
    }
  }
  ASSERT_NE(dejavu, nullptr);
  EXPECT_TRUE(dejavu->incrustada);
  EXPECT_TRUE(dejavu->subconjunto);
  EXPECT_EQ(dejavu->codificacion, "Identity-H");
  // Only the glyphs used: the font file alone is 740 KB.
  EXPECT_LT(leer_archivo(archivo).size(), 120'000u);
}

TEST_F(Impresion, FuenteTrueTypeQueNoCarga) {
  const string falsa = ruta("falsa.ttf");
  ASSERT_TRUE(escribir_archivo(falsa, "esto no es una fuente\n"));
  for (const string& nombre : {ruta("falta.ttf"), falsa}) {
    SCOPED_TRACE(nombre);
    CL007_IMPRESION pdf;
    const string archivo = abrir_carta(pdf);
    EXPECT_EQ(pdf.imprimir_texto("MMMM", 1, 20, 700, nombre, 0), 1);
    EXPECT_EQ(pdf.mensaje, "No es posible cargar fuente pdf: " + nombre);
    pdf.cerrar_documento();
    EXPECT_TRUE(pdf.guardado);
    ASSERT_NE(buscar(leer_pdf(archivo), "MMMM"), nullptr);
    EXPECT_NEAR(buscar(leer_pdf(archivo), "MMMM")->x_max -
                    buscar(leer_pdf(archivo), "MMMM")->x_min,
                33.32, 0.05);
  }
}

TEST(AWinansi, Casos) {
  struct {
    const char* nombre;
    string entrada, esperado;
  } casos[] = {
      {"ascii", "Recibo de pago 2024 |~", "Recibo de pago 2024 |~"},
      {"vacio", "", ""},
      {"utf8",
       "A\xC3\xB1o \xC3\x91"
       "and\xC3\xBA",
       "A\xF1o \xD1"
       "and\xFA"},
      {"latin1 tal cual",
       "A\xF1o \xD1"
       "and\xFA",
       "A\xF1o \xD1"
       "and\xFA"},
      {"zona 0x80-0x9F", "\xE2\x82\xAC\xE2\x80\x94\xC5\xA0\xC5\xB8",
       "\x80\x97\x8A\x9F"},
      {"sin glifo", "\xE6\x97\xA5 \xF0\x9F\x98\x80 \xCE\xA9", "? ? ?"},
      {"control C1", "a\xC2\x85z", "a?z"},
      {"limites latin1", "\xC2\xA0\xC3\xBF", "\xA0\xFF"},
      {"sobrelarga",
       "\xC0\xAF"
       "a",
       "\xC0\xAF"
       "a"},
      {"sustituto", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"truncada", "x\xE2\x82", "x\xE2\x82"},
      {"mas alla de U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
      {"mezcla invalida", "\xC3\xB1\xF1", "\xC3\xB1\xF1"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(nomina::detail::a_winansi(c.entrada), c.esperado);
  }
}

// a_utf8 is the way back: Windows-1252 bytes become UTF-8, valid UTF-8 stays.
TEST(AUtf8, Casos) {
  struct {
    const char* nombre;
    string entrada, esperado;
  } casos[] = {
      {"ascii", "Recibo 2024 |~", "Recibo 2024 |~"},
      {"vacio", "", ""},
      {"utf8 tal cual", "A\xC3\xB1o \xE2\x82\xAC \xF0\x9F\x98\x80",
       "A\xC3\xB1o \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"latin1", "A\xF1o \xD1", "A\xC3\xB1o \xC3\x91"},
      {"zona 0x80-0x9F", "\x80\x97\x8A\x9F",
       "\xE2\x82\xAC\xE2\x80\x94\xC5\xA0\xC5\xB8"},
      {"sin caracter en 1252", "a\x81\x8D\x8F\x90\x9Dz", "a?????z"},
      {"limites", "\xA0\xFF", "\xC2\xA0\xC3\xBF"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(nomina::detail::a_utf8(c.entrada), c.esperado);
  }
  // Every byte with a character in Windows-1252 comes back.
  for (int b = 1; b < 256; ++b) {
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    const string uno(1, static_cast<char>(b));
    EXPECT_EQ(nomina::detail::a_winansi(nomina::detail::a_utf8(uno)), uno) << b;
  }
}

// ---- Document information

// Title, author and creator as readers show them, in UTF-8 or Latin, and the
// creation date from the library's clock.
TEST_F(Impresion, InformacionDelDocumento) {
  RelojFijo reloj([] { return momento(2024, 1, 31, 14, 25, 30); });
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  pdf.informacion_documento("Recibo de n\xC3\xB3mina \xE2\x80\x94 2024-01",
                            "Jos\xE9 Ib\xE1\xF1\x65z", "recibos_nomina");
  pdf.cerrar_documento();
  ASSERT_EQ(pdf.mensaje, "");
  Hijo h = ejecutar({"pdfinfo", "-rawdates", archivo});
  EXPECT_NE(h.salida.find("Title:           Recibo de n\xC3\xB3mina "
                          "\xE2\x80\x94 2024-01\n"),
            string::npos)
      << h.salida;
  EXPECT_NE(h.salida.find("Author:          Jos\xC3\xA9 Ib\xC3\xA1\xC3\xB1"
                          "ez\n"),
            string::npos);
  EXPECT_NE(h.salida.find("Creator:         recibos_nomina\n"), string::npos);
  EXPECT_NE(h.salida.find("CreationDate:    D:20240131142530\n"), string::npos);

  // Empty texts leave their entries out; without the call there is no date.
  CL007_IMPRESION otro;
  const string sin_titulo = ruta("sin_titulo.pdf");
  otro.abrir_documento(0, 0, 1, "Helvetica", 10, sin_titulo);
  otro.informacion_documento("", "", "recibos");
  otro.agregar_pagina();
  otro.cerrar_documento();
  h = ejecutar({"pdfinfo", "-rawdates", sin_titulo});
  EXPECT_EQ(h.salida.find("Title:"), string::npos);
  EXPECT_EQ(h.salida.find("Author:"), string::npos);
  EXPECT_NE(h.salida.find("Creator:         recibos\n"), string::npos);
  otro.abrir_documento(0, 0, 1, "Helvetica", 10, sin_titulo);
  otro.agregar_pagina();
  otro.cerrar_documento();
  h = ejecutar({"pdfinfo", "-rawdates", sin_titulo});
  EXPECT_EQ(h.salida.find("CreationDate:"), string::npos) << h.salida;

  // A clock that gives no real moment leaves the date out and says so.
  RelojFijo roto([] { return momento(2024, 2, 30, 25, 0, 0); });
  otro.abrir_documento(0, 0, 1, "Helvetica", 10, sin_titulo);
  otro.informacion_documento("Recibo", "", "");
  EXPECT_EQ(otro.mensaje,
            "No es posible asignar informacion del documento pdf.");
  otro.agregar_pagina();
  otro.cerrar_documento();
  EXPECT_TRUE(otro.guardado);
  h = ejecutar({"pdfinfo", "-rawdates", sin_titulo});
  EXPECT_EQ(h.salida.find("CreationDate:"), string::npos) << h.salida;
  EXPECT_NE(h.salida.find("Title:           Recibo\n"), string::npos);
}

// ---- Lines and images

TEST_F(Impresion, LineasFinasYBarras) {
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  pdf.imprimir_linea(2, 20, 0, 592, 0, 1, 0, -2);
  pdf.imprimir_linea(1, 20, 100, 300, 200, 9, 12, 5);
  pdf.cerrar_documento();
  const string contenido = streams_descomprimidos(archivo);
  EXPECT_NE(contenido.find("0 0 0 RG\n0 w\n20 760 m\n592 760 l\nS\n"),
            string::npos);
  EXPECT_NE(contenido.find("0.9 0.9 0.9 RG\n12 w\n20 100 m\n300 200 l\nS\n"),
            string::npos);
}

TEST_F(Impresion, ImagenesReducidasALaCaja) {
  const string png = ruta("logo.png"), jpeg = ruta("foto.jpg");
  ASSERT_TRUE(escribir_png(png, 100, 50));
  ASSERT_TRUE(escribir_jpeg(jpeg, 40, 30));
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  pdf.imprimir_imagen(png, 1, 200, 20, 20, 700);  // 100 x 20
  pdf.imprimir_imagen(jpeg, 2, 20, 60, 20, 600);  // 20 x 30
  pdf.imprimir_imagen(png, 1, 100, 50, 20, 500);  // as it is
  pdf.cerrar_documento();
  EXPECT_EQ(pdf.mensaje, "");

  const auto imagenes = listar_imagenes(archivo);
  const struct {
    int ancho, alto;
    double dibujo_ancho, dibujo_alto;
  } esperadas[] = {{100, 50, 100, 20}, {40, 30, 20, 30}, {100, 50, 100, 50}};
  ASSERT_EQ(imagenes.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(imagenes[i].ancho, esperadas[i].ancho);
    EXPECT_EQ(imagenes[i].alto, esperadas[i].alto);
    // pdfimages rounds the resolution to whole pixels per inch.
    EXPECT_NEAR(imagenes[i].dibujo_ancho, esperadas[i].dibujo_ancho, 0.5);
    EXPECT_NEAR(imagenes[i].dibujo_alto, esperadas[i].dibujo_alto, 0.5);
  }
}

// A logo printed on every page is stored once, and the document stays small:
// pages and images are compressed.
TEST_F(Impresion, ImagenRepetidaSeGuardaUnaVez) {
  const string logo = ruta("logo.png"), foto = ruta("foto.jpg");
  ASSERT_TRUE(escribir_png(logo, 200, 100, {PNG_COLOR_TYPE_RGBA, 8}));
  ASSERT_TRUE(escribir_jpeg(foto, 40, 30));
  const int kPaginas = 10000;
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  for (int i = 1; i <= kPaginas; ++i) {
    if (i > 1) pdf.agregar_pagina();
    pdf.imprimir_imagen(logo, 1, 100, 50, 20, 722);
    if (i % 1000 == 1) pdf.imprimir_imagen(foto, 2, 40, 30, 500, 722);
    pdf.imprimir_texto("Recibo " + std::to_string(i), 2, 20, 5, "", 0);
  }
  pdf.cerrar_documento();
  ASSERT_EQ(pdf.mensaje, "");

  const auto imagenes = listar_imagenes(archivo);
  ASSERT_EQ(imagenes.size(), static_cast<std::size_t>(kPaginas + 10));
  std::set<int> objetos;
  for (const ImagenListada& im : imagenes) objetos.insert(im.objeto);
  EXPECT_EQ(objetos.size(), 2u);  // the logo and the photo
  EXPECT_EQ(imagenes.back().pagina, kPaginas);
  // Under 0.5 KB a page; stored on every page, the logo alone took 80 KB
  // (800 MB in all).
  EXPECT_LT(leer_archivo(archivo).size(), 5'000'000u);
}

// Compression leaves little of a large plain image: 2000 x 2000 RGB pixels
// are 12 MB.
TEST_F(Impresion, ImagenGrandeComprimida) {
  const string grande = ruta("grande.png");
  ASSERT_TRUE(escribir_png(grande, 2000, 2000, {PNG_COLOR_TYPE_GRAY, 8}));
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  pdf.imprimir_imagen(grande, 1, 500, 500, 20, 200);
  pdf.cerrar_documento();
  ASSERT_EQ(pdf.mensaje, "");
  ASSERT_EQ(listar_imagenes(archivo).size(), 1u);
  EXPECT_LT(leer_archivo(archivo).size(), 400'000u);
}

// The same path names another image once the file is rewritten or replaced:
// it is loaded again, and the pages printed before keep the old one.
TEST_F(Impresion, ImagenCambiadaSeCargaDeNuevo) {
  const string logo = ruta("logo.png"), otro = ruta("otro.png");
  ASSERT_TRUE(escribir_png(logo, 30, 20));
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  pdf.imprimir_imagen(logo, 1, 100, 100, 20, 600);
  pdf.imprimir_imagen(logo, 1, 100, 100, 20, 500);
  ASSERT_TRUE(escribir_png(logo, 40, 20));  // rewritten in place
  pdf.imprimir_imagen(logo, 1, 100, 100, 20, 400);
  ASSERT_TRUE(escribir_png(otro, 50, 20));
  ASSERT_EQ(std::rename(otro.c_str(), logo.c_str()), 0);  // replaced
  pdf.imprimir_imagen(logo, 1, 100, 100, 20, 300);
  pdf.imprimir_imagen(logo, 2, 100, 100, 20, 200);  // not a JPEG
  EXPECT_EQ(pdf.mensaje, "No es posible cargar imagen pdf: " + logo);
  pdf.cerrar_documento();

  const auto imagenes = listar_imagenes(archivo);
  ASSERT_EQ(imagenes.size(), 4u);
  const int anchos[] = {30, 30, 40, 50};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(imagenes[i].ancho, anchos[i]) << i;
  EXPECT_EQ(imagenes[0].objeto, imagenes[1].objeto);
  EXPECT_NE(imagenes[1].objeto, imagenes[2].objeto);
  EXPECT_NE(imagenes[2].objeto, imagenes[3].objeto);
}

// ---- Damaged images, built chunk by chunk with valid checksums

// A PNG chunk: length, type, data and the CRC of type and data.
string trozo_png(const string& tipo, const string& datos) {
  auto u32 = [](std::uint32_t v) {
    return string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                  static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const string cuerpo = tipo + datos;
  return u32(static_cast<std::uint32_t>(datos.size())) + cuerpo +
         u32(static_cast<std::uint32_t>(
             crc32(0, reinterpret_cast<const Bytef*>(cuerpo.data()),
                   static_cast<uInt>(cuerpo.size()))));
}

string ihdr(std::uint32_t ancho, std::uint32_t alto, int profundidad,
            int color) {
  string d;
  for (std::uint32_t v : {ancho, alto})
    for (int desp = 24; desp >= 0; desp -= 8)
      d.push_back(static_cast<char>(v >> desp));
  d += {static_cast<char>(profundidad), static_cast<char>(color), 0, 0, 0};
  return trozo_png("IHDR", d);
}

string comprimir(const string& crudo) {
  uLongf largo = compressBound(static_cast<uLong>(crudo.size()));
  string z(largo, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &largo,
           reinterpret_cast<const Bytef*>(crudo.data()),
           static_cast<uLong>(crudo.size()));
  z.resize(largo);
  return z;
}

// The filtered rows of a grey 8-bit image: a filter byte, then the pixels.
string filas_grises(int ancho, int alto, char filtro = 0) {
  string crudo;
  for (int j = 0; j < alto; ++j) {
    crudo.push_back(filtro);
    for (int i = 0; i < ancho; ++i)
      crudo.push_back(static_cast<char>((i * 7 + j * 3) & 0xFF));
  }
  return crudo;
}

const string kFirmaPng = "\x89PNG\r\n\x1a\n";
const string kFinPng = trozo_png("IEND", "");

// The whole content of a grey 8-bit PNG of 64 x 64 whose parts are given.
string png_gris(const string& cabecera, const string& idat) {
  return kFirmaPng + cabecera + (idat.empty() ? "" : trozo_png("IDAT", idat)) +
         kFinPng;
}

// Runs `cuerpo` in a child process: an image that aborts the process shows
// as a status of 134 instead of taking the test binary down.
Hijo sin_abortar(const std::function<void(std::string&)>& cuerpo) {
  return en_hijo([&] {
    std::string mensaje;
    cuerpo(mensaje);
    std::fputs(mensaje.c_str(), stdout);
    return 0;
  });
}

// A file that cannot be loaded draws nothing, says so, and the rest of the
// document is still written and readable. Every PNG below is refused by
// decoding it, whatever its checksums say; libharu never sees its bytes. (A
// file cut after its last row, before IEND, decodes whole and is drawn.)
TEST_F(Impresion, ImagenQueNoCargaSeOmite) {
  const string png = ruta("logo.png"), jpeg = ruta("foto.jpg");
  ASSERT_TRUE(escribir_png(png, 64, 64));
  ASSERT_TRUE(escribir_jpeg(jpeg, 40, 30));
  const string bytes = leer_archivo(png);
  const string jpeg_bytes = leer_archivo(jpeg);
  const string filas = filas_grises(64, 64);
  string deflate_danado = comprimir(filas);
  for (std::size_t i = 8; i < 24; ++i) deflate_danado[i] = '\xFF';
  string alterado = bytes;
  alterado[bytes.size() / 2] ^= 0x5A;
  string jpeg_alto_cero = jpeg_bytes;
  const auto sof = jpeg_alto_cero.find("\xFF\xC0");
  ASSERT_NE(sof, string::npos);
  jpeg_alto_cero[sof + 5] = jpeg_alto_cero[sof + 6] = 0;

  const struct {
    const char* nombre;
    string contenido;  // written to the file, unless falta
    int tipo;
    bool falta;
  } casos[] = {
      {"falta", "", 1, true},
      {"texto como PNG", "esto no es una imagen\n", 1, false},
      {"texto como JPEG", "esto no es una imagen\n", 2, false},
      {"PNG como JPEG", bytes, 2, false},
      {"JPEG como PNG", jpeg_bytes, 1, false},
      {"PNG cortado", bytes.substr(0, bytes.size() / 2), 1, false},
      {"PNG con un byte alterado", alterado, 1, false},
      {"deflate danado, CRC correctos",
       png_gris(ihdr(64, 64, 8, 0), deflate_danado), 1, false},
      {"la mitad de las filas",
       png_gris(ihdr(64, 64, 8, 0),
                comprimir(filas.substr(0, filas.size() / 2))),
       1, false},
      {"profundidad 7", png_gris(ihdr(64, 64, 7, 0), comprimir(filas)), 1,
       false},
      {"sin IDAT", png_gris(ihdr(64, 64, 8, 0), ""), 1, false},
      {"filtro 9",
       png_gris(ihdr(64, 64, 8, 0), comprimir(filas_grises(64, 64, 9))), 1,
       false},
      {"100000 x 100000 en pocos bytes",
       png_gris(ihdr(100000, 100000, 8, 0), comprimir(filas)), 1, false},
      {"JPEG de dos bytes", "\xFF\xD8", 2, false},
      {"JPEG sin barrido", jpeg_bytes.substr(0, jpeg_bytes.find("\xFF\xDA")), 2,
       false},
      {"JPEG de alto 0", jpeg_alto_cero, 2, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const string imagen = ruta("mala.img");
    std::remove(imagen.c_str());
    if (!c.falta) {
      ASSERT_TRUE(escribir_archivo(imagen, c.contenido));
    }
    const string archivo = ruta("mala.pdf");
    Hijo h = sin_abortar([&](std::string& mensaje) {
      CL007_IMPRESION pdf;
      pdf.abrir_documento(0, 0, 1, "Helvetica", 10, archivo);
      pdf.agregar_pagina();
      pdf.imprimir_imagen(imagen, c.tipo, 50, 50, 20, 700);
      pdf.imprimir_texto("sigue", 2, 20, 10, "", 0);
      pdf.imprimir_imagen(png, 1, 50, 50, 20, 600);
      pdf.cerrar_documento();
      mensaje = std::to_string(pdf.fallos) + " " + pdf.mensaje;
    });
    EXPECT_EQ(h.estado, 0) << h.errores;
    if (h.estado != 0) continue;
    EXPECT_EQ(h.salida, "1 No es posible cargar imagen pdf: " + imagen);
    EXPECT_EQ(ejecutar({"pdfinfo", archivo}).estado, 0);
    EXPECT_NE(buscar(leer_pdf(archivo), "sigue"), nullptr);
    EXPECT_EQ(listar_imagenes(archivo).size(), 1u);
  }
}

// The pages look as they did when libharu read the PNG files itself: each
// kind of file libharu handled, drawn over a grey bar, renders to the same
// pixels through the class as through libharu's own loader.
TEST_F(Impresion, ImagenesSeVenComoConElCargadorDeLibharu) {
  const struct {
    const char* nombre;
    FormaPng forma;
  } casos[] = {
      {"RGB 8", {PNG_COLOR_TYPE_RGB, 8}},
      {"gris 8", {PNG_COLOR_TYPE_GRAY, 8}},
      {"gris 4", {PNG_COLOR_TYPE_GRAY, 4}},
      {"gris 2", {PNG_COLOR_TYPE_GRAY, 2}},
      {"gris 1", {PNG_COLOR_TYPE_GRAY, 1}},
      {"paleta 8", {PNG_COLOR_TYPE_PALETTE, 8}},
      {"paleta 4", {PNG_COLOR_TYPE_PALETTE, 4}},
      {"paleta 8 con tRNS", {PNG_COLOR_TYPE_PALETTE, 8, false, true}},
      {"RGBA 8", {PNG_COLOR_TYPE_RGBA, 8}},
      {"gris y alfa 8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}},
      // libharu never applied a file's gamma; neither does the class.
      {"RGB 8 con gAMA 1.0", {PNG_COLOR_TYPE_RGB, 8, false, false, 1.0}},
      {"gris 8 con gAMA 1/1.8",
       {PNG_COLOR_TYPE_GRAY, 8, false, false, 1 / 1.8}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const string png = ruta("forma.png");
    ASSERT_TRUE(escribir_png(png, 60, 40, c.forma));
    EXPECT_TRUE(mismos_pixeles(
        renderizar(imagen_con_libharu(png, 1, ruta("libharu.pdf"))),
        renderizar(imagen_con_la_clase(png, 1, ruta("clase.pdf")))));
  }
  const string jpeg = ruta("foto.jpg");
  ASSERT_TRUE(escribir_jpeg(jpeg, 60, 40));
  EXPECT_TRUE(mismos_pixeles(
      renderizar(imagen_con_libharu(jpeg, 2, ruta("libharu.pdf"))),
      renderizar(imagen_con_la_clase(jpeg, 2, ruta("clase.pdf")))));
}

// Files libharu could not store right (16-bit samples, transparency at less
// than 8 bits, a transparent colour, interlacing) render as their plain
// 8-bit equivalents.
TEST_F(Impresion, ImagenesDe16BitsYTransparenciasComoSusEquivalentes) {
  const struct {
    const char* nombre;
    FormaPng forma, equivalente;
  } casos[] = {
      {"RGB 16", {PNG_COLOR_TYPE_RGB, 16}, {PNG_COLOR_TYPE_RGB, 8}},
      {"gris 16", {PNG_COLOR_TYPE_GRAY, 16}, {PNG_COLOR_TYPE_GRAY, 8}},
      {"RGBA 16", {PNG_COLOR_TYPE_RGBA, 16}, {PNG_COLOR_TYPE_RGBA, 8}},
      {"gris y alfa 16",
       {PNG_COLOR_TYPE_GRAY_ALPHA, 16},
       {PNG_COLOR_TYPE_GRAY_ALPHA, 8}},
      {"paleta 4 con tRNS",
       {PNG_COLOR_TYPE_PALETTE, 4, false, true},
       {PNG_COLOR_TYPE_PALETTE, 8, false, true}},
      {"RGB 8 entrelazado",
       {PNG_COLOR_TYPE_RGB, 8, true},
       {PNG_COLOR_TYPE_RGB, 8}},
      {"RGB 16 con tRNS",
       {PNG_COLOR_TYPE_RGB, 16, false, true},
       {PNG_COLOR_TYPE_RGB, 8, false, true}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const string png = ruta("forma.png"), ocho = ruta("ocho.png");
    ASSERT_TRUE(escribir_png(png, 60, 40, c.forma));
    ASSERT_TRUE(escribir_png(ocho, 60, 40, c.equivalente));
    EXPECT_TRUE(mismos_pixeles(
        renderizar(imagen_con_la_clase(png, 1, ruta("forma.pdf"))),
        renderizar(imagen_con_la_clase(ocho, 1, ruta("ocho.pdf")))));
  }
  // A transparent colour lets the bar through where the colour is.
  const string png = ruta("clave.png"), opaca = ruta("opaca.png");
  ASSERT_TRUE(escribir_png(png, 60, 40, {PNG_COLOR_TYPE_RGB, 8, false, true}));
  ASSERT_TRUE(escribir_png(opaca, 60, 40, {PNG_COLOR_TYPE_RGB, 8}));
  EXPECT_FALSE(mismos_pixeles(
      renderizar(imagen_con_la_clase(png, 1, ruta("clave.pdf"))),
      renderizar(imagen_con_la_clase(opaca, 1, ruta("opaca.pdf")))));
}

// ---- Failures

// A coordinate or size that is NaN or infinite, given or computed, is refused
// before libharu sees it: the call reports it and the page's content is
// exactly what it would be without the call.
TEST_F(Impresion, CoordenadasNoFinitasSeRechazan) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const string png = ruta("logo.png");
  ASSERT_TRUE(escribir_png(png, 20, 20));
  const string texto = "No es posible imprimir texto pdf.";
  const string linea = "No es posible imprimir linea pdf.";
  const string imagen = "No es posible dibujar imagen pdf: " + png;
  struct Caso {
    const char* nombre;
    std::function<int(CL007_IMPRESION&)> llamada;  // 0 for void calls
    string mensaje;
  };
  const Caso casos[] = {
      {"texto x",
       [&](CL007_IMPRESION& p) {
         return p.imprimir_texto("a", 1, nan, 100, "", 0);
       },
       texto},
      {"texto y",
       [&](CL007_IMPRESION& p) {
         return p.imprimir_texto("a", 1, 20, inf, "", 0);
       },
       texto},
      {"texto linea",
       [&](CL007_IMPRESION& p) {
         return p.imprimir_texto("a", 2, 20, nan, "", 0);
       },
       texto},
      {"texto linea enorme",
       [&](CL007_IMPRESION& p) {
         return p.imprimir_texto("a", 2, 20, -3e38f, "", 0);
       },
       texto},
      {"texto tamano",
       [&](CL007_IMPRESION& p) {
         return p.imprimir_texto("a", 2, 20, 3, "", nan);
       },
       texto},
      {"texto tamano infinito",
       [&](CL007_IMPRESION& p) {
         return p.imprimir_texto("a", 1, 20, 100, "Courier", inf);
       },
       texto},
      {"linea x1",
       [&](CL007_IMPRESION& p) {
         p.imprimir_linea(1, nan, 1, 2, 3, 0, 0, 0);
         return 0;
       },
       linea},
      {"linea y2",
       [&](CL007_IMPRESION& p) {
         p.imprimir_linea(1, 0, 1, 2, -inf, 0, 0, 0);
         return 0;
       },
       linea},
      {"linea grosor",
       [&](CL007_IMPRESION& p) {
         p.imprimir_linea(1, 0, 1, 2, 3, 0, nan, 0);
         return 0;
       },
       linea},
      {"linea numero",
       [&](CL007_IMPRESION& p) {
         p.imprimir_linea(2, 20, 0, 592, 0, nan, 0, 0);
         return 0;
       },
       linea},
      {"linea ajuste",
       [&](CL007_IMPRESION& p) {
         p.imprimir_linea(2, 20, 0, 592, 0, 1, 0, inf);
         return 0;
       },
       linea},
      {"linea numero enorme",
       [&](CL007_IMPRESION& p) {
         p.imprimir_linea(2, 20, 0, 592, 0, 3e38f, 0, 0);
         return 0;
       },
       linea},
      {"imagen caja",
       [&](CL007_IMPRESION& p) {
         p.imprimir_imagen(png, 1, nan, 20, 20, 20);
         return 0;
       },
       imagen},
      {"imagen posicion",
       [&](CL007_IMPRESION& p) {
         p.imprimir_imagen(png, 1, 20, 20, 20, inf);
         return 0;
       },
       imagen},
  };
  auto documento = [&](const string& archivo, const Caso* llamada) {
    CL007_IMPRESION pdf;
    pdf.abrir_documento(0, 0, 1, "Helvetica", 10, archivo);
    pdf.agregar_pagina();
    pdf.imprimir_texto("antes", 2, 20, 1, "", 0);
    if (llamada != nullptr) {
      EXPECT_EQ(llamada->llamada(pdf), 0);
      EXPECT_EQ(pdf.mensaje, llamada->mensaje);
    }
    pdf.imprimir_texto("despues", 2, 20, 2, "", 0);
    pdf.imprimir_linea(2, 20, 0, 592, 0, 3, 0, -2);
    pdf.cerrar_documento();
    EXPECT_EQ(pdf.fallos, llamada != nullptr ? 1 : 0);
    return leer_archivo(archivo);
  };
  const string limpio = documento(ruta("limpio.pdf"), nullptr);
  ASSERT_FALSE(limpio.empty());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(documento(ruta("caso.pdf"), &c), limpio);
  }

  CL007_IMPRESION pdf;
  EXPECT_EQ(pdf.abrir_documento(nan, 700, 1, "Helvetica", 10, ruta("n.pdf")),
            1);
  EXPECT_EQ(pdf.documento, nullptr);
  EXPECT_EQ(pdf.mensaje, "No es posible crear documento pdf.");
  EXPECT_EQ(pdf.abrir_documento(0, 0, 1, "Helvetica", inf, ruta("n.pdf")), 1);
  EXPECT_EQ(pdf.documento, nullptr);
}

// A program may look at the failures once, after cerrar_documento: mensaje
// keeps the last failure of the document and fallos counts the steps that
// failed, until the next abrir_documento.
TEST_F(Impresion, LosFallosQuedanHastaElSiguienteDocumento) {
  const string falta = ruta("falta.png");
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  EXPECT_EQ(pdf.fallos, 0);
  pdf.imprimir_imagen(falta, 1, 10, 10, 20, 20);
  EXPECT_EQ(pdf.fallos, 1);
  EXPECT_EQ(pdf.imprimir_texto("bien", 2, 20, 1, "", 0), 1);
  EXPECT_EQ(pdf.mensaje, "No es posible cargar imagen pdf: " + falta);
  pdf.imprimir_texto("otra", 2, 20, 2, "Inexistente", 0);
  pdf.cerrar_documento();
  EXPECT_TRUE(pdf.guardado);
  EXPECT_EQ(pdf.fallos, 2);
  EXPECT_EQ(pdf.mensaje, "No es posible cargar fuente pdf: Inexistente");
  EXPECT_EQ(ejecutar({"pdfinfo", archivo}).estado, 0);

  ASSERT_EQ(pdf.abrir_documento(0, 0, 1, "Helvetica", 10, ruta("limpio.pdf")),
            0);
  EXPECT_EQ(pdf.mensaje, "");
  EXPECT_EQ(pdf.fallos, 0);
  EXPECT_FALSE(pdf.guardado);
  pdf.agregar_pagina();
  pdf.cerrar_documento();
  EXPECT_TRUE(pdf.guardado);
  EXPECT_EQ(pdf.fallos, 0);
  EXPECT_EQ(pdf.mensaje, "");

  // A save that fails is the last failure of its document.
  const string sin_carpeta = ruta("no/existe.pdf");
  ASSERT_EQ(pdf.abrir_documento(0, 0, 1, "Helvetica", 10, sin_carpeta), 0);
  pdf.agregar_pagina();
  pdf.imprimir_imagen(falta, 1, 10, 10, 20, 20);
  pdf.cerrar_documento();
  EXPECT_FALSE(pdf.guardado);
  EXPECT_EQ(pdf.fallos, 2);
  EXPECT_EQ(pdf.mensaje, "No es posible guardar documento pdf: " + sin_carpeta);
}

TEST_F(Impresion, GuardadoFallidoQuedaEnMensaje) {
  const string archivos[] = {ruta("no/existe/recibo.pdf"), dir_.ruta(), ""};
  for (const string& archivo : archivos) {
    SCOPED_TRACE(archivo);
    CL007_IMPRESION pdf;
    ASSERT_EQ(pdf.abrir_documento(0, 0, 1, "Helvetica", 10, archivo), 0);
    pdf.agregar_pagina();
    pdf.imprimir_texto("texto", 2, 20, 1, "", 0);
    pdf.cerrar_documento();
    EXPECT_EQ(pdf.mensaje, "No es posible guardar documento pdf: " + archivo);
    EXPECT_FALSE(pdf.guardado);
    EXPECT_EQ(pdf.fallos, 1);
    EXPECT_EQ(pdf.documento, nullptr);
    pdf.cerrar_documento();  // a second close does nothing
  }
}

TEST_F(Impresion, FuenteDesconocida) {
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  // The text keeps the current font and the document stays usable.
  EXPECT_EQ(pdf.imprimir_texto("MMMM", 1, 20, 700, "Inexistente", 0), 1);
  EXPECT_EQ(pdf.mensaje, "No es posible cargar fuente pdf: Inexistente");
  EXPECT_EQ(pdf.imprimir_texto("MMMMM", 1, 20, 600, "", 0), 1);
  pdf.cerrar_documento();
  EXPECT_TRUE(pdf.guardado);
  EXPECT_EQ(pdf.fallos, 1);
  const Lectura l = leer_pdf(archivo);
  ASSERT_NE(buscar(l, "MMMM"), nullptr);
  EXPECT_NEAR(buscar(l, "MMMM")->x_max - buscar(l, "MMMM")->x_min, 33.32, 0.05);
  EXPECT_NE(buscar(l, "MMMMM"), nullptr);

  // An unknown base font opens the document but prints no text.
  CL007_IMPRESION otro;
  EXPECT_EQ(otro.abrir_documento(0, 0, 1, "Inexistente", 10, ruta("otro.pdf")),
            0);
  EXPECT_EQ(otro.mensaje, "No es posible cargar fuente pdf: Inexistente");
  otro.agregar_pagina();
  EXPECT_EQ(otro.imprimir_texto("nada", 2, 20, 1, "", 0), 0);
  EXPECT_EQ(otro.imprimir_texto("times", 2, 20, 2, "Times-Roman", 0), 1);
  otro.cerrar_documento();
  EXPECT_TRUE(otro.guardado);
  EXPECT_NE(buscar(leer_pdf(ruta("otro.pdf")), "times"), nullptr);
}

// Without a document (never opened, closed, or failed to open) and before the
// first page every operation does nothing.
TEST_F(Impresion, SinDocumentoNiPaginaNoHaceNada) {
  const string png = ruta("logo.png");
  ASSERT_TRUE(escribir_png(png, 4, 4));
  auto imprimir_todo = [&](CL007_IMPRESION& pdf) {
    EXPECT_EQ(pdf.imprimir_texto("x", 2, 20, 1, "Courier", 12), 0);
    pdf.imprimir_linea(2, 20, 0, 592, 0, 1, 0, -2);
    pdf.imprimir_imagen(png, 1, 10, 10, 20, 20);
  };

  CL007_IMPRESION nuevo;
  imprimir_todo(nuevo);
  nuevo.agregar_pagina();
  EXPECT_EQ(nuevo.paginas, 0);
  imprimir_todo(nuevo);
  nuevo.cerrar_documento();
  EXPECT_EQ(nuevo.mensaje, "");

  CL007_IMPRESION sin_pagina;
  ASSERT_EQ(
      sin_pagina.abrir_documento(0, 0, 1, "Helvetica", 10, ruta("sp.pdf")), 0);
  imprimir_todo(sin_pagina);
  EXPECT_EQ(sin_pagina.tamano, 10);
  sin_pagina.agregar_pagina();
  EXPECT_EQ(sin_pagina.imprimir_texto("ya", 2, 20, 1, "", 0), 1);
  sin_pagina.cerrar_documento();
  EXPECT_EQ(sin_pagina.mensaje, "");
  imprimir_todo(sin_pagina);  // closed
  EXPECT_NE(buscar(leer_pdf(ruta("sp.pdf")), "ya"), nullptr);
  EXPECT_EQ(listar_imagenes(ruta("sp.pdf")).size(), 0u);

  // Released without being written.
  {
    CL007_IMPRESION abandonado;
    abandonado.abrir_documento(0, 0, 1, "Helvetica", 10, ruta("nunca.pdf"));
    abandonado.agregar_pagina();
  }
  EXPECT_EQ(leer_archivo(ruta("nunca.pdf")), "");
}

// ---- A sample page, rendered

// Renders a payslip-like page with pdftoppm and keeps the image in the test's
// directory (muestra_impresion-1.png) for a person to look at; the grey bar
// and the black hairline are checked on the rendered pixels.
TEST_F(Impresion, PaginaDeMuestraRenderizada) {
  const string logo = ruta("logo.png");
  ASSERT_TRUE(escribir_png(logo, 120, 60));
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  pdf.imprimir_imagen(logo, 1, 60, 30, 532, 742);
  pdf.imprimir_linea(2, 20, 0, 592, 0, 1, 14, 3);  // bar behind line 1
  pdf.imprimir_texto("RECIBO DE N\xC3\x93MINA", 2, 24, 1, "Helvetica-Bold", 12);
  pdf.imprimir_texto(
      "Empleado: Jos\xC3\xA9 \xC3\x81ngel Pe\xC3\xB1"
      "a N\xC3\xBA\xC3\xB1"
      "ez",
      2, 20, 3, "", 0);
  pdf.imprimir_texto("Periodo: 01/01/2024 al 15/01/2024", 2, 20, 4, "", 0);
  pdf.imprimir_linea(2, 20, 0, 592, 0, 5, 0, -2);
  pdf.imprimir_texto("Neto a pagar: 1,250.50", 2, 20, 6, "Courier-Bold", 11);
  pdf.cerrar_documento();
  ASSERT_EQ(pdf.mensaje, "");

  // The image is kept in the working directory, the test's binary directory.
  Hijo h = ejecutar({"pdftoppm", "-png", "-r", "72", "-f", "1", "-l", "1",
                     archivo, "muestra_impresion"});
  ASSERT_EQ(h.estado, 0) << h.errores;
  const string imagen = "muestra_impresion-1.png";
  // At 72 dpi a pixel is a point; rows count from the top (792 - y).
  // The bar spans y 758-772 (centred on 765); its grey is 0.9 -> 229-230.
  EXPECT_NEAR(gris_png(imagen, 400, 792 - 767), 230, 2);
  // The hairline of line 5 lies at y(5) - 2 = 792-20-50-4-2 - 2 = 714.
  EXPECT_LT(gris_png(imagen, 400, 792 - 714), 128);
  // Blank paper elsewhere.
  EXPECT_EQ(gris_png(imagen, 400, 792 - 400), 255);
}

#ifdef NOMINA_RECIBO_PDF
// The example payslip: written whole, its amounts and totals ending on one
// column, its logo stored once.
TEST_F(Impresion, ReciboDeEjemplo) {
  const string archivo = ruta("recibo.pdf");
  Hijo h = ejecutar({NOMINA_RECIBO_PDF, archivo});
  ASSERT_EQ(h.estado, 0) << h.salida;
  EXPECT_EQ(h.salida, "Recibo escrito en: " + archivo + "\n");
  const Lectura l = leer_pdf(archivo);
  for (const char* importe : {"7,500.00", "937.50", "350.00", "8,787.50",
                              "1,102.40", "215.60", "1,318.00", "7,469.50"}) {
    SCOPED_TRACE(importe);
    const Palabra* p = buscar(l, importe);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->x_max, 560, 0.5);
  }
  EXPECT_NE(buscar(l, "(SIETE"), nullptr);  // the net amount in words
  EXPECT_EQ(listar_imagenes(archivo).size(), 1u);
  EXPECT_NE(ejecutar({"pdfinfo", archivo})
                .salida.find("Title:           Recibo de n\xC3\xB3mina"),
            string::npos);
}
#endif

}  // namespace
