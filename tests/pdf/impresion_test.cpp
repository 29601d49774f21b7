#include "nomina/pdf/impresion.h"

#include <gtest/gtest.h>
#include <hpdf.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_prueba.h"
#include "support/hijo.h"
#include "support/reloj.h"
#include "support/temporal.h"

namespace {

using namespace pdf_prueba;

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

// The offset, length and place in the table directory of a TrueType table.
struct TablaTtf {
  std::size_t inicio = 0, largo = 0, directorio = 0;
};

TablaTtf tabla_ttf(const string& fuente, const char* etiqueta) {
  auto leer = [&](std::size_t p, int bytes) {
    std::size_t v = 0;
    for (int i = 0; i < bytes; ++i)
      v = (v << 8) | static_cast<unsigned char>(fuente[p + i]);
    return v;
  };
  for (std::size_t i = 0, n = leer(4, 2); i < n; ++i) {
    const std::size_t d = 12 + 16 * i;
    if (fuente.compare(d, 4, etiqueta) == 0)
      return {leer(d + 8, 4), leer(d + 12, 4), d};
  }
  ADD_FAILURE() << etiqueta;
  return {};
}

// Writes v as `bytes` big-endian bytes at p.
void poner(string& s, std::size_t p, std::size_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8)
    s[p + i] = static_cast<char>(v & 0xFF);
}

// A file that is not a usable TrueType font is refused before libharu reads
// it: the text prints in the current font, the failure is reported, and the
// document is written. Damaged fonts used to be accepted (and then not
// embedded, or the process aborted), and a FIFO blocked the program.
TEST_F(Impresion, FuenteTrueTypeQueNoCarga) {
  const string dejavu = leer_archivo(kDejaVu);
  ASSERT_GT(dejavu.size(), 100000u);
  auto danada = [&](const char* etiqueta,
                    const std::function<void(string&, TablaTtf)>& danar) {
    string f = dejavu;
    danar(f, tabla_ttf(f, etiqueta));
    return f;
  };
  std::mt19937 azar(7);
  const struct {
    const char* nombre;
    string contenido;  // written to the file, unless tipo says otherwise
    char tipo;         // 'f' a file, 'n' no file, 'p' a FIFO, 'd' a directory
  } casos[] = {
      {"falta", "", 'n'},
      {"texto", "esto no es una fuente\n", 'f'},
      {"FIFO", "", 'p'},
      {"directorio", "", 'd'},
      {"cortada", dejavu.substr(0, dejavu.size() / 2), 'f'},
      {"loca fuera de glyf",
       danada("loca",
              [](string& f, TablaTtf t) {
                for (std::size_t i = 0; i + 4 <= t.largo; i += 4)
                  poner(f, t.inicio + i, 0x7FFFFFF0 - i, 4);
              }),
       'f'},
      {"glifos al azar",
       danada("glyf",
              [&](string& f, TablaTtf t) {
                for (std::size_t i = 0; i < t.largo; ++i)
                  f[t.inicio + i] = static_cast<char>(azar());
              }),
       'f'},
      {"hmtx fuera del archivo",
       danada("hmtx",
              [&](string& f, TablaTtf t) {
                poner(f, t.directorio + 8, dejavu.size() + 1000, 4);
              }),
       'f'},
      {"65535 metricas horizontales",
       danada("hhea",
              [](string& f, TablaTtf t) { poner(f, t.inicio + 34, 65535, 2); }),
       'f'},
      {"65535 glifos",
       danada("maxp",
              [](string& f, TablaTtf t) { poner(f, t.inicio + 4, 65535, 2); }),
       'f'},
      {"sin cmap",
       danada("cmap", [](string& f,
                         TablaTtf t) { f.replace(t.directorio, 4, "xxxx"); }),
       'f'},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const string nombre = ruta("mala.ttf");
    std::remove(nombre.c_str());
    rmdir(nombre.c_str());
    if (c.tipo == 'f') {
      ASSERT_TRUE(escribir_archivo(nombre, c.contenido));
    } else if (c.tipo == 'p') {
      ASSERT_EQ(mkfifo(nombre.c_str(), 0600), 0);
    } else if (c.tipo == 'd') {
      ASSERT_EQ(mkdir(nombre.c_str(), 0700), 0);
    }
    const string archivo = ruta("fuente.pdf");
    Hijo h = sin_abortar([&](std::string& salida) {
      CL007_IMPRESION pdf;
      pdf.abrir_documento(0, 0, 1, "Helvetica", 10, archivo);
      pdf.agregar_pagina();
      const int impreso = pdf.imprimir_texto("MMMM", 1, 20, 700, nombre, 0);
      pdf.cerrar_documento();
      salida = std::to_string(impreso) + " " + std::to_string(pdf.guardado) +
               " " + std::to_string(pdf.fallos) + " " + pdf.mensaje;
      // As the base font: the document opens, and its texts do not print.
      CL007_IMPRESION base;
      base.abrir_documento(0, 0, 1, nombre, 10, ruta("base.pdf"));
      salida += "\n" + base.mensaje;
    });
    EXPECT_EQ(h.estado, 0) << h.errores;
    if (h.estado != 0) continue;
    EXPECT_EQ(h.salida, "1 1 1 No es posible cargar fuente pdf: " + nombre +
                            "\nNo es posible cargar fuente pdf: " + nombre);
    const Lectura l = leer_pdf(archivo);
    const Palabra* p = buscar(l, "MMMM");
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->x_max - p->x_min, 33.32, 0.05);  // in Helvetica
    ASSERT_EQ(listar_fuentes(archivo).size(), 1u);
  }
}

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
  // A text that PDFDocEncoding holds is written in it, one that it does not
  // in UTF-16BE; no encoder is loaded for either.
  const string crudo = leer_archivo(archivo);
  EXPECT_NE(crudo.find("/Author (Jos\\351 Ib\\341\\361ez)"), string::npos);
  EXPECT_NE(crudo.find("/Title <FEFF0052006500630069"), string::npos);

  // A character beyond U+FFFF goes as its surrogate pair and reads back.
  CL007_IMPRESION lejano;
  const string clave = ruta("clave_de_sol.pdf");
  lejano.abrir_documento(0, 0, 1, "Helvetica", 10, clave);
  lejano.informacion_documento("Clave \xF0\x9D\x84\x9E", "", "recibos");
  lejano.agregar_pagina();
  lejano.cerrar_documento();
  ASSERT_EQ(lejano.mensaje, "");
  h = ejecutar({"pdfinfo", clave});
  EXPECT_NE(h.salida.find("Title:           Clave \xF0\x9D\x84\x9E\n"),
            string::npos)
      << h.salida;
  EXPECT_NE(leer_archivo(clave).find("0020D834DD1E>"), string::npos);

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

