// A growable array of doubles with 1-based positions: sized once, read and
// written by position, blocks of zeros inserted or blocks removed at a
// position, sorted in either order. Every operation checks its arguments and
// answers 0 instead of failing.
//
//   CL003_VECTORES v;
//   v.dimensionar(3);          // 0.0, 0.0, 0.0
//   v.actualizar(2, 7.5);      // 0.0, 7.5, 0.0
//   v.insertar(1, 1);          // 0.0, 0.0, 7.5, 0.0
//
// Threads: one object is used by one thread at a time; distinct objects may
// be used from distinct threads at once. Pointers: `valores` and `copia`
// point at arrays the object owns. `valores` is replaced by insertar and
// borrar and released by eliminar(1), by borrar of every element and by the
// destructor; `copia` is replaced by copiar_tmp and released by eliminar(2)
// and the destructor. A pointer kept across those calls dangles.
#ifndef NOMINA_NUMBERS_VECTORES_H
#define NOMINA_NUMBERS_VECTORES_H

class CL003_VECTORES {
 public:
  CL003_VECTORES() = default;
  // Releases both arrays.
  ~CL003_VECTORES();
  // The object owns its arrays: it is not copied.
  CL003_VECTORES(const CL003_VECTORES&) = delete;
  CL003_VECTORES& operator=(const CL003_VECTORES&) = delete;

  double* valores = nullptr;  // the elements; null while not sized
  double* copia = nullptr;    // copy made by copiar_tmp; null otherwise
  int elementos = 0;          // number of elements; 0 while not sized
  int dimensionado = 0;       // 1 while sized

  // Sizes a new vector with n elements of 0.0. A vector already sized, or
  // n <= 0, is left as it is. Returns dimensionado; 0 when memory runs out.
  int dimensionar(int n);

  // cual 1: releases the elements (the vector is no longer sized); 2:
  // releases the copy. Anything else does nothing.
  void eliminar(int cual);

  // Writes the value at the position: 1, or 0 (nothing written) when the
  // vector is not sized or the position is outside 1 to elementos.
  int actualizar(int posicion, double valor);

  // The element at the position; 0.0 when not sized or out of range (the
  // same as a stored 0.0).
  double valor(int posicion);

  // Inserts n elements of 0.0 so that the first stands at the position; a
  // position past the end appends them. 1 done; 0 when not sized, n <= 0,
  // n > 999,999, position <= 0, or memory runs out (the vector unchanged).
  int insertar(int n, int posicion);

  // Removes the n elements from the position on. 1 done; 0 when not sized,
  // n <= 0, the block does not lie within 1 to elementos, or memory runs out
  // (the vector unchanged). Removing every element leaves the vector not
  // sized and also answers 0.
  int borrar(int n, int posicion);

  // Copies the elements to `copia` (replacing an earlier copy): 1, or 0 when
  // the vector has no elements or memory runs out.
  int copiar_tmp();

  // Exchange sort, 'A' ascending or 'D' descending; equal elements keep their
  // order and a NaN is never moved by a comparison. Any other order: nothing.
  void ordenar(char orden);
};

#endif  // NOMINA_NUMBERS_VECTORES_H
