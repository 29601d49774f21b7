#include "nomina/pdf/impresion.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "nomina/pdf/winansi.h"
#include "support/hijo.h"
#include "support/temporal.h"

namespace {

using std::string;

// ---- Image fixtures

// An RGB PNG of ancho x alto pixels: a red and blue gradient.
bool escribir_png(const string& ruta, int ancho, int alto) {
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
  png_set_IHDR(png, info, ancho, alto, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> fila(3 * ancho);
  for (int j = 0; j < alto; ++j) {
    for (int i = 0; i < ancho; ++i) {
      fila[3 * i] = static_cast<png_byte>(255 * i / ancho);
      fila[3 * i + 1] = 64;
      fila[3 * i + 2] = static_cast<png_byte>(255 * j / alto);
    }
    png_write_row(png, fila.data());
  }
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
  int ancho, alto;      // pixels
  double dibujo_ancho;  // points on the page
  double dibujo_alto;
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
    r.push_back({ancho, alto, ancho * 72.0 / ppi_x, alto * 72.0 / ppi_y});
  }
  return r;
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

// ---- Lines and images

// The document is not compressed, so the drawing operators can be read in the
// file itself.
TEST_F(Impresion, LineasFinasYBarras) {
  CL007_IMPRESION pdf;
  const string archivo = abrir_carta(pdf);
  pdf.imprimir_linea(2, 20, 0, 592, 0, 1, 0, -2);
  pdf.imprimir_linea(1, 20, 100, 300, 200, 9, 12, 5);
  pdf.cerrar_documento();
  const string contenido = leer_archivo(archivo);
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

// A file that cannot be loaded draws nothing, says so, and the rest of the
// document is still written. A truncated or corrupted PNG would make libpng
// abort the process inside libharu; it must be refused before.
TEST_F(Impresion, ImagenQueNoCargaSeOmite) {
  const string png = ruta("logo.png"), texto = ruta("no_imagen.png");
  const string cortado = ruta("cortado.png"), alterado = ruta("alterado.png");
  ASSERT_TRUE(escribir_png(png, 64, 64));
  ASSERT_TRUE(escribir_archivo(texto, "esto no es una imagen\n"));
  const string bytes = leer_archivo(png);
  ASSERT_TRUE(escribir_archivo(cortado, bytes.substr(0, bytes.size() / 2)));
  string cambiado = bytes;
  cambiado[bytes.size() / 2] ^= 0x5A;
  ASSERT_TRUE(escribir_archivo(alterado, cambiado));
  ASSERT_TRUE(escribir_archivo(ruta("sin_fin.png"),
                               bytes.substr(0, bytes.size() - 12)));
  const struct {
    string archivo;
    int tipo;
  } casos[] = {{ruta("falta.png"), 1},
               {texto, 1},
               {texto, 2},
               {png, 2},
               {cortado, 1},
               {alterado, 1},
               {ruta("sin_fin.png"), 1}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.archivo + " " + std::to_string(c.tipo));
    CL007_IMPRESION pdf;
    const string archivo = abrir_carta(pdf);
    pdf.imprimir_imagen(c.archivo, c.tipo, 50, 50, 20, 700);
    EXPECT_EQ(pdf.mensaje, "No es posible cargar imagen pdf: " + c.archivo);
    EXPECT_EQ(pdf.imprimir_texto("sigue", 2, 20, 10, "", 0), 1);
    pdf.imprimir_imagen(png, 1, 50, 50, 20, 600);
    pdf.cerrar_documento();
    EXPECT_EQ(pdf.mensaje, "");
    EXPECT_NE(buscar(leer_pdf(archivo), "sigue"), nullptr);
    EXPECT_EQ(listar_imagenes(archivo).size(), 1u);
  }
}

// ---- Failures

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
  EXPECT_EQ(pdf.mensaje, "");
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
  EXPECT_EQ(otro.mensaje, "");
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

}  // namespace
