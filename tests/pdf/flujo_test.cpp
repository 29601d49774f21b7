#include "nomina/pdf/flujo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "nomina/text/utf8.h"
#include "pdf_prueba.h"

namespace {

using pdf_prueba::Impresion;
using pdf_prueba::Lectura;
using pdf_prueba::Palabra;
using std::string;
using Lineas = std::vector<string>;

const string kLargo =
    "Compensaci\xC3\xB3n por a\xC3\xB1os de servicio y antig\xC3\xBC"
    "edad conforme al contrato colectivo vigente de la empresa";

// The text without its blanks and line ends.
string sin_blancos(const string& t) {
  string r;
  for (char c : t)
    if (c != ' ' && c != '\n') r += c;
  return r;
}

string unir(const Lineas& l) {
  string t;
  for (const string& x : l) t += (t.empty() ? "" : " ") + x;
  return t;
}

// Whether two word boxes of one page share any area.
bool se_encima(const Palabra& a, const Palabra& b) {
  return a.pagina == b.pagina && a.x_min < b.x_max && b.x_min < a.x_max &&
         a.y_min < b.y_max && b.y_min < a.y_max;
}

// No two words of the document overlap and none leaves its page.
void sin_encimar_ni_salir(const Lectura& l) {
  for (std::size_t i = 0; i < l.palabras.size(); ++i) {
    const Palabra& a = l.palabras[i];
    const pdf_prueba::Pagina& p =
        l.paginas[static_cast<std::size_t>(a.pagina) - 1];
    EXPECT_TRUE(a.x_min >= 0 && a.y_min >= 0 && a.x_max <= p.ancho &&
                a.y_max <= p.alto)
        << a.texto << " leaves page " << a.pagina;
    for (std::size_t j = i + 1; j < l.palabras.size(); ++j)
      EXPECT_FALSE(se_encima(a, l.palabras[j]))
          << a.texto << " / " << l.palabras[j].texto << " on page " << a.pagina;
  }
}

using Flujo = Impresion;

// Wrapping keeps every word, in order, and no line is wider than the
// column; a word wider than the column goes in pieces cut between
// characters; '\n' ends a line.
TEST_F(Flujo, AjustarParteEnLineas) {
  CL007_IMPRESION pdf;
  abrir_carta(pdf);
  struct Caso {
    string texto;
    float ancho;
    string fuente;
    float tamano;
  } casos[] = {
      {kLargo, 120, "", 0},
      {kLargo, 300, "Helvetica-Bold", 12},
      {"Sueldo", 200, "", 8},
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA fin", 40, "Courier", 10},
      {"\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91\xC3\x91", 20,
       "", 10},
      {"Compensaci\xF3n por a\xF1os de servicio", 60, "", 10},  // Latin
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    Lineas l;
    ASSERT_EQ(ajustar_texto(pdf, c.texto, c.ancho, 100, c.fuente, c.tamano, &l),
              1);
    for (const string& x : l) {
      EXPECT_LE(pdf.ancho_texto(x, c.fuente, c.tamano), c.ancho) << x;
      // A UTF-8 text is cut between characters only.
      if (utf8_valido(c.texto)) {
        EXPECT_TRUE(utf8_valido(x)) << x;
      }
    }
    // Nothing is lost or reordered: only blanks change.
    EXPECT_EQ(sin_blancos(unir(l)), sin_blancos(c.texto));
    EXPECT_EQ(l.size() > 1,
              pdf.ancho_texto(c.texto, c.fuente, c.tamano) > c.ancho);
  }
  Lineas l;
  EXPECT_EQ(ajustar_texto(pdf, "uno  dos\ntres\n\ncuatro", 500, 9, "", 0, &l),
            1);
  EXPECT_EQ(l, (Lineas{"uno dos", "tres", "", "cuatro"}));
  EXPECT_EQ(ajustar_texto(pdf, "", 50, 1, "", 0, &l), 1);
  EXPECT_EQ(l, Lineas{""});
}

// With fewer lines than the text needs the last one ends with the mark and
// still fits; a column that cannot hold anything is a failure, never a
// silent overprint.
TEST_F(Flujo, AjustarAcortaConMarcaOFalla) {
  CL007_IMPRESION pdf;
  abrir_carta(pdf);
  Lineas l;
  EXPECT_EQ(ajustar_texto(pdf, kLargo, 120, 2, "", 10, &l), 2);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1].substr(l[1].size() - 3), "\xE2\x80\xA6");
  for (const string& x : l) EXPECT_LE(pdf.ancho_texto(x, "", 10), 120);
  EXPECT_EQ(ajustar_texto(pdf, kLargo, 150, 1, "", 10, &l), 2);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].rfind("Compensaci\xC3\xB3n por", 0), 0u) << l[0];
  // A Latin text gets the mark as its own byte.
  EXPECT_EQ(
      ajustar_texto(pdf, "Compensaci\xF3n por a\xF1os", 60, 1, "", 10, &l), 2);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].back(), '\x85');
  EXPECT_FALSE(utf8_valido(l[0]));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* caso;
    float ancho;
    int max_lineas;
  } errores[] = {
      {"no character fits", 2, 3}, {"no room for the mark", 7, 1},
      {"no line", 100, 0},         {"width 0", 0, 3},
      {"negative width", -10, 3},  {"NaN", nan, 3},
  };
  for (const auto& e : errores) {
    SCOPED_TRACE(e.caso);
    l = {"antes"};
    EXPECT_EQ(ajustar_texto(pdf, kLargo, e.ancho, e.max_lineas, "", 10, &l), 0);
    EXPECT_TRUE(l.empty());
  }
  EXPECT_EQ(ajustar_texto(pdf, "x", 100, 1, "", 10, nullptr), 0);
  CL007_IMPRESION sin_documento;
  EXPECT_EQ(ajustar_texto(sin_documento, "x", 100, 1, "", 10, &l), 0);
}

