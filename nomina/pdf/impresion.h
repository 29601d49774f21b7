// PDF documents through libharu: pages of US Letter size or of a given size,
// text at a coordinate or on numbered lines (left-aligned, right-aligned or
// centred), hairlines and grey bars, PNG and JPEG images, document
// information.
//
//   CL007_IMPRESION pdf;
//   if (pdf.abrir_documento(0, 0, 1, "Helvetica", 10, "recibo.pdf") == 0) {
//     pdf.agregar_pagina();
//     pdf.imprimir_imagen("logo.png", 1, 96, 48, 496, 724);
//     pdf.imprimir_texto("Nómina", 2, 20, 1, "", 0);      // line 1, y = 762
//     pdf.imprimir_derecha("7,500.00", 2, 592, 3, "", 0);  // ends at x = 592
//     pdf.cerrar_documento();
//     if (!pdf.guardado || pdf.fallos > 0) std::puts(pdf.mensaje.c_str());
//   }
//
// Coordinates and sizes are points (1/72 inch) from the bottom left corner.
// Page contents, images and embedded fonts are compressed.
//
// Fonts: libharu's 14 standard fonts ("Helvetica", "Times-Roman",
// "Courier-Bold", ...), not embedded, with the Windows-1252 (WinAnsi)
// encoding; or a TrueType font named by the path of its file (a name ending
// in ".ttf", such as "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
// embedded with the glyphs the document uses and written in UTF-8, so that
// it prints any character of the Basic Multilingual Plane it has a glyph
// for. A TrueType file is used only when it is a regular file that holds the
// tables libharu reads, consistent and inside the file (see
// pdf/internal/truetype.h); anything else is refused as an unknown name is.
// Wherever a font name is asked for, either kind may be given. Texts may
// be UTF-8 or 8-bit Latin (ISO-8859-1 / Windows-1252): a valid UTF-8 text is
// read as UTF-8, any other as Windows-1252 bytes, so "Nómina" prints the same
// either way. In a standard font a character Windows-1252 lacks prints as '?'.
//
// Margins: new pages start at x = 20, y = alto - 20, and nothing is printed
// below y = 20. Line n (from 1, fractions allowed) has its baseline at
//   y(n) = alto - 20 - tamano * n - (n - 1) - desplazamiento.
//
// What a process loads once: a TrueType file is read, checked and parsed
// once for each libharu handle, and handles outlive their documents (one is
// kept for each document open at the same time, up to eight), so a program
// that makes one document after another parses each font once; an image
// file is checked, decoded and deflated once per process for each path and
// identity of the file (device, inode, size, modification time), and the
// result stored in every document that draws it. The page's font is set
// when a text needs it: a program that prints on `pagina` with libharu's own
// calls sets its own font first.
//
// Threads: one object is used by one thread at a time; distinct objects may
// be used by distinct threads, the kept handles and prepared images being
// shared under a mutex and kept until the process ends. Pointers: the
// handles an object hands out (documento, pagina, fuente) stay valid until
// its next abrir_documento or cerrar_documento, or its destruction.
//
// Failures stay visible: a step that fails (an unknown font, an image that
// cannot be loaded, a coordinate that is NaN, a file that cannot be written)
// leaves its text in mensaje and adds 1 to fallos, and both keep their values
// until the next abrir_documento, so a program may look once, after
// cerrar_documento, as above.
#ifndef NOMINA_PDF_IMPRESION_H
#define NOMINA_PDF_IMPRESION_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// libharu's handle types, declared as <hpdf.h> declares them so that this
// header brings none of its macros; a program that calls libharu itself
// includes <hpdf.h> itself.
typedef struct _HPDF_Doc_Rec* HPDF_Doc;
typedef struct _HPDF_Dict_Rec* HPDF_Page;
typedef struct _HPDF_Dict_Rec* HPDF_Font;
typedef struct _HPDF_Dict_Rec* HPDF_Image;

namespace nomina::detail {
// What identifies a file that was read: a file rewritten or replaced under
// the same path no longer matches (unless it keeps its size and is
// rewritten within the file system's clock tick).
struct IdentidadArchivo {
  std::uint64_t dispositivo = 0, nodo = 0, largo = 0, modificado = 0;
  bool operator==(const IdentidadArchivo& o) const {
    return dispositivo == o.dispositivo && nodo == o.nodo && largo == o.largo &&
           modificado == o.modificado;
  }
};
struct MotorPdf;
struct LecturaImagen;
}  // namespace nomina::detail

