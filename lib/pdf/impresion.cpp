// PDF printing over libharu.
//
// libharu is used without an error handler: a failed call records its error
// in the document, and while an error is recorded the document refuses every
// further call, saving included. Each operation therefore checks the document
// after its libharu calls, turns a recorded error into `mensaje` and clears
// it, so that one bad font name or image file skips only its own step.
#include "nomina/pdf/impresion.h"

#include <hpdf.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "nomina/pdf/winansi.h"

namespace {

constexpr float kMargen = 20;  // top, left and bottom margin
// One byte per character, which is why imprimir_texto passes its text through a_winansi before
// drawing it.
constexpr const char* kCodificacion = "WinAnsiEncoding";
constexpr float kGrisBarra = 0.9f;

constexpr const char* kNoCrear = "No es posible crear documento pdf.";
constexpr const char* kNoGuardar = "No es posible guardar documento pdf: ";
constexpr const char* kNoFuente = "No es posible cargar fuente pdf: ";
constexpr const char* kNoImagen = "No es posible cargar imagen pdf: ";
constexpr const char* kNoPagina = "No es posible agregar pagina pdf.";
constexpr const char* kNoTexto = "No es posible imprimir texto pdf.";
constexpr const char* kNoLinea = "No es posible imprimir linea pdf.";

// Bitwise CRC-32 with the low bit first, as PNG chunks store it. The term 0u - (crc & 1u) is all
// ones when the low bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t crc32(const unsigned char* datos, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= datos[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG integers are big-endian: bytes 00 00 00 0D give 13. The bytes are widened to unsigned 32
// bits before shifting so that a high first byte does not shift into the sign of an int.
std::uint32_t leer32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
         (std::uint32_t{p[2]} << 8) | p[3];
}

// libharu decodes PNG files through libpng without a recovery point, so a
// damaged file makes libpng abort the whole process. Only a file whose chunks
// are all complete and carry the right checksum, from IHDR to IEND, is handed
// over; that rules out truncated and corrupted files.
bool png_integro(const std::string& ruta) {
  // A file that cannot be opened reads as empty and fails the length test below.
  std::ifstream f(ruta, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)),
                          std::istreambuf_iterator<char>());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  static const unsigned char kFirma[] = {0x89, 'P',  'N',  'G',
                                         '\r', '\n', 0x1A, '\n'};
  if (n < 8 || !std::equal(kFirma, kFirma + 8, p)) return false;
  // Twelve bytes is the smallest chunk: length, type and checksum with no data. pos never passes
  // n, because largo is checked first, so the unsigned n - pos cannot wrap.
  for (std::size_t pos = 8; n - pos >= 12;) {
    const std::uint32_t largo = leer32(p + pos);
    // Compared by subtraction, since adding to a huge declared length could overflow.
    if (largo > n - pos - 12) return false;
    const unsigned char* tipo = p + pos + 4;
    // The checksum covers the type and the data but not the length field, hence largo + 4 bytes
    // starting at tipo.
    if (crc32(tipo, largo + 4) != leer32(tipo + 4 + largo)) return false;
    const std::string nombre(reinterpret_cast<const char*>(tipo), 4);
    if (pos == 8 && nombre != "IHDR") return false;
    // Whatever follows IEND is not examined.
    if (nombre == "IEND") return true;
    pos += 12 + largo;
  }
  return false;
}

}  // namespace

CL007_IMPRESION::~CL007_IMPRESION() {
  // A document that was never closed is released here without being saved.
  if (documento != nullptr) HPDF_Free(documento);
}

// Callers that ignore the result still need the call: it clears the error that would block the
// next operation. With no error, mensaje keeps its earlier text.
bool CL007_IMPRESION::fallo(const std::string& texto) {
  if (documento == nullptr || HPDF_GetError(documento) == HPDF_OK) return false;
  mensaje = texto;
  HPDF_ResetError(documento);
  return true;
}

// The returned font belongs to the document and is invalid once the document is freed.
HPDF_Font CL007_IMPRESION::cargar_fuente(const std::string& nombre) {
  HPDF_Font cargada = HPDF_GetFont(documento, nombre.c_str(), kCodificacion);
  if (fallo(kNoFuente + nombre)) return nullptr;
  return cargada;
}

float CL007_IMPRESION::y_linea(float linea) const {
  return alto - kMargen - tamano * linea - (linea - 1) - desplazamiento;
}

int CL007_IMPRESION::abrir_documento(float ancho_pagina, float alto_pagina,
                                     int orientacion_pagina,
                                     std::string fuente_base,
                                     float tamano_fuente, std::string ruta) {
  // Reopening discards an unsaved document. The page and font handles die with it, so both are
  // reset.
  if (documento != nullptr) HPDF_Free(documento);
  pagina = nullptr;
  fuente = nullptr;
  paginas = 0;
  mensaje.clear();

  documento = HPDF_New(nullptr, nullptr);
  if (documento == nullptr) {
    mensaje = kNoCrear;
    return 1;
  }
  ancho = ancho_pagina;
  alto = alto_pagina;
  orientacion = orientacion_pagina;
  // A base font that fails to load does not fail the opening: the result is still 0, with the
  // reason in mensaje and fuente null.
  fuente = cargar_fuente(fuente_base);
  tamano = tamano_fuente;
  archivo = ruta;
  // Kept so that imprimir_texto can go back to them after a call with its own font or size.
  nombre_fuente = fuente_base;
  tamano_base = tamano_fuente;
  return 0;
}

