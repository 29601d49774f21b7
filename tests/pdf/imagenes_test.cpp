// Images on PDF pages: PNG and JPEG files drawn, stored once, compressed,
// checked before libharu reads them, and drawn as libharu itself draws them.
#include <gtest/gtest.h>
#include <hpdf.h>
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

#include "nomina/pdf/impresion.h"
#include "pdf_prueba.h"
#include "support/hijo.h"
#include "support/reloj.h"
#include "support/temporal.h"

namespace {

using namespace pdf_prueba;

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
  // A few hundred bytes that declare 65500 x 65500 pixels.
  const string chico = ruta("chico.jpg");
  ASSERT_TRUE(escribir_jpeg(chico, 8, 8));
  string jpeg_enorme = leer_archivo(chico);
  const auto sof_chico = jpeg_enorme.find("\xFF\xC0");
  ASSERT_NE(sof_chico, string::npos);
  for (int i : {5, 7}) jpeg_enorme.replace(sof_chico + i, 2, "\xFF\xDC");
  // Cut right after the header of the scan, and halfway through the scan.
  const auto sos = jpeg_bytes.find("\xFF\xDA");
  ASSERT_NE(sos, string::npos);
  const std::size_t fin_cabecera =
      sos + 2 + (static_cast<unsigned char>(jpeg_bytes[sos + 2]) << 8) +
      static_cast<unsigned char>(jpeg_bytes[sos + 3]);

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
      // Decoded, these would take gigabytes; they are refused from their
      // headers, before any buffer is made for their pixels.
      {"PNG de 1 bit, 30000 x 30000 en 109 KB",
       png_enorme(30000, 30000, 1, PNG_COLOR_TYPE_GRAY), 1, false},
      {"PNG de 1 bit, 46000 x 46000",
       png_enorme(46000, 46000, 1, PNG_COLOR_TYPE_GRAY), 1, false},
      {"PNG de paleta, 32767 x 32767",
       png_enorme(32767, 32767, 1, PNG_COLOR_TYPE_PALETTE), 1, false},
      {"JPEG de 65500 x 65500 en pocos bytes", jpeg_enorme, 2, false},
      // A JPEG is decoded to its end before it is stored.
      {"JPEG cortado tras la cabecera del barrido",
       jpeg_bytes.substr(0, fin_cabecera), 2, false},
      {"JPEG cortado a mitad del barrido",
       jpeg_bytes.substr(0, (fin_cabecera + jpeg_bytes.size()) / 2), 2, false},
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

// Images of more than limite_pixeles pixels (40 million unless the program
// sets another figure) are refused from their headers; a program that needs
// larger ones raises the limit.
TEST_F(Impresion, LimiteDePixelesDeLasImagenes) {
  const string png = ruta("grande.png");
  ASSERT_TRUE(
      escribir_archivo(png, png_enorme(7000, 7000, 1, PNG_COLOR_TYPE_GRAY)));
  const string jpeg = ruta("grande.jpg");
  ASSERT_TRUE(escribir_jpeg(jpeg, 7000, 7000));
  for (const auto& [imagen, tipo] : {std::pair{png, 1}, std::pair{jpeg, 2}}) {
    SCOPED_TRACE(imagen);
    CL007_IMPRESION pdf;
    EXPECT_EQ(pdf.limite_pixeles, 40'000'000u);
    const string archivo = abrir_carta(pdf);
    pdf.imprimir_imagen(imagen, tipo, 100, 100, 20, 600);
    EXPECT_EQ(pdf.mensaje, "No es posible cargar imagen pdf: " + imagen);
    pdf.limite_pixeles = 50'000'000;
    pdf.imprimir_imagen(imagen, tipo, 100, 100, 20, 400);
    pdf.cerrar_documento();
    EXPECT_EQ(pdf.fallos, 1);
    const auto imagenes = listar_imagenes(archivo);
    ASSERT_EQ(imagenes.size(), 1u);
    EXPECT_EQ(imagenes[0].ancho, 7000);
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

}  // namespace