class CL007_IMPRESION {
 public:
  HPDF_Doc documento = nullptr;  // none before opening or when that failed
  float ancho = 0;               // page width
  float alto = 0;                // page height
  HPDF_Font fuente = nullptr;    // current font
  float tamano = 0;              // current font size
  int orientacion = 1;           // 1 portrait, any other value landscape
  std::string archivo;           // written by cerrar_documento
  std::string nombre_fuente;     // base font
  float tamano_base = 0;         // base font size
  HPDF_Page pagina = nullptr;    // current page; none before agregar_pagina
  float x = 0;                   // where the last text begins
  float y = 0;                   // and its baseline
  float desplazamiento = 0;      // push-down of this page's lines
  int paginas = 0;               // pages added
  std::string mensaje;           // the document's last failure, or ""
  int fallos = 0;                // steps of the document that failed
  bool guardado = false;         // whether cerrar_documento wrote the file
  // Images of more pixels than this are refused (imprimir_imagen).
  std::uint64_t limite_pixeles = 40'000'000;

  CL007_IMPRESION() = default;
  // A document never closed is released without being written.
  ~CL007_IMPRESION();
  CL007_IMPRESION(const CL007_IMPRESION&) = delete;
  CL007_IMPRESION& operator=(const CL007_IMPRESION&) = delete;

  // Creates the document that cerrar_documento writes to `ruta`; no page
  // exists yet. With a width or height of 0 the pages are US Letter (612 x
  // 792, or 792 x 612 when the orientation is not 1); otherwise every page is
  // ancho_pagina x alto_pagina, whatever the orientation. The base font is a
  // standard font or a TrueType file (see above). Clears mensaje, fallos and
  // guardado. 0 when opened; 1 with mensaje "No es posible crear documento
  // pdf." when a size is NaN or infinite or libharu cannot create it. An
  // unknown base font still opens (0), sets mensaje "No es posible cargar
  // fuente pdf: " + name, and texts without a font of their own are then not
  // printed.
  int abrir_documento(float ancho_pagina, float alto_pagina,
                      int orientacion_pagina, std::string fuente_base,
                      float tamano_fuente, std::string ruta);

  // Title, author and creating program, as PDF readers show them, and the
  // creation date: the present moment of the library's clock (the one hoy
  // reads), local time without a time zone. An empty
  // text leaves its entry as it is. Texts are UTF-8 or Latin, as for
  // printing. A text written the same in Latin-1 and PDFDocEncoding is
  // stored in PDFDocEncoding, any other in UTF-16BE (characters beyond
  // U+FFFF included), as PDF readers read both.
  //   pdf.informacion_documento("Recibo de nómina 2024-01", "Recursos Humanos",
  //                             "recibos_nomina");
  void informacion_documento(std::string titulo, std::string autor,
                             std::string creador);

  // Adds a page, makes it current and resets x, y and desplazamiento. Does
  // nothing when no document is open.
  void agregar_pagina();

  // Prints `texto` at pos_x and, in modo 1, at the coordinate pos_y; in any
  // other modo pos_y is a line number, placed with the size in force before
  // this call. A font name or a size (not "" / 0) applies to this text only;
  // afterwards the base font and size are back (an unknown name keeps the
  // current font and sets mensaje). In modo 2 a size larger than the current
  // one pushes this line and every later line of the page down by the
  // difference. 1 when printed; 0 when the baseline falls below y = 20, or
  // there is no page or usable font. A position or size that is NaN or
  // infinite prints nothing, returns 0 and sets mensaje "No es posible
  // imprimir texto pdf.".
  int imprimir_texto(std::string texto, int modo, float pos_x, float pos_y,
                     std::string nombre, float tamano_texto);

  // As imprimir_texto, but the text ends at pos_x (imprimir_derecha) or is
  // centred on it (imprimir_centrado), measured in the font and size it is
  // printed in; x is then where the text begins. A column of amounts and a
  // title centred on the page:
  //   pdf.imprimir_derecha("7,500.00", 2, 480, 11, "", 8);
  //   pdf.imprimir_derecha("937.50", 2, 480, 12, "", 8);
  //   pdf.imprimir_centrado("RECIBO", 2, 306, 1, "Helvetica-Bold", 12);
  int imprimir_derecha(std::string texto, int modo, float pos_x, float pos_y,
                       std::string nombre, float tamano_texto);
  int imprimir_centrado(std::string texto, int modo, float pos_x, float pos_y,
                        std::string nombre, float tamano_texto);