// Document after document, as a payslip run makes them: the TrueType font
// (parsed once, in the libharu handle the documents share) is embedded in
// each with the glyphs that document uses, and the logo (prepared once) is
// in each; a logo rewritten between two documents is read again.
TEST_F(Impresion, DocumentosSeguidosConFuenteYLogo) {
  const string logo = ruta("logo.png");
  ASSERT_TRUE(escribir_png(logo, 30, 20));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    if (i == 3) {
      ASSERT_TRUE(escribir_png(logo, 44, 20));
    }
    const string archivo = ruta("recibo" + std::to_string(i) + ".pdf");
    CL007_IMPRESION pdf;
    ASSERT_EQ(pdf.abrir_documento(0, 0, 1, kDejaVu, 10, archivo), 0);
    pdf.informacion_documento("Recibo " + std::to_string(i), "", "");
    pdf.agregar_pagina();
    pdf.imprimir_imagen(logo, 1, 100, 100, 20, 600);
    const string texto =
        i % 2 == 0 ? "\xCE\xA9mega" : "\xC5\x81\xC3\xB3\x64\xC5\xBA";
    pdf.imprimir_texto(texto + std::to_string(i), 2, 20, 1, "", 0);
    pdf.cerrar_documento();
    ASSERT_EQ(pdf.mensaje, "");
    EXPECT_NE(buscar(leer_pdf(archivo), texto + std::to_string(i)), nullptr);
    const auto fuentes = listar_fuentes(archivo);
    ASSERT_EQ(fuentes.size(), 1u);
    EXPECT_TRUE(fuentes[0].incrustada);
    EXPECT_TRUE(fuentes[0].subconjunto);
    const auto imagenes = listar_imagenes(archivo);
    ASSERT_EQ(imagenes.size(), 1u);
    EXPECT_EQ(imagenes[0].ancho, i == 3 ? 44 : 30);
    EXPECT_NE(ejecutar({"pdfinfo", archivo})
                  .salida.find("Title:           Recibo " + std::to_string(i)),
              string::npos);
  }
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
