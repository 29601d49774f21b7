// Flowing text on pages, on CL007_IMPRESION's public operations: a text
// fitted to a column (wrapped into lines, or shortened with a visible mark),
// and a table whose rows continue on new pages, each page with the header
// repeated, "continúa" at the foot of every page but the last and
// "Página N de M" on every page.
//
//   std::vector<std::string> lineas;
//   ajustar_texto(pdf, descripcion, 180, 2, "", 8, &lineas);  // 1, 2 or 0
//
//   CL009_FLUJO tabla(600, 700, 60);  // rows from y 600 (700 on later
//                                     // pages) down to y 60
//   for (const Movimiento& m : movimientos)
//     if (tabla.fila(10, [&](CL007_IMPRESION& p, float y) {
//           p.imprimir_texto(m.concepto, 1, 30, y - 8, "", 8);
//         }) == 0)
//       return falla(tabla.mensaje);
//   tabla.fila(80, totales);  // a block that stays together
//   if (tabla.imprimir(pdf, [&](CL007_IMPRESION& p, int n, int total) {
//         encabezado(p, n, total);
//       }) == 0)
//     return falla(tabla.mensaje);
//
// Widths are measured with CL007_IMPRESION::ancho_texto, in the font and
// size the text will be printed in. Texts are UTF-8 or 8-bit Latin, as the
// printing operations take them; they are cut only between characters.
#ifndef NOMINA_PDF_FLUJO_H
#define NOMINA_PDF_FLUJO_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "nomina/pdf/impresion.h"

// Fits `texto` into at most `max_lineas` lines no wider than `ancho` points
// in the font `fuente` ("": the base font) at `tamano` (0: the base size),
// into *lineas (replaced). Lines break at blanks (runs of blanks become one
// at a break) and at '\n'; a word wider than a line is cut between
// characters. When more lines would be needed, the last line kept is
// shortened and ends with the mark "…" (in a Latin text, its byte 0x85).
//   1  the whole text fits (an empty text gives one empty line)
//   2  it was shortened: the mark shows it
//   0  it cannot be placed: max_lineas < 1, a width that is not positive,
//      NaN or infinite, a column too narrow for one character, or for the
//      mark where it is needed, or no usable font; *lineas is left empty.
// A null `lineas` gives 0. Prints nothing.
int ajustar_texto(CL007_IMPRESION& pdf, const std::string& texto, float ancho,
                  int max_lineas, const std::string& fuente, float tamano,
                  std::vector<std::string>* lineas);

// A table of rows laid out over as many pages as it needs. Rows are given
// first, each with its height and the code that draws it; imprimir then
// adds the pages, knowing their number, and draws everything. Rows go from
// the top of the band (y = arriba_primera on the first page, arriba on the
// later ones) downwards, each below the previous one; a row that does not
// fit above y = abajo starts a new page. A row is never split.
class CL009_FLUJO {
 public:
  // Draws a row whose band runs from y (its top) down to y - alto.
  using dibujo_fila = std::function<void(CL007_IMPRESION& pdf, float y)>;
  // Prints the header of page `pagina` (from 1) of `paginas`, on the page
  // just added, before its rows.
  using dibujo_encabezado =
      std::function<void(CL007_IMPRESION& pdf, int pagina, int paginas)>;

  CL009_FLUJO(float arriba_primera, float arriba, float abajo);

  // The foot of each page: `continua` on every page but the last, at the
  // left margin (x = 20), and "Página N de M" ending at the right one (x =
  // page width - 20), both on the baseline y_pie in the base font at
  // tamano_pie. The band must end above the foot: abajo >= y_pie +
  // tamano_pie.
  std::string continua =
      "contin\xC3\xBA"
      "a";
  float y_pie = 26;
  float tamano_pie = 8;

  // The reason of the last failure, or "".
  std::string mensaje;

  // Adds a row `alto` points high. 1 kept. 0 refused, with mensaje: a
  // height that is not positive or not finite, a row higher than the band of
  // a page (it could never be placed), a band that is empty or reaches
  // into the foot, or a null `dibujo`. A refusal makes imprimir fail too.
  int fila(float alto, dibujo_fila dibujo);

  // The pages the rows kept so far take (1 with no row), and the page
  // (from 1) of row `indice` (0 when there is no such row).
  int paginas() const;
  int pagina_de(std::size_t indice) const;

  // Adds the pages to `pdf` (open, its earlier pages kept), calling
  // `encabezado` (may be empty) on each, then drawing its rows and its foot.
  // 1 done; 0 when a row was refused before (nothing is printed then), or
  // the document has no page after adding one (not open), with mensaje.
  // Failures of the document's own steps show in pdf.fallos and
  // pdf.mensaje as always. Call it once.
  int imprimir(CL007_IMPRESION& pdf, const dibujo_encabezado& encabezado);

 private:
  struct Fila {
    float alto;
    dibujo_fila dibujo;
    int pagina;  // from 1
    float y;     // top of its band
  };
  bool banda_valida();
  float arriba_primera_, arriba_, abajo_;
  std::vector<Fila> filas_;
  int paginas_ = 1;
  float cursor_;  // where the next row's band would start on page paginas_
  bool fallido_ = false;
};

#endif  // NOMINA_PDF_FLUJO_H
