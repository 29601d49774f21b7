#include "recibo.h"

#include <algorithm>
#include <vector>

#include "nomina/numbers/numeros.h"
#include "nomina/pdf/impresion.h"

namespace recibos {
namespace {

// The page: US Letter, a 30-point margin on each side.
constexpr float kIzquierda = 30;
constexpr float kDerecha = 582;
constexpr float kMitad = 306;
constexpr float kHolgura = 4;     // between a text and its column's edge
constexpr float kSeparacion = 8;  // between a description and its amount

// The movement rows: the first baseline, the distance between rows, the
// lowest baseline of a page that goes on, and the room the totals, the net,
// the amount in words and the signature need below the last row.
constexpr float kPrimeraFila = 633;
constexpr float kFila = 13;
constexpr float kUltimaFila = 56;
constexpr float kCierre = 150;

constexpr int filas_por_pagina(float abajo) {
  return static_cast<int>((kPrimeraFila - abajo) / kFila) + 1;
}
constexpr int kFilasPagina = filas_por_pagina(kUltimaFila);
constexpr int kFilasUltima = filas_por_pagina(kUltimaFila + kCierre);
static_assert(kFilasUltima >= 20, "the last page holds 20 rows at least");

const char kNegrita[] = "Helvetica-Bold";
const char kPuntos[] = "...";

// A text fitted to `ancho` points: itself, or the longest start of it
// (whole UTF-8 characters) followed by "...".
std::string ajustar(CL007_IMPRESION& pdf, const std::string& texto,
                    const std::string& fuente, float tamano, float ancho) {
  if (pdf.ancho_texto(texto, fuente, tamano) <= ancho) return texto;
  std::size_t largo = texto.size();
  while (largo > 0) {
    do --largo;
    while (largo > 0 &&
           (static_cast<unsigned char>(texto[largo]) & 0xC0) == 0x80);
    const std::string corto = texto.substr(0, largo) + kPuntos;
    if (pdf.ancho_texto(corto, fuente, tamano) <= ancho) return corto;
  }
  return kPuntos;
}

// A text broken at blanks into at most `lineas` lines of `ancho` points;
// the last one shortened when the text goes on.
std::vector<std::string> partir(CL007_IMPRESION& pdf, const std::string& texto,
                                const std::string& fuente, float tamano,
                                float ancho, int lineas) {
  std::vector<std::string> salida;
  std::string resto = texto;
  while (!resto.empty() && static_cast<int>(salida.size()) + 1 < lineas &&
         pdf.ancho_texto(resto, fuente, tamano) > ancho) {
    // The longest run of whole words that fits.
    std::size_t corte = std::string::npos;
    for (std::size_t p = resto.find(' '); p != std::string::npos;
         p = resto.find(' ', p + 1)) {
      if (pdf.ancho_texto(resto.substr(0, p), fuente, tamano) > ancho) break;
      corte = p;
    }
    if (corte == std::string::npos) break;  // one word wider than the line
    salida.push_back(resto.substr(0, corte));
    resto = resto.substr(corte + 1);
  }
  if (!resto.empty())
    salida.push_back(ajustar(pdf, resto, fuente, tamano, ancho));
  return salida;
}

// What the payslip placed, and whether every placement succeeded.
class Hoja {
 public:
  explicit Hoja(CL007_IMPRESION& pdf) : pdf_(pdf) {}

  // Left-aligned in [x, x + ancho], fitted.
  void texto(const std::string& t, float x, float y, float ancho,
             const std::string& fuente = "", float tamano = 0) {
    colocar(pdf_.imprimir_texto(ajustar(pdf_, t, fuente, tamano, ancho), 1, x,
                                y, fuente, tamano));
  }
  // Right-aligned at x, fitted to `ancho`.
  void derecha(const std::string& t, float x, float y, float ancho,
               const std::string& fuente = "", float tamano = 0) {
    colocar(pdf_.imprimir_derecha(ajustar(pdf_, t, fuente, tamano, ancho), 1, x,
                                  y, fuente, tamano));
  }
  // An amount, right-aligned at x, whole or not at all; its width is given.
  float importe(const std::string& t, float x, float y,
                const std::string& fuente = "", float tamano = 0) {
    colocar(pdf_.imprimir_derecha(t, 1, x, y, fuente, tamano));
    return pdf_.ancho_texto(t, fuente, tamano);
  }
  void colocar(int impreso) {
    if (impreso != 1) completo_ = false;
  }
  bool completo() const { return completo_; }