void CL007_IMPRESION::agregar_pagina() {
  if (documento == nullptr) return;
  pagina = HPDF_AddPage(documento);
  if (fallo(kNoPagina) || pagina == nullptr) {
    pagina = nullptr;
    return;
  }
  HPDF_Page_SetSize(
      pagina, HPDF_PAGE_SIZE_LETTER,
      orientacion == 1 ? HPDF_PAGE_PORTRAIT : HPDF_PAGE_LANDSCAPE);
  // A zero in either dimension adopts the Letter size for both, and later pages reuse the values
  // stored here.
  if (ancho == 0 || alto == 0) {
    ancho = HPDF_Page_GetWidth(pagina);
    alto = HPDF_Page_GetHeight(pagina);
  } else {
    HPDF_Page_SetWidth(pagina, ancho);
    HPDF_Page_SetHeight(pagina, alto);
  }
  if (fuente != nullptr) HPDF_Page_SetFontAndSize(pagina, fuente, tamano);
  fallo(kNoPagina);
  x = kMargen;
  y = alto - kMargen;
  desplazamiento = 0;
  ++paginas;
}

int CL007_IMPRESION::imprimir_texto(std::string texto, int modo, float pos_x,
                                    float pos_y, std::string nombre,
                                    float tamano_texto) {
  if (documento == nullptr || pagina == nullptr) return 0;
  x = pos_x;
  // Mode 1 takes pos_y as a page coordinate; other modes take it as a line number.
  y = modo == 1 ? pos_y : y_linea(pos_y);

  const bool cambio = !nombre.empty() || tamano_texto != 0;
  if (cambio) {
    if (tamano_texto > tamano && modo == 2) {
      const float d = tamano_texto - tamano;
      y -= d;
      desplazamiento += d;
    }
    if (!nombre.empty()) {
      HPDF_Font otra = cargar_fuente(nombre);
      // An unknown font name leaves the current font in use, so the text is still printed.
      if (otra != nullptr) fuente = otra;
    }
    if (tamano_texto != 0) tamano = tamano_texto;
    if (fuente != nullptr) HPDF_Page_SetFontAndSize(pagina, fuente, tamano);
    fallo(kNoTexto);
  }

  int impreso = 0;
  // Text below the bottom margin is not drawn and the result is 0.
  if (y >= kMargen && fuente != nullptr) {
    const std::string en_winansi = nomina::detail::a_winansi(texto);
    HPDF_Page_BeginText(pagina);
    HPDF_Page_TextOut(pagina, x, y, en_winansi.c_str());
    HPDF_Page_EndText(pagina);
    impreso = fallo(kNoTexto) ? 0 : 1;
  }

  // Font and size last for this call only; desplazamiento stays until the next page.
  if (cambio) {
    fuente = cargar_fuente(nombre_fuente);
    tamano = tamano_base;
    if (fuente != nullptr) HPDF_Page_SetFontAndSize(pagina, fuente, tamano);
    fallo(kNoTexto);
  }
  return impreso;
}

void CL007_IMPRESION::imprimir_linea(int modo, float x1, float y1, float x2,
                                     float y2, float linea, float grosor,
                                     float ajuste) {
  if (documento == nullptr || pagina == nullptr) return;
  // Mode 2 ignores y1 and y2 and draws a horizontal line at a text line's height; a positive
  // ajuste raises it.
  if (modo == 2) y1 = y2 = y_linea(linea) + ajuste;
  if (grosor == 0)
    HPDF_Page_SetRGBStroke(pagina, 0, 0, 0);
  else
    HPDF_Page_SetRGBStroke(pagina, kGrisBarra, kGrisBarra, kGrisBarra);
  HPDF_Page_SetLineWidth(pagina, grosor);
  HPDF_Page_MoveTo(pagina, x1, y1);
  HPDF_Page_LineTo(pagina, x2, y2);
  HPDF_Page_Stroke(pagina);
  fallo(kNoLinea);
}

void CL007_IMPRESION::imprimir_imagen(std::string ruta, int tipo,
                                      float ancho_caja, float alto_caja,
                                      float pos_x, float pos_y) {
  if (documento == nullptr || pagina == nullptr) return;
  if (tipo == 1 && !png_integro(ruta)) {
    mensaje = kNoImagen + ruta;
    return;
  }
  HPDF_Image imagen = tipo == 1
                          ? HPDF_LoadPngImageFromFile(documento, ruta.c_str())
                          : HPDF_LoadJpegImageFromFile(documento, ruta.c_str());
  if (fallo(kNoImagen + ruta) || imagen == nullptr) {
    mensaje = kNoImagen + ruta;
    return;
  }
  // Each side is limited separately and never enlarged: a 400x100 image in a 200x200 box is drawn
  // 200x100.
  const float ancho_dibujo =
      std::min(ancho_caja, static_cast<float>(HPDF_Image_GetWidth(imagen)));
  const float alto_dibujo =
      std::min(alto_caja, static_cast<float>(HPDF_Image_GetHeight(imagen)));
  HPDF_Page_DrawImage(pagina, imagen, pos_x, pos_y, ancho_dibujo, alto_dibujo);
  fallo(kNoImagen + ruta);
}

void CL007_IMPRESION::cerrar_documento() {
  if (documento == nullptr) return;
  const HPDF_STATUS guardado = HPDF_SaveToFile(documento, archivo.c_str());
  // A successful save also erases the message of any earlier skipped step.
  if (guardado == HPDF_OK)
    mensaje.clear();
  else
    mensaje = kNoGuardar + archivo;
  // Freed even when saving failed, so a second call does nothing and printing needs
  // abrir_documento again.
  HPDF_Free(documento);
  documento = nullptr;
  pagina = nullptr;
  fuente = nullptr;
}
