#include "nomina/pdf/flujo.h"

// Not written yet: nothing can be placed.

int ajustar_texto(CL007_IMPRESION&, const std::string&, float, int,
                  const std::string&, float, std::vector<std::string>* lineas) {
  if (lineas != nullptr) lineas->clear();
  return 0;
}

CL009_FLUJO::CL009_FLUJO(float arriba_primera, float arriba, float abajo)
    : arriba_primera_(arriba_primera),
      arriba_(arriba),
      abajo_(abajo),
      cursor_(arriba_primera) {}

bool CL009_FLUJO::banda_valida() { return false; }

int CL009_FLUJO::fila(float, dibujo_fila) {
  fallido_ = true;
  return 0;
}

int CL009_FLUJO::paginas() const { return paginas_; }

int CL009_FLUJO::pagina_de(std::size_t) const { return 0; }

int CL009_FLUJO::imprimir(CL007_IMPRESION&, const dibujo_encabezado&) {
  return 0;
}
