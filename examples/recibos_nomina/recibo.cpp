#include "recibo.h"

#include <algorithm>
#include <vector>

#include "nomina/pdf/flujo.h"
#include "nomina/pdf/impresion.h"

namespace recibos {
namespace {

// The page: US Letter, a 30-point margin on each side.
constexpr float kIzquierda = 30;
constexpr float kDerecha = 582;
constexpr float kMitad = 306;
constexpr float kHolgura = 4;     // between a text and its column's edge
constexpr float kSeparacion = 8;  // between a description and its amount

// The movement rows run from just below the column titles down to above
// the page's foot, one row of kFila points per movement; the closing block
// (totals, net, amount in words, signature) is one row of kCierre points,
// so it never splits from itself.
constexpr float kArriba = 646;
constexpr float kAbajo = 40;
constexpr float kFila = 13;
constexpr float kCierre = 140;
static_assert(kArriba - kAbajo >= kCierre + 20 * kFila,
              "a page holds the closing block and 20 rows");

const char kNegrita[] = "Helvetica-Bold";

// The amounts the payslip printed, as printed.
struct Impresos {
  std::vector<std::string> percepciones, deducciones;
  std::string total_percepciones, total_deducciones, neto;
};

// Places texts and remembers whether each one found its place.
class Hoja {
 public:
  enum Alinear { kIzquierdo, kDerecho };

  // `t` fitted into `ancho` points on `lineas` lines at most, the first
  // baseline at y and the next ones `interlinea` below.
  void texto(CL007_IMPRESION& p, const std::string& t, float x, float y,
             float ancho, const std::string& fuente = "", float tamano = 0,
             Alinear alinear = kIzquierdo, int lineas = 1,
             float interlinea = 11) {
    std::vector<std::string> partes;
    if (ajustar_texto(p, t, ancho, lineas, fuente, tamano, &partes) == 0)
      return fallar("el texto \"" + t + "\" no cabe en su columna");
    for (std::size_t i = 0; i < partes.size(); ++i) {
      const float yi = y - interlinea * static_cast<float>(i);
      colocar(alinear == kDerecho
                  ? p.imprimir_derecha(partes[i], 1, x, yi, fuente, tamano)
                  : p.imprimir_texto(partes[i], 1, x, yi, fuente, tamano));
    }
  }
  // An amount whole, its right edge at x, its width no more than `ancho`;
  // the width it took.
  float importe(CL007_IMPRESION& p, const std::string& t, float x, float y,
                float ancho, const std::string& fuente = "", float tamano = 0) {
    const float medida = p.ancho_texto(t, fuente, tamano);
    if (medida > ancho) {
      fallar("el importe " + t + " no cabe en su columna");
      return medida;
    }
    colocar(p.imprimir_derecha(t, 1, x, y, fuente, tamano));
    return medida;
  }
  void colocar(int impreso) {
    if (impreso != 1) fallar("un texto del recibo no se pudo colocar");
  }
  void fallar(const std::string& razon) {
    if (falla_.empty()) falla_ = razon;
  }
  const std::string& falla() const { return falla_; }

