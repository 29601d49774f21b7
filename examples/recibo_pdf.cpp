// A one-page payslip printed with CL007_IMPRESION: a logo, a grey header bar,
// lines of text in two sizes, accented names, the perceptions and deductions
// with their amounts right-aligned on one column, their totals, the net
// amount and the net amount in words.
//
//   recibo_pdf [salida.pdf]        (default: recibo.pdf)
//   recibo_pdf --help | --version
//
// The source is UTF-8, as the texts it prints. The logo is a small PNG that
// the program writes with libpng next to the PDF before printing it, so the
// example needs no files of its own. Exit status 0 when the payslip was
// written whole; 1, with the reason, otherwise.
#include <nomina/nomina.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

NOMINA_PROGRAMA("recibo_pdf");

namespace {

const char kAyuda[] =
    "Uso: recibo_pdf [SALIDA]\n"
    "     recibo_pdf --help | --version\n"
    "\n"
    "Imprime en SALIDA (recibo.pdf si no se indica) un recibo de nómina de\n"
    "ejemplo de una página: logotipo, encabezado, percepciones y deducciones "
    "con\n"
    "sus totales, el neto en cifras y en letras. El logotipo, un PNG, se "
    "escribe\n"
    "junto al PDF (SALIDA.logo.png) y se borra al terminar. No usa base de "
    "datos.\n"
    "\n"
    "Ejemplo:\n"
    "  recibo_pdf /tmp/recibo.pdf && pdftotext -layout /tmp/recibo.pdf -\n"
    "\n"
    "Estado de salida:\n"
    "  0  el recibo se escribió completo\n"
    "  1  no se pudo escribir el logotipo o el recibo (el mensaje dice por "
    "qué)\n"
    "\n"
    "Más información: man recibo_pdf\n";

// A 96 x 48 logo: a dark blue field with a lighter diagonal band.
bool escribir_logo(const std::string& ruta) {
  png_image imagen{};
  imagen.version = PNG_IMAGE_VERSION;
  imagen.width = 96;
  imagen.height = 48;
  imagen.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixeles(PNG_IMAGE_SIZE(imagen));
  for (int j = 0; j < 48; ++j)
    for (int i = 0; i < 96; ++i) {
      const bool banda = (i - 2 * j + 96) % 48 < 12;
      png_byte* p = &pixeles[3 * (j * 96 + i)];
      p[0] = banda ? 120 : 20;
      p[1] = banda ? 170 : 50;
      p[2] = banda ? 230 : 110;
    }
  return png_image_write_to_file(&imagen, ruta.c_str(), 0, pixeles.data(), 0,
                                 nullptr) != 0;
}

// An amount as the payslip prints it, rounded to cents with thousands
// separators: "7,500.00", "-215.60".
std::string importe(const CL008_IMPORTE& a) {
  return a.a_centavos().con_separadores();
}

struct Concepto {
  const char* clave;
  const char* descripcion;
  const char* importe;  // as the database server writes a DECIMAL
};

const std::vector<Concepto> kPercepciones = {
    {"P001", "Sueldo quincenal", "7500.00000"},
    {"P010", "Prima vacacional", "937.50000"},
    {"P022", "Compensación por años de servicio", "350.00000"},
};
const std::vector<Concepto> kDeducciones = {
    {"D001", "ISR retenido", "1102.40000"},
    {"D002", "Cuota obrera IMSS", "215.60000"},
};

// Right edge of the amounts' column, and of the page's text.
constexpr float kColumna = 560;

}  // namespace