 private:
  CL007_IMPRESION& pdf_;
  bool completo_ = true;
};

// The amounts the payslip printed, as printed.
struct Impresos {
  std::vector<std::string> percepciones, deducciones;
  std::string total_percepciones, total_deducciones, neto;
};

// "12,345.67" back to cents; false for anything else.
bool leer_centavos(const std::string& t, long long* centavos) {
  long long v = 0;
  int decimales = -1;
  std::size_t i = t.rfind("$ ", 0) == 0 ? 2 : 0;
  const bool negativo = i < t.size() && t[i] == '-';
  if (negativo) ++i;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      if (decimales >= 0) ++decimales;
    } else if (c == '.' && decimales < 0) {
      decimales = 0;
    } else if (c != ',' || decimales >= 0) {
      return false;
    }
  }
  if (decimales != 2) return false;
  *centavos = negativo ? -v : v;
  return true;
}

// Every movement printed once, the lines adding up to the printed totals,
// the totals to the printed net, and all of it to the movements read.
bool verificar(const Impresos& im, const Empleado& e, std::string* falla) {
  auto suma = [](const std::vector<std::string>& lineas, long long* total) {
    *total = 0;
    for (const std::string& l : lineas) {
      long long c;
      if (!leer_centavos(l, &c)) return false;
      *total += c;
    }
    return true;
  };
  long long p, d, tp, td, neto;
  const Totales esperado = totales(e);
  if (im.percepciones.size() != e.percepciones.size() ||
      im.deducciones.size() != e.deducciones.size()) {
    *falla = "el recibo no muestra todos los movimientos leidos";
  } else if (!suma(im.percepciones, &p) || !suma(im.deducciones, &d) ||
             !leer_centavos(im.total_percepciones, &tp) ||
             !leer_centavos(im.total_deducciones, &td) ||
             !leer_centavos(im.neto, &neto)) {
    *falla = "el recibo muestra un importe ilegible";
  } else if (p != tp || d != td || tp - td != neto) {
    *falla = "los importes impresos no suman los totales impresos";
  } else if (tp != esperado.percepciones || td != esperado.deducciones) {
    *falla = "los totales impresos no son los de los movimientos leidos";
  } else {
    return true;
  }
  return false;
}