  // The width in points of `texto` printed in the font `nombre` ("": the
  // base font) at the size tamano_texto (0: the base size), as the printing
  // operations measure it; nothing is printed. 0 without a document or a
  // usable font; 0 and mensaje "No es posible medir texto pdf." for a size
  // that is NaN or infinite. An unknown name measures in the base font and
  // sets mensaje.
  //   pdf.ancho_texto("MMMM", "Courier", 10) == 24   // 4 x 600 / 1000 x 10
  float ancho_texto(std::string texto, std::string nombre, float tamano_texto);

  // A straight line from (x1, y1) to (x2, y2); in modo 2 a horizontal one at
  // y(linea) + ajuste instead of y1 and y2. Grosor 0 is a black hairline;
  // any other width is a light grey (0.9) bar. A coordinate or width that is
  // NaN or infinite draws nothing and sets mensaje "No es posible imprimir
  // linea pdf.".
  void imprimir_linea(int modo, float x1, float y1, float x2, float y2,
                      float linea, float grosor, float ajuste);

  // Draws a PNG (tipo 1) or JPEG (any other tipo) file with its lower left
  // corner at (pos_x, pos_y), shrunk to the box on each axis separately but
  // never drawn larger than one point per pixel. An image of more than
  // limite_pixeles pixels (40 million unless set otherwise: any real logo or
  // photograph) is refused from its header, before it is decoded. A PNG is
  // then decoded whole with libpng (at most 5 bytes a pixel while it is) and
  // stored as 8-bit grey or RGB pixels as the file holds them (a gAMA chunk
  // is not applied), its alpha channel or transparent colour as a soft mask;
  // a JPEG is decoded to its end with libjpeg (1, 3 or 4 components) and
  // stored as it is. A file that fails (missing, not a regular file, not an
  // image of that kind, damaged, truncated or too large) draws nothing and
  // sets mensaje "No es posible cargar imagen pdf: " + path; libharu never
  // sees its bytes. A box or position that is NaN or infinite draws nothing
  // and sets mensaje "No es posible dibujar imagen pdf: " + path. A file is
  // stored once in the document however often it is drawn, and found again
  // by its path and the identity of the file: a file rewritten or replaced
  // under the same path is loaded again, the pages printed before keeping
  // the old image.
  void imprimir_imagen(std::string ruta, int tipo, float ancho_caja,
                       float alto_caja, float pos_x, float pos_y);

  // Writes the file and releases the document; guardado tells whether the
  // file was written. When it was not, mensaje is "No es posible guardar
  // documento pdf: " + path; otherwise mensaje and fallos keep what the
  // document's earlier steps left (an empty mensaje: nothing failed).
  void cerrar_documento();

 private:
  // An image file stored in the document.
  struct ImagenGuardada {
    int tipo = 0;  // 1 PNG, 2 JPEG
    nomina::detail::IdentidadArchivo identidad;
    HPDF_Image imagen = nullptr;
    float ancho = 0, alto = 0;  // pixels
  };

  int imprimir(const std::string& texto, int modo, float pos_x, float pos_y,
               const std::string& nombre, float tamano_texto, float alinear);
  HPDF_Font cargar_fuente(const std::string& nombre);
  const char* cargar_truetype(const std::string& ruta);
  float medir(HPDF_Font con, const std::string& codificado, float tamano_texto);
  const ImagenGuardada* cargar_imagen(const std::string& ruta, int tipo);
  float y_linea(float linea) const;
  void empezar_paso() { paso_fallido_ = false; }
  void registrar(const std::string& texto);
  bool fallo(const std::string& texto);
  void soltar();
  void poner_fuente();

  // The libharu handle the document is made in: handles outlive their
  // documents, and the next document opened takes one back with the fonts
  // it has loaded.
  nomina::detail::MotorPdf* motor_ = nullptr;
  // The fonts and images of the open document, by name and by path.
  std::unordered_map<std::string, HPDF_Font> fuentes_;
  std::unordered_map<std::string, ImagenGuardada> imagenes_;
  // What the streams of the document's PNG images read when it is written.
  std::vector<std::shared_ptr<nomina::detail::LecturaImagen>> lecturas_;
  // The font and size the current page has set, or nullptr.
  HPDF_Font fuente_pagina_ = nullptr;
  float tamano_pagina_ = 0;
  bool paso_fallido_ = false;  // the current step has counted its failure
};

#endif  // NOMINA_PDF_IMPRESION_H