int main(int argc, char** argv) {
  const int respuesta = ayuda_o_version(argc, argv, kAyuda);
  if (respuesta >= 0) return respuesta;
  const std::string salida = argc > 1 ? argv[1] : "recibo.pdf";
  const std::string logo = salida + ".logo.png";
  if (!escribir_logo(logo)) {
    std::printf("No es posible escribir el logotipo: %s\n", logo.c_str());
    return 1;
  }

  CL007_IMPRESION pdf;
  if (pdf.abrir_documento(0, 0, 1, "Helvetica", 10, salida) != 0) {
    std::printf("%s\n", pdf.mensaje.c_str());
    return 1;
  }
  pdf.informacion_documento("Recibo de nómina - Quincena 01/2024",
                            "Construcciones del Bajío, S.A. de C.V.",
                            "recibo_pdf");
  pdf.agregar_pagina();

  // Header: logo at the top right, company in a larger bold face, grey bar.
  pdf.imprimir_imagen(logo, 1, 96, 48, 496, 724);
  pdf.imprimir_texto("Construcciones del Bajío, S.A. de C.V.", 2, 20, 1,
                     "Helvetica-Bold", 14);
  pdf.imprimir_texto("RFC CBA010203XY4   León, Guanajuato", 2, 20, 2, "", 0);
  pdf.imprimir_linea(2, 20, 0, 480, 0, 4, 16, 3);
  pdf.imprimir_texto("RECIBO DE NÓMINA  -  Quincena 01/2024", 2, 24, 4,
                     "Helvetica-Bold", 0);

  pdf.imprimir_texto("Empleado: María José Ibáñez Núñez", 2, 20, 6, "", 0);
  pdf.imprimir_texto(
      "Número: 000153   CURP: IANM850412MGTBXR09   NSS: 12345678901", 2, 20, 7,
      "", 0);
  pdf.imprimir_texto(
      "Periodo: 01/01/2024 al 15/01/2024   Puesto: Jefa de almacén", 2, 20, 8,
      "", 0);

  // Detail lines in a smaller size, each amount ending on the column; the
  // total of each group under it, in bold.
  float linea = 10;
  auto detalle = [&](const char* titulo, const char* total,
                     const std::vector<Concepto>& conceptos,
                     CL008_IMPORTE* resultado) {
    pdf.imprimir_texto(titulo, 2, 20, linea, "Helvetica-Bold", 0);
    pdf.imprimir_linea(2, 20, 0, 592, 0, linea, 0, -3);
    ++linea;
    CL008_IMPORTE suma;
    for (const Concepto& c : conceptos) {
      CL008_IMPORTE a;
      if (CL008_IMPORTE::leer(c.importe, &a) == 0 || suma.sumar(a) == 0)
        return false;
      pdf.imprimir_texto(c.clave, 2, 30, linea, "", 8);
      pdf.imprimir_texto(c.descripcion, 2, 70, linea, "", 8);
      pdf.imprimir_derecha(importe(a), 2, kColumna, linea, "", 8);
      ++linea;
    }
    pdf.imprimir_texto(total, 2, 70, linea, "Helvetica-Bold", 8);
    pdf.imprimir_derecha(importe(suma), 2, kColumna, linea, "Helvetica-Bold",
                         8);
    linea += 2;
    *resultado = suma;
    return true;
  };
  CL008_IMPORTE percepciones, deducciones, neto;
  if (!detalle("Percepciones", "Total de percepciones", kPercepciones,
               &percepciones) ||
      !detalle("Deducciones", "Total de deducciones", kDeducciones,
               &deducciones) ||
      neto.sumar(percepciones) == 0 || neto.restar(deducciones) == 0) {
    std::printf("Importe no valido en el recibo.\n");
    return 1;
  }

  pdf.imprimir_linea(2, 20, 0, 592, 0, linea, 14, 3);
  pdf.imprimir_texto("Neto a pagar:", 2, 24, linea, "Helvetica-Bold", 0);
  pdf.imprimir_derecha(importe(neto), 2, kColumna, linea, "Helvetica-Bold", 0);
  linea += 2;
  // The net amount in words.
  pdf.imprimir_texto("(" + neto.en_letras(1) + ")", 2, 20, linea, "", 8);

  linea += 6;
  pdf.imprimir_linea(2, 200, 0, 412, 0, linea, 0, 12);
  pdf.imprimir_centrado("Firma de conformidad del empleado", 2, 306, linea, "",
                        8);

  pdf.cerrar_documento();
  std::remove(logo.c_str());
  // A failure of any step (the logo, a font) is still there after closing.
  if (!pdf.guardado || pdf.fallos > 0) {
    std::printf("%s\n", pdf.mensaje.c_str());
    return 1;
  }
  std::printf("Recibo escrito en: %s\n", salida.c_str());
  return 0;
}