// The header every page carries.
void encabezado(Hoja& h, CL007_IMPRESION& pdf, const Empresa& empresa,
                const std::string& logo, const Nomina& n, const Empleado& e,
                int pagina, int paginas) {
  if (!logo.empty()) pdf.imprimir_imagen(logo, 1, 110, 48, kIzquierda, 724);
  // The company on the left, the payslip and its period on the right.
  constexpr float kEmpresa = 150, kBloque = 396;
  constexpr float kAnchoEmpresa = kBloque - kEmpresa - 12;
  constexpr float kAnchoBloque = kDerecha - kBloque;
  h.texto(empresa.razon_social, kEmpresa, 758, kAnchoEmpresa, kNegrita, 12);
  h.texto("RFC: " + empresa.rfc, kEmpresa, 745, kAnchoEmpresa);
  const std::vector<std::string> domicilio =
      partir(pdf, empresa.domicilio, "", 0, kAnchoEmpresa, 2);
  for (std::size_t i = 0; i < domicilio.size(); ++i)
    h.texto(domicilio[i], kEmpresa, 734 - 11 * static_cast<float>(i),
            kAnchoEmpresa);
  h.derecha("RECIBO DE N\xC3\x93MINA", kDerecha, 758, kAnchoBloque, kNegrita,
            12);
  h.derecha(n.descripcion, kDerecha, 745, kAnchoBloque);
  h.derecha("Periodo del " + n.inicio + " al " + n.fin, kDerecha, 734,
            kAnchoBloque);

  // The employee.
  pdf.imprimir_linea(1, kIzquierda, 712, kDerecha, 712, 0, 16, 0);
  const std::string hoja = "P\xC3\xA1gina " + std::to_string(pagina) + " de " +
                           std::to_string(paginas);
  const float ancho_hoja = pdf.ancho_texto(hoja, "", 0);
  h.derecha(hoja, kDerecha - kHolgura, 709, ancho_hoja);
  h.texto("Empleado: " + e.id + "  " + e.nombre, kIzquierda + kHolgura, 709,
          kDerecha - kIzquierda - ancho_hoja - 3 * kHolgura, kNegrita, 10);
  struct Dato {
    std::string texto;
    float x, y, ancho;
  };
  constexpr float c1 = kIzquierda + kHolgura, c2 = 210, c3 = 400;
  const Dato datos[] = {
      {"RFC: " + e.rfc, c1, 694, c2 - c1 - kHolgura},
      {"CURP: " + e.curp, c2, 694, c3 - c2 - kHolgura},
      {"Seguridad social: " + e.seguridad_social, c3, 694,
       kDerecha - c3 - kHolgura},
      {"Puesto: " + e.puesto, c1, 682, c2 - c1 - kHolgura},
      {"\xC3\x81rea: " + e.area, c2, 682, c3 - c2 - kHolgura},
      {"D\xC3\xAD"
       "as pagados: " +
           (n.dias.empty() ? std::string("-") : n.dias),
       c3, 682, kDerecha - c3 - kHolgura},
      {"Fecha de pago: " + n.fin, c3, 670, kDerecha - c3 - kHolgura},
  };
  for (const Dato& d : datos) h.texto(d.texto, d.x, d.y, d.ancho);

  pdf.imprimir_linea(1, kIzquierda, 654, kDerecha, 654, 0, 14, 0);
  h.texto("PERCEPCIONES", kIzquierda + kHolgura, 651, 200, kNegrita, 9);
  h.texto("DEDUCCIONES", kMitad + 6, 651, 200, kNegrita, 9);
}

// One movement in its half of the row: the amount whole at the right, the
// concept fitted into what is left.
void fila(Hoja& h, CL007_IMPRESION& pdf, const Movimiento& m, float izquierda,
          float derecha, float y, std::vector<std::string>* impresos,
          std::string* falla) {
  const std::string importe = con_miles(a_centavos(m.importe));
  const float ancho = pdf.ancho_texto(importe, "", 0);
  const float resto = derecha - izquierda - ancho - kSeparacion;
  if (resto < 40) {
    *falla = "el importe " + importe + " no cabe en su columna";
    h.colocar(0);
    return;
  }
  h.importe(importe, derecha, y);
  h.texto(m.codigo + "  " + m.descripcion, izquierda, y, resto);
  impresos->push_back(importe);
}

}  // namespace

Totales totales(const Empleado& e) {
  Totales t;
  for (const Movimiento& m : e.percepciones)
    t.percepciones += a_centavos(m.importe);
  for (const Movimiento& m : e.deducciones)
    t.deducciones += a_centavos(m.importe);
  t.neto = t.percepciones - t.deducciones;
  return t;
}