// A payslip's table of 60 rows (a code, a description wrapped into its
// column, an amount) and a totals block: as many pages as it needs, the
// header on each, "continúa" at the foot of every page but the last, "Página
// N de M" on all, every row once and in order, and read back with pdftotext
// no two words overlap and none leaves the page.
TEST_F(Flujo, TablaContinuaEnPaginasNuevas) {
  CL007_IMPRESION pdf;
  const string archivo = ruta("tabla.pdf");
  ASSERT_EQ(pdf.abrir_documento(0, 0, 1, "Helvetica", 8, archivo), 0);
  CL009_FLUJO tabla(690, 730, 50);
  constexpr float kInterlinea = 10;
  constexpr float kColumna = 160;  // the description's width
  for (int i = 1; i <= 60; ++i) {
    const string codigo = "C" + std::to_string(100 + i);
    const string descripcion =
        i % 7 == 0 ? kLargo : "Percepcion ordinaria " + std::to_string(i);
    Lineas lineas;
    ASSERT_EQ(ajustar_texto(pdf, descripcion, kColumna, 3, "", 0, &lineas) > 0,
              true);
    ASSERT_EQ(tabla.fila(kInterlinea * static_cast<float>(lineas.size()),
                         [=](CL007_IMPRESION& p, float y) {
                           p.imprimir_texto(codigo, 1, 30, y - 8, "", 0);
                           for (std::size_t k = 0; k < lineas.size(); ++k)
                             p.imprimir_texto(lineas[k], 1, 80,
                                              y - 8 - kInterlinea * k, "", 0);
                           p.imprimir_derecha("1,234.56", 1, 560, y - 8, "", 0);
                         }),
              1)
        << tabla.mensaje;
  }
  // The totals, net and signature stay together on the last page.
  ASSERT_EQ(tabla.fila(90,
                       [](CL007_IMPRESION& p, float y) {
                         p.imprimir_texto("Total de percepciones", 1, 80,
                                          y - 10, "Helvetica-Bold", 0);
                         p.imprimir_texto("NETO A PAGAR", 1, 80, y - 40,
                                          "Helvetica-Bold", 11);
                         p.imprimir_texto("Firma del empleado", 1, 380, y - 85,
                                          "", 0);
                       }),
            1);
  const int paginas = tabla.paginas();
  EXPECT_GE(paginas, 2);
  EXPECT_EQ(tabla.pagina_de(0), 1);
  EXPECT_EQ(tabla.pagina_de(60), paginas);
  EXPECT_EQ(tabla.pagina_de(61), 0);
  std::vector<int> encabezados;
  ASSERT_EQ(tabla.imprimir(pdf,
                           [&](CL007_IMPRESION& p, int n, int total) {
                             encabezados.push_back(n * 100 + total);
                             p.imprimir_texto("Empresa de Prueba", 1, 20, 760,
                                              "Helvetica-Bold", 12);
                             p.imprimir_texto("CONCEPTO", 1, 30,
                                              n == 1 ? 700 : 740, "", 0);
                           }),
            1)
      << tabla.mensaje;
  pdf.cerrar_documento();
  ASSERT_TRUE(pdf.guardado);
  EXPECT_EQ(pdf.fallos, 0) << pdf.mensaje;
  std::vector<int> esperados;
  for (int n = 1; n <= paginas; ++n) esperados.push_back(n * 100 + paginas);
  EXPECT_EQ(encabezados, esperados);

  const Lectura l = pdf_prueba::leer_pdf(archivo);
  ASSERT_EQ(l.paginas.size(), static_cast<std::size_t>(paginas));
  sin_encimar_ni_salir(l);
  std::vector<int> empresa(paginas + 1), continua(paginas + 1),
      pie(paginas + 1);
  int anterior_pagina = 0;
  double anterior_y = 0;
  int filas = 0;
  for (std::size_t i = 0; i < l.palabras.size(); ++i) {
    const Palabra& w = l.palabras[i];
    if (w.texto == "Empresa") ++empresa[w.pagina];
    if (w.texto ==
        "contin\xC3\xBA"
        "a")
      ++continua[w.pagina];
    if (w.texto == "P\xC3\xA1gina" && i + 3 < l.palabras.size() &&
        l.palabras[i + 1].texto == std::to_string(w.pagina) &&
        l.palabras[i + 3].texto == std::to_string(paginas))
      ++pie[w.pagina];
    if (w.texto.size() == 4 && w.texto[0] == 'C' &&
        w.texto.find_first_not_of("0123456789", 1) == string::npos) {
      // Rows top to bottom, page after page, each code once.
      EXPECT_EQ(w.texto, "C" + std::to_string(101 + filas));
      EXPECT_TRUE(w.pagina > anterior_pagina || w.y_min > anterior_y)
          << w.texto;
      anterior_pagina = w.pagina;
      anterior_y = w.y_min;
      ++filas;
    }
  }
  EXPECT_EQ(filas, 60);
  for (int n = 1; n <= paginas; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(empresa[n], 1);
    EXPECT_EQ(pie[n], 1);
    EXPECT_EQ(continua[n], n < paginas ? 1 : 0);
  }
  const Palabra* neto = pdf_prueba::buscar(l, "NETO");
  ASSERT_NE(neto, nullptr);
  EXPECT_EQ(neto->pagina, paginas);
  const Palabra* firma = pdf_prueba::buscar(l, "Firma");
  ASSERT_NE(firma, nullptr);
  EXPECT_EQ(firma->pagina, paginas);
}