 private:
  std::string falla_;
};

// "$ 12,345.67" back to an amount; false for anything else.
bool leer_impreso(std::string t, CL008_IMPORTE* importe) {
  if (t.rfind("$ ", 0) == 0) t = t.substr(2);
  t.erase(std::remove(t.begin(), t.end(), ','), t.end());
  return CL008_IMPORTE::leer(t, importe) == 1;
}

// Every movement printed once, the lines adding up to the printed totals,
// the totals to the printed net, and all of it to the movements read.
bool verificar(const Impresos& im, const Empleado& e, std::string* falla) {
  auto suma = [](const std::vector<std::string>& lineas, CL008_IMPORTE* t) {
    *t = CL008_IMPORTE();
    for (const std::string& l : lineas) {
      CL008_IMPORTE c;
      if (!leer_impreso(l, &c) || t->sumar(c) != 1) return false;
    }
    return true;
  };
  CL008_IMPORTE p, d, tp, td, neto, diferencia;
  const Totales esperado = totales(e);
  if (im.percepciones.size() != e.percepciones.size() ||
      im.deducciones.size() != e.deducciones.size()) {
    *falla = "el recibo no muestra todos los movimientos leidos";
  } else if (!suma(im.percepciones, &p) || !suma(im.deducciones, &d) ||
             !leer_impreso(im.total_percepciones, &tp) ||
             !leer_impreso(im.total_deducciones, &td) ||
             !leer_impreso(im.neto, &neto)) {
    *falla = "el recibo muestra un importe ilegible";
  } else if (diferencia = tp, p != tp || d != td ||
                                  diferencia.restar(td) != 1 ||
                                  diferencia != neto) {
    *falla = "los importes impresos no suman los totales impresos";
  } else if (tp != esperado.percepciones || td != esperado.deducciones) {
    *falla = "los totales impresos no son los de los movimientos leidos";
  } else {
    return true;
  }
  return false;
}

// The header every page carries: the company, the payslip's period, the
// employee and the column titles.
void encabezado(Hoja& h, CL007_IMPRESION& p, const Empresa& empresa,
                const std::string& logo, const Nomina& n, const Empleado& e) {
  if (!logo.empty()) p.imprimir_imagen(logo, 1, 110, 48, kIzquierda, 724);
  // The company on the left, the payslip and its period on the right.
  constexpr float kEmpresa = 150, kBloque = 396;
  constexpr float kAnchoEmpresa = kBloque - kEmpresa - 12;
  constexpr float kAnchoBloque = kDerecha - kBloque;
  h.texto(p, empresa.razon_social, kEmpresa, 758, kAnchoEmpresa, kNegrita, 12);
  h.texto(p, "RFC: " + empresa.rfc, kEmpresa, 745, kAnchoEmpresa);
  h.texto(p, empresa.domicilio, kEmpresa, 734, kAnchoEmpresa, "", 0,
          Hoja::kIzquierdo, 2);
  h.texto(p, "RECIBO DE N\xC3\x93MINA", kDerecha, 758, kAnchoBloque, kNegrita,
          12, Hoja::kDerecho);
  h.texto(p, n.descripcion, kDerecha, 745, kAnchoBloque, "", 0, Hoja::kDerecho);
  h.texto(p, "Periodo del " + n.inicio + " al " + n.fin, kDerecha, 734,
          kAnchoBloque, "", 0, Hoja::kDerecho);

  p.imprimir_linea(1, kIzquierda, 712, kDerecha, 712, 0, 16, 0);
  h.texto(p, "Empleado: " + e.id + "  " + e.nombre, kIzquierda + kHolgura, 709,
          kDerecha - kIzquierda - 2 * kHolgura, kNegrita, 10);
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
  for (const Dato& d : datos) h.texto(p, d.texto, d.x, d.y, d.ancho);

  p.imprimir_linea(1, kIzquierda, 656, kDerecha, 656, 0, 14, 0);
  h.texto(p, "PERCEPCIONES", kIzquierda + kHolgura, 653, 200, kNegrita, 9);
  h.texto(p, "DEDUCCIONES", kMitad + 6, 653, 200, kNegrita, 9);
}

// One movement in its half of a row: the amount whole at the right, the
// concept fitted into what is left.
void fila(Hoja& h, CL007_IMPRESION& p, const Movimiento& m, float izquierda,
          float derecha, float y, std::vector<std::string>* impresos) {
  const std::string importe = cifra(m.importe);
  const float ancho =
      h.importe(p, importe, derecha, y, derecha - izquierda - 40);
  h.texto(p, m.codigo + "  " + m.descripcion, izquierda, y,
          derecha - izquierda - ancho - kSeparacion);
  impresos->push_back(importe);
}

// The totals, the net in figures and in words, and the signature, in the
// band that starts at y.
void cierre(Hoja& h, CL007_IMPRESION& p, const Totales& t, float y,
            Impresos* im) {
  im->total_percepciones = cifra(t.percepciones);
  im->total_deducciones = cifra(t.deducciones);
  im->neto = "$ " + cifra(t.neto);
  p.imprimir_linea(1, kIzquierda, y - 3, kDerecha, y - 3, 0, 0, 0);
  y -= 14;
  const float izquierda = kIzquierda + kHolgura, derecha = kDerecha - kHolgura;
  const float tp = h.importe(p, im->total_percepciones, kMitad - 6, y,
                             kMitad - 6 - izquierda - 80, kNegrita, 9);
  h.texto(p, "Total de percepciones", izquierda, y,
          kMitad - 6 - izquierda - tp - kSeparacion, kNegrita, 9);
  const float td = h.importe(p, im->total_deducciones, derecha, y,
                             derecha - kMitad - 6 - 80, kNegrita, 9);
  h.texto(p, "Total de deducciones", kMitad + 6, y,
          derecha - kMitad - 6 - td - kSeparacion, kNegrita, 9);

  y -= 28;
  p.imprimir_linea(1, kMitad, y + 4, kDerecha, y + 4, 0, 18, 0);
  const float neto =
      h.importe(p, im->neto, derecha, y, derecha - kMitad - 80, kNegrita, 11);
  h.texto(p, "NETO A PAGAR", kMitad + 6, y,
          derecha - kMitad - 6 - neto - kSeparacion, kNegrita, 11);
  h.texto(p, "(" + t.neto.en_letras(1) + ")", izquierda, y - 22,
          derecha - izquierda, "", 8, Hoja::kIzquierdo, 3, 10);

  p.imprimir_linea(1, 380, y - 80, kDerecha, y - 80, 0, 0, 0);
  h.texto(p, "Recib\xC3\xAD de conformidad", 440, y - 92, 140, "", 8);
}

}  // namespace

Totales totales(const Empleado& e) {
  Totales t;
  for (const Movimiento& m : e.percepciones)
    t.valido = t.percepciones.sumar(m.importe.a_centavos()) == 1 && t.valido;
  for (const Movimiento& m : e.deducciones)
    t.valido = t.deducciones.sumar(m.importe.a_centavos()) == 1 && t.valido;
  t.neto = t.percepciones;
  t.valido = t.neto.restar(t.deducciones) == 1 && t.valido;
  return t;
}

bool imprimir_recibo(const Empresa& empresa, const std::string& logo,
                     const Nomina& n, const Empleado& e,
                     const std::string& ruta, std::string* falla) {
  const Totales t = totales(e);
  if (!t.valido) {
    *falla = "los totales exceden el intervalo de los importes";
    return false;
  }
  CL007_IMPRESION pdf;
  if (pdf.abrir_documento(0, 0, 1, "Helvetica", 9, ruta) != 0) {
    *falla = pdf.mensaje;
    return false;
  }
  pdf.informacion_documento(
      "Recibo de n\xC3\xB3mina " + n.referencia + " " + e.id,
      empresa.razon_social, "recibos_nomina");

  Hoja h;
  Impresos im;
  CL009_FLUJO tabla(kArriba, kArriba, kAbajo);
  tabla.continua =
      "Contin\xC3\xBA"
      "a en la p\xC3\xA1gina siguiente";
  const std::size_t filas =
      std::max(e.percepciones.size(), e.deducciones.size());
  bool aceptado = true;
  for (std::size_t i = 0; i < filas; ++i)
    aceptado = tabla.fila(kFila, [&, i](CL007_IMPRESION& p, float y) {
      if (i < e.percepciones.size())
        fila(h, p, e.percepciones[i], kIzquierda + kHolgura, kMitad - 6, y - 10,
             &im.percepciones);
      if (i < e.deducciones.size())
        fila(h, p, e.deducciones[i], kMitad + 6, kDerecha - kHolgura, y - 10,
             &im.deducciones);
    }) == 1 && aceptado;
  aceptado = tabla.fila(kCierre, [&](CL007_IMPRESION& p, float y) {
    cierre(h, p, t, y, &im);
  }) == 1 && aceptado;
  const bool impreso =
      aceptado && tabla.imprimir(pdf, [&](CL007_IMPRESION& p, int, int) {
        encabezado(h, p, empresa, logo, n, e);
      }) == 1;
  pdf.cerrar_documento();

  if (!impreso) {
    *falla = tabla.mensaje;
  } else if (!pdf.guardado || pdf.fallos > 0) {
    *falla = pdf.mensaje;
  } else if (!h.falla().empty()) {
    *falla = h.falla();
  } else {
    return verificar(im, e, falla);
  }
  return false;
}

}  // namespace recibos
