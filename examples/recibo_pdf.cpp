// A one-page payslip printed with CL007_IMPRESION: a logo, a grey header bar,
// lines of text in two sizes, accented names and the net amount in words.
//
//   recibo_pdf [salida.pdf]        (default: recibo.pdf)
//
// The source is UTF-8, as the texts it prints. The logo is a small PNG that the
// program writes next to the PDF before printing it, so the example needs no
// files of its own.
#include <nomina.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// ---- A minimal PNG writer (RGB, 8 bits, stored deflate blocks) ----------

std::uint32_t crc32(const std::string& datos) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : datos) {
    crc ^= b;
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void poner32(std::string& s, std::uint32_t v) {
  for (int desp = 24; desp >= 0; desp -= 8)
    s.push_back(static_cast<char>(v >> desp));
}

void trozo(std::string& png, const char* tipo, const std::string& datos) {
  poner32(png, static_cast<std::uint32_t>(datos.size()));
  const std::string cuerpo = tipo + datos;
  png += cuerpo;
  poner32(png, crc32(cuerpo));
}

// zlib stream of `crudo` in uncompressed blocks of at most 65535 bytes.
std::string zlib_sin_comprimir(const std::string& crudo) {
  std::string z = "\x78\x01";
  std::size_t pos = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, crudo.size() - pos);
    const bool ultimo = pos + n == crudo.size();
    z.push_back(ultimo ? 1 : 0);
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(crudo, pos, n);
    pos += n;
  } while (pos < crudo.size());
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : crudo) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  poner32(z, (b << 16) | a);
  return z;
}

// A 96 x 48 logo: a dark blue field with a lighter diagonal band.
bool escribir_logo(const std::string& ruta) {
  const int ancho = 96, alto = 48;
  std::string crudo;
  for (int j = 0; j < alto; ++j) {
    crudo.push_back('\0');  // no filter
    for (int i = 0; i < ancho; ++i) {
      const bool banda = (i - 2 * j + 96) % 48 < 12;
      crudo.push_back(static_cast<char>(banda ? 120 : 20));
      crudo.push_back(static_cast<char>(banda ? 170 : 50));
      crudo.push_back(static_cast<char>(banda ? 230 : 110));
    }
  }
  std::string cabecera;
  poner32(cabecera, ancho);
  poner32(cabecera, alto);
  cabecera += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  std::string png = "\x89PNG\r\n\x1a\n";
  trozo(png, "IHDR", cabecera);
  trozo(png, "IDAT", zlib_sin_comprimir(crudo));
  trozo(png, "IEND", "");
  std::ofstream f(ruta, std::ios::binary);
  f << png;
  return static_cast<bool>(f.flush());
}

// ---- The payslip ------------------------------------------------------------

struct Concepto {
  const char* clave;
  const char* descripcion;
  const char* importe;
};

constexpr Concepto kPercepciones[] = {
    {"P001", "Sueldo quincenal", "7,500.00"},
    {"P010", "Prima vacacional", "937.50"},
    {"P022", "Compensación por años de servicio", "350.00"},
};
constexpr Concepto kDeducciones[] = {
    {"D001", "ISR retenido", "1,102.40"},
    {"D002", "Cuota obrera IMSS", "215.60"},
};

}  // namespace

int main(int argc, char** argv) {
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

  // Detail lines in a smaller size, amounts right-aligned by hand in Courier.
  float linea = 10;
  auto detalle = [&](const char* titulo, const auto& conceptos) {
    pdf.imprimir_texto(titulo, 2, 20, linea, "Helvetica-Bold", 0);
    pdf.imprimir_linea(2, 20, 0, 592, 0, linea, 0, -3);
    ++linea;
    for (const Concepto& c : conceptos) {
      pdf.imprimir_texto(c.clave, 2, 30, linea, "", 8);
      pdf.imprimir_texto(c.descripcion, 2, 70, linea, "", 8);
      pdf.imprimir_texto(CL002_CADENAS::justificar(c.importe, 12, ' '), 2, 480,
                         linea, "Courier", 8);
      ++linea;
    }
    ++linea;
  };
  detalle("Percepciones", kPercepciones);
  detalle("Deducciones", kDeducciones);

  pdf.imprimir_linea(2, 20, 0, 592, 0, linea, 14, 3);
  pdf.imprimir_texto("Neto a pagar:", 2, 24, linea, "Helvetica-Bold", 0);
  pdf.imprimir_texto(CL002_CADENAS::justificar("7,469.50", 12, ' '), 2, 462,
                     linea, "Courier-Bold", 0);
  linea += 2;
  // The net amount in words.
  pdf.imprimir_texto("(" + CL001_NUMEROS::numtxt_importe("7469.50", 1) + ")", 2,
                     20, linea, "", 8);

  linea += 6;
  pdf.imprimir_linea(2, 200, 0, 412, 0, linea, 0, 12);
  pdf.imprimir_texto("Firma de conformidad del empleado", 2, 232, linea, "", 8);

  pdf.cerrar_documento();
  std::remove(logo.c_str());
  if (!pdf.mensaje.empty()) {
    std::printf("%s\n", pdf.mensaje.c_str());
    return 1;
  }
  std::printf("Recibo escrito en: %s\n", salida.c_str());
  return 0;
}