// A row that no page can hold, or a band that reaches into the foot, is
// refused with a reason, and the table is not printed at all.
TEST_F(Flujo, FilaQueNoCabeEsUnFallo) {
  const auto nada = [](CL007_IMPRESION&, float) {};
  struct Caso {
    const char* caso;
    CL009_FLUJO tabla;
    float alto;
  };
  Caso casos[] = {
      {"taller than a page", CL009_FLUJO(500, 500, 100), 450},
      {"zero height", CL009_FLUJO(700, 700, 100), 0},
      {"NaN height", CL009_FLUJO(700, 700, 100),
       std::numeric_limits<float>::quiet_NaN()},
      {"band into the foot", CL009_FLUJO(700, 700, 30), 10},
      {"empty band", CL009_FLUJO(100, 700, 100), 10},
  };
  for (Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    CL007_IMPRESION pdf;
    ASSERT_EQ(pdf.abrir_documento(0, 0, 1, "Helvetica", 8, ruta("fallo.pdf")),
              0);
    EXPECT_EQ(c.tabla.fila(c.alto, nada), 0);
    EXPECT_FALSE(c.tabla.mensaje.empty());
    // The rows kept before or after count for nothing: nothing is printed.
    c.tabla.fila(5, nada);
    EXPECT_EQ(c.tabla.imprimir(pdf, nullptr), 0);
    EXPECT_EQ(pdf.paginas, 0);
  }
  // The first page's band may be the taller one: such a row fits there.
  CL009_FLUJO tabla(700, 500, 100);
  EXPECT_EQ(tabla.fila(550, nada), 1);
  EXPECT_EQ(tabla.fila(300, nada), 1);
  EXPECT_EQ(tabla.paginas(), 2);
  EXPECT_EQ(tabla.fila(10, nullptr), 0);
  CL007_IMPRESION sin_abrir;
  CL009_FLUJO otra(700, 700, 100);
  ASSERT_EQ(otra.fila(10, nada), 1);
  EXPECT_EQ(otra.imprimir(sin_abrir, nullptr), 0);
  EXPECT_FALSE(otra.mensaje.empty());
}

}  // namespace
