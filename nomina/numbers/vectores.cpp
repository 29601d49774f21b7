/*
 * Keeps a heap array of doubles addressed from position 1, plus a separate snapshot of it. Once
 * dimensionar has succeeded, insertar and borrar replace the array with one of the new length,
 * while ordenar rearranges it in place. None of them touches the snapshot, which stays until
 * copiar_tmp, eliminar(2) or the destructor frees it.
 */
#include "nomina/numbers/vectores.h"

#include <climits>
#include <new>

namespace {

constexpr int kInsercionMaxima = 999999;

double* nuevo_arreglo(int n) { return new (std::nothrow) double[n]; }

}  // namespace

CL003_VECTORES::~CL003_VECTORES() {
  delete[] valores;
  delete[] copia;
}

int CL003_VECTORES::dimensionar(int n) {
  // A vector already sized keeps its length and values and still returns 1; eliminar(1) must come
  // first to size it anew.
  if (dimensionado == 1 || n <= 0) return dimensionado;
  valores = nuevo_arreglo(n);
  if (valores == nullptr) {
    dimensionado = 0;
    elementos = 0;
    return 0;
  }
  for (int i = 0; i < n; ++i) valores[i] = 0.0;
  dimensionado = 1;
  elementos = n;
  return 1;
}

void CL003_VECTORES::eliminar(int cual) {
  if (cual == 1 && valores != nullptr) {
    delete[] valores;
    valores = nullptr;
    dimensionado = 0;
    elementos = 0;
  } else if (cual == 2 && copia != nullptr) {
    delete[] copia;
    copia = nullptr;
  }
}

int CL003_VECTORES::actualizar(int posicion, double valor) {
  if (dimensionado != 1 || posicion < 1 || posicion > elementos) return 0;
  valores[posicion - 1] = valor;
  return 1;
}

double CL003_VECTORES::valor(int posicion) {
  if (dimensionado != 1 || posicion < 1 || posicion > elementos) return 0.0;
  return valores[posicion - 1];
}

int CL003_VECTORES::copiar_tmp() {
  if (dimensionado != 1 || elementos <= 0) return 0;
  eliminar(2);
  copia = nuevo_arreglo(elementos);
  if (copia == nullptr) return 0;
  for (int i = 0; i < elementos; ++i) copia[i] = valores[i];
  return 1;
}

// The new array is built in full before the old one is released, so running
// out of memory leaves the vector exactly as it was.
int CL003_VECTORES::insertar(int n, int posicion) {
  int c = elementos;
  if (dimensionado != 1 || n <= 0 || n > kInsercionMaxima || posicion <= 0 ||
      c > INT_MAX - n) {
    return 0;
  }
  double* nuevo = nuevo_arreglo(c + n);
  if (nuevo == nullptr) return 0;
  // A position past the end appends: with c = 3, posicion 9 becomes 4, so hueco is 3 and no old
  // value shifts.
  int hueco = (posicion > c + 1 ? c + 1 : posicion) - 1;  // 0-based
  for (int i = 0; i < hueco; ++i) nuevo[i] = valores[i];
  for (int i = hueco; i < hueco + n; ++i) nuevo[i] = 0.0;
  for (int i = hueco; i < c; ++i) nuevo[i + n] = valores[i];
  delete[] valores;
  valores = nuevo;
  elementos = c + n;
  return 1;
}

int CL003_VECTORES::borrar(int n, int posicion) {
  int c = elementos;
  // With c = 5 and posicion 4, n may be at most 2; subtracting from c avoids the overflow that
  // posicion + n could reach.
  if (dimensionado != 1 || n <= 0 || posicion <= 0 || posicion > c ||
      n > c - posicion + 1) {
    return 0;
  }
  if (n == c) {
    // Nothing is left: the vector goes back to not sized.
    eliminar(1);
    // This 0 reports the unsized state, although the values have been removed.
    return 0;
  }
  double* nuevo = nuevo_arreglo(c - n);
  if (nuevo == nullptr) return 0;
  int desde = posicion - 1;
  for (int i = 0; i < desde; ++i) nuevo[i] = valores[i];
  for (int i = desde + n; i < c; ++i) nuevo[i - n] = valores[i];
  delete[] valores;
  valores = nuevo;
  elementos = c - n;
  return 1;
}

void CL003_VECTORES::ordenar(char orden) {
  if ((orden != 'A' && orden != 'D') || elementos <= 0 || valores == nullptr) {
    return;
  }
  bool cambio = true;
  while (cambio) {
    cambio = false;
    for (int i = 0; i + 1 < elementos; ++i) {
      double a = valores[i], b = valores[i + 1];
      // Strict comparisons leave equal neighbours alone; swapping them would set cambio on each
      // pass and the loop would never end.
      if (orden == 'A' ? a > b : a < b) {
        valores[i] = b;
        valores[i + 1] = a;
        cambio = true;
      }
    }
  }
}
