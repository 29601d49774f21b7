#include "nomina/pdf/flujo.h"

#include <cmath>
#include <utility>

#include "nomina/numbers/numeros.h"
#include "nomina/text/utf8.h"

namespace {

// The mark of a shortened text, in each of the two kinds of text.
const char kMarcaUtf8[] = "\xE2\x80\xA6";  // U+2026
const char kMarcaLatina[] = "\x85";        // the same in Windows-1252

// Slack for the rounding of widths summed by the font machinery.
constexpr float kHolgura = 0.001f;

bool es_blanco(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Measures and cuts texts of one kind in one font and size.
class Medida {
 public:
  Medida(CL007_IMPRESION& pdf, const std::string& fuente, float tamano,
         float ancho, bool utf8)
      : pdf_(pdf),
        fuente_(fuente),
        tamano_(tamano),
        ancho_(ancho),
        utf8_(utf8) {}

  bool cabe(const std::string& texto) {
    return pdf_.ancho_texto(texto, fuente_, tamano_) <= ancho_ + kHolgura;
  }

  // The places where `texto` may be cut: after each whole character.
  std::vector<std::size_t> cortes(const std::string& texto) const {
    std::vector<std::size_t> c;
    for (std::size_t i = 0; i < texto.size();) {
      std::size_t n = utf8_ ? utf8_caracter(texto, i, nullptr) : 1;
      if (n == 0) n = 1;
      i += n;
      c.push_back(i);
    }
    return c;
  }

  // The length of the longest start of `texto` that fits with `cola` after
  // it, cut between characters; 0 when not even one character does.
  std::size_t mas_largo(const std::string& texto, const std::string& cola) {
    const std::vector<std::size_t> c = cortes(texto);
    std::size_t bajo = 0, alto = c.size();  // c[bajo - 1] fits, c[alto] not
    while (bajo < alto) {
      const std::size_t medio = (bajo + alto + 1) / 2;
      if (cabe(texto.substr(0, c[medio - 1]) + cola))
        bajo = medio;
      else
        alto = medio - 1;
    }
    return bajo == 0 ? 0 : c[bajo - 1];
  }

 private:
  CL007_IMPRESION& pdf_;
  const std::string& fuente_;
  float tamano_;
  float ancho_;
  bool utf8_;
};

// The words of each line of `texto` ('\n' ends a line), blanks dropped.
std::vector<std::vector<std::string>> parrafos(const std::string& texto) {
  std::vector<std::vector<std::string>> p(1);
  std::string palabra;
  for (const char c : texto + '\n') {
    if (c == '\n' || es_blanco(c)) {
      if (!palabra.empty()) p.back().push_back(palabra);
      palabra.clear();
      if (c == '\n') p.emplace_back();
    } else {
      palabra += c;
    }
  }
  p.pop_back();
  return p;
}

std::string sin_blancos_finales(std::string t) {
  while (!t.empty() && es_blanco(t.back())) t.pop_back();
  return t;
}

}  // namespace

int ajustar_texto(CL007_IMPRESION& pdf, const std::string& texto, float ancho,
                  int max_lineas, const std::string& fuente, float tamano,
                  std::vector<std::string>* lineas) {
  if (lineas == nullptr) return 0;
  lineas->clear();
  if (max_lineas < 1 || !std::isfinite(ancho) || ancho <= 0) return 0;
  // A font that measures nothing cannot place anything.
  if (!(pdf.ancho_texto("M", fuente, tamano) > 0)) return 0;
  const bool utf8 = utf8_valido(texto);
  Medida medida(pdf, fuente, tamano, ancho, utf8);

  std::vector<std::string> todas;
  for (const std::vector<std::string>& palabras : parrafos(texto)) {
    std::string actual;
    for (std::string palabra : palabras) {
      const std::string junto =
          actual.empty() ? palabra : actual + " " + palabra;
      if (medida.cabe(junto)) {
        actual = junto;
        continue;
      }
      if (!actual.empty()) todas.push_back(actual);
      // A word wider than the line goes in pieces.
      while (!medida.cabe(palabra)) {
        const std::size_t n = medida.mas_largo(palabra, "");
        if (n == 0) return 0;
        todas.push_back(palabra.substr(0, n));
        palabra.erase(0, n);
      }
      actual = palabra;
    }
    todas.push_back(actual);  // an empty line stays one
  }

  const std::size_t maximo = static_cast<std::size_t>(max_lineas);
  if (todas.size() <= maximo) {
    *lineas = std::move(todas);
    return 1;
  }
  // The last line kept takes as much of the rest as fits before the mark.
  std::string resto;
  for (std::size_t i = maximo - 1; i < todas.size(); ++i)
    resto += (resto.empty() ? "" : " ") + todas[i];
  const std::string marca = utf8 ? kMarcaUtf8 : kMarcaLatina;
  const std::size_t n = medida.mas_largo(resto, marca);
  const std::string inicio = sin_blancos_finales(resto.substr(0, n));
  if (inicio.empty()) return 0;
  todas.resize(maximo);
  todas.back() = inicio + marca;
  *lineas = std::move(todas);
  return 2;
}

CL009_FLUJO::CL009_FLUJO(float arriba_primera, float arriba, float abajo)
    : arriba_primera_(arriba_primera),
      arriba_(arriba),
      abajo_(abajo),
      cursor_(arriba_primera) {}

bool CL009_FLUJO::banda_valida() {
  const bool valida = std::isfinite(arriba_primera_) &&
                      std::isfinite(arriba_) && std::isfinite(abajo_) &&
                      std::isfinite(y_pie) && std::isfinite(tamano_pie) &&
                      arriba_primera_ > abajo_ && arriba_ > abajo_ &&
                      abajo_ >= y_pie + tamano_pie;
  if (!valida)
    mensaje =
        "La banda de la tabla no es valida: debe quedar sobre el pie de "
        "pagina.";
  return valida;
}

int CL009_FLUJO::fila(float alto, dibujo_fila dibujo) {
  if (!banda_valida()) {
    fallido_ = true;
    return 0;
  }
  if (!dibujo || !std::isfinite(alto) || alto <= 0) {
    mensaje = "La fila de la tabla no es valida.";
    fallido_ = true;
    return 0;
  }
  if (cursor_ - alto < abajo_ - kHolgura) {
    if (alto > arriba_ - abajo_ + kHolgura) {
      mensaje = "La fila de " + CL001_NUMEROS::conver_str(alto) +
                " puntos no cabe en una pagina de la tabla (" +
                CL001_NUMEROS::conver_str(arriba_ - abajo_) + " puntos).";
      fallido_ = true;
      return 0;
    }
    ++paginas_;
    cursor_ = arriba_;
  }
  filas_.push_back({alto, std::move(dibujo), paginas_, cursor_});
  cursor_ -= alto;
  return 1;
}

int CL009_FLUJO::paginas() const { return paginas_; }

int CL009_FLUJO::pagina_de(std::size_t indice) const {
  return indice < filas_.size() ? filas_[indice].pagina : 0;
}

int CL009_FLUJO::imprimir(CL007_IMPRESION& pdf,
                          const dibujo_encabezado& encabezado) {
  if (fallido_ || !banda_valida()) return 0;
  if (pdf.documento == nullptr) {
    mensaje = "No hay documento pdf abierto para la tabla.";
    return 0;
  }
  std::size_t k = 0;
  for (int n = 1; n <= paginas_; ++n) {
    pdf.agregar_pagina();
    if (pdf.pagina == nullptr) {
      mensaje = "No es posible agregar pagina pdf para la tabla.";
      return 0;
    }
    if (encabezado) encabezado(pdf, n, paginas_);
    for (; k < filas_.size() && filas_[k].pagina == n; ++k)
      filas_[k].dibujo(pdf, filas_[k].y);
    if (n < paginas_)
      pdf.imprimir_texto(continua, 1, 20, y_pie, "", tamano_pie);
    pdf.imprimir_derecha("P\xC3\xA1gina " + CL001_NUMEROS::conver_str(n) +
                             " de " + CL001_NUMEROS::conver_str(paginas_),
                         1, pdf.ancho - 20, y_pie, "", tamano_pie);
  }
  return 1;
}