bool imprimir_recibo(const Empresa& empresa, const std::string& logo,
                     const Nomina& n, const Empleado& e,
                     const std::string& ruta, std::string* falla) {
  CL007_IMPRESION pdf;
  if (pdf.abrir_documento(0, 0, 1, "Helvetica", 9, ruta) != 0) {
    *falla = pdf.mensaje;
    return false;
  }
  pdf.informacion_documento(
      "Recibo de n\xC3\xB3mina " + n.referencia + " " + e.id,
      empresa.razon_social, "recibos_nomina");

  // The rows, and the pages they take: full pages, then a last one that
  // leaves room for the totals.
  const int filas =
      static_cast<int>(std::max(e.percepciones.size(), e.deducciones.size()));
  int paginas = 1;
  while (kFilasPagina * (paginas - 1) + kFilasUltima < filas) ++paginas;

  Hoja h(pdf);
  Impresos im;
  std::string falla_fila;
  int siguiente = 0;
  float y = kPrimeraFila;
  for (int pagina = 1; pagina <= paginas; ++pagina) {
    pdf.agregar_pagina();
    encabezado(h, pdf, empresa, logo, n, e, pagina, paginas);
    const int cabe = pagina < paginas ? kFilasPagina : kFilasUltima;
    y = kPrimeraFila;
    for (int k = 0; k < cabe && siguiente < filas; ++k, ++siguiente) {
      const auto i = static_cast<std::size_t>(siguiente);
      if (i < e.percepciones.size())
        fila(h, pdf, e.percepciones[i], kIzquierda + kHolgura, kMitad - 6, y,
             &im.percepciones, &falla_fila);
      if (i < e.deducciones.size())
        fila(h, pdf, e.deducciones[i], kMitad + 6, kDerecha - kHolgura, y,
             &im.deducciones, &falla_fila);
      y -= kFila;
    }
    if (pagina < paginas)
      h.derecha(
          "Contin\xC3\xBA"
          "a en la p\xC3\xA1gina siguiente",
          kDerecha - kHolgura, 36, 300, "", 8);
  }

  // The totals, the net in figures and in words, the signature.
  const Totales t = totales(e);
  im.total_percepciones = con_miles(t.percepciones);
  im.total_deducciones = con_miles(t.deducciones);
  im.neto = con_miles(t.neto);
  y -= 4;
  pdf.imprimir_linea(1, kIzquierda, y + 9, kDerecha, y + 9, 0, 0, 0);
  const float ancho_tp =
      h.importe(im.total_percepciones, kMitad - 6, y - 2, kNegrita, 9);
  h.texto("Total de percepciones", kIzquierda + kHolgura, y - 2,
          kMitad - 6 - kIzquierda - kHolgura - ancho_tp - kSeparacion, kNegrita,
          9);
  const float ancho_td =
      h.importe(im.total_deducciones, kDerecha - kHolgura, y - 2, kNegrita, 9);
  h.texto("Total de deducciones", kMitad + 6, y - 2,
          kDerecha - kHolgura - kMitad - 6 - ancho_td - kSeparacion, kNegrita,
          9);

  y -= 30;
  pdf.imprimir_linea(1, kMitad, y + 4, kDerecha, y + 4, 0, 18, 0);
  h.texto("NETO A PAGAR", kMitad + 6, y, 100, kNegrita, 11);
  h.importe("$ " + im.neto, kDerecha - kHolgura, y, kNegrita, 11);
  const std::vector<std::string> letras =
      partir(pdf, "(" + CL001_NUMEROS::numtxt_importe(decimal(t.neto), 1) + ")",
             "", 8, kDerecha - kIzquierda - 2 * kHolgura, 3);
  for (std::size_t i = 0; i < letras.size(); ++i)
    h.texto(letras[i], kIzquierda + kHolgura,
            y - 22 - 10 * static_cast<float>(i),
            kDerecha - kIzquierda - 2 * kHolgura, "", 8);

  pdf.imprimir_linea(1, 380, y - 80, kDerecha, y - 80, 0, 0, 0);
  h.texto("Recib\xC3\xAD de conformidad", 440, y - 92, 140, "", 8);
  pdf.cerrar_documento();

  if (!pdf.guardado || pdf.fallos > 0) {
    *falla = pdf.mensaje;
  } else if (!falla_fila.empty()) {
    *falla = falla_fila;
  } else if (!h.completo()) {
    *falla = "un texto del recibo no se pudo colocar en la pagina";
  } else {
    return verificar(im, e, falla);
  }
  return false;
}

}  // namespace recibos
