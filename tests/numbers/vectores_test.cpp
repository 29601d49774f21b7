/*
 * Exercises CL003_VECTORES, a vector of doubles with positions counted from 1, through sizing,
 * inserting, removing, copying and sorting. Most tests fill a fresh vector with llenar, run one
 * operation, then compare its answer (1 done, 0 refused) and read the elements back with
 * contenido. A vector has to be sized before the other operations do anything, and eliminar
 * returns it to the unsized state.
 */
#include "nomina/numbers/vectores.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

std::vector<double> contenido(CL003_VECTORES& v) {
  std::vector<double> r;
  for (int i = 1; i <= v.elementos; ++i) r.push_back(v.valor(i));
  return r;
}

// Expects an unsized vector and at least one value: dimensionar answers 0 for size 0, and on a
// sized vector answers 1 but keeps the old size. The ASSERT macros need a void function and leave
// only this helper, not the calling test.
void llenar(CL003_VECTORES& v, const std::vector<double>& datos) {
  ASSERT_EQ(v.dimensionar(static_cast<int>(datos.size())), 1);
  for (size_t i = 0; i < datos.size(); ++i) {
    ASSERT_EQ(v.actualizar(static_cast<int>(i) + 1, datos[i]), 1);
  }
}

using V = std::vector<double>;

TEST(Vectores, DimensionarYLeer) {
  CL003_VECTORES v;
  EXPECT_EQ(v.dimensionado, 0);
  EXPECT_EQ(v.valores, nullptr);
  EXPECT_EQ(v.dimensionar(0), 0);
  EXPECT_EQ(v.dimensionar(-5), 0);
  EXPECT_EQ(v.dimensionar(3), 1);
  EXPECT_EQ(contenido(v), V({0, 0, 0}));
  EXPECT_EQ(v.dimensionar(5), 1);  // never resized
  EXPECT_EQ(v.elementos, 3);
  for (int p : {0, 4, -1, INT_MIN, INT_MAX}) {
    EXPECT_EQ(v.actualizar(p, 9.0), 0) << p;
    EXPECT_EQ(v.valor(p), 0.0) << p;
  }
  EXPECT_EQ(v.actualizar(3, 9.5), 1);
  EXPECT_EQ(v.valor(3), 9.5);
  v.eliminar(7);  // unknown: nothing happens
  EXPECT_EQ(v.elementos, 3);
  // Argument 1 drops the values; CopiarTmp uses 2 for the copy.
  v.eliminar(1);
  EXPECT_EQ(v.dimensionado, 0);
  EXPECT_EQ(v.valor(1), 0.0);
  EXPECT_EQ(v.dimensionar(2), 1);  // sized again after eliminar
  EXPECT_EQ(v.elementos, 2);
}

TEST(Vectores, Insertar) {
  // Zeros go in before posicion, and a position past the end appends. The bound of 999999 is on n,
  // not on the resulting size, which reaches 1000002.
  struct {
    int n, posicion, resultado;
    V esperado;
  } casos[] = {
      {2, 2, 1, {1, 0, 0, 2, 3}},    {1, 1, 1, {0, 1, 2, 3}},
      {1, 4, 1, {1, 2, 3, 0}},       {1, 9, 1, {1, 2, 3, 0}},
      {1, INT_MAX, 1, {1, 2, 3, 0}}, {1000000, 1, 0, {1, 2, 3}},
      {0, 1, 0, {1, 2, 3}},          {-1, 1, 0, {1, 2, 3}},
      {1, 0, 0, {1, 2, 3}},          {999999, 2, 1, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.n << " en " << c.posicion);
    CL003_VECTORES v;
    llenar(v, {1, 2, 3});
    EXPECT_EQ(v.insertar(c.n, c.posicion), c.resultado);
    // Too long to list in the table, so only the elements around the gap are checked: zeros fill
    // positions 2 to 1000000.
    if (c.n == 999999) {
      ASSERT_EQ(v.elementos, 1000002);
      EXPECT_EQ(v.valor(1), 1);
      EXPECT_EQ(v.valor(1000001), 2);
      EXPECT_EQ(v.valor(1000002), 3);
    } else {
      EXPECT_EQ(contenido(v), c.esperado);
    }
    EXPECT_EQ(v.copia, nullptr);
  }
}

TEST(Vectores, Borrar) {
  // The whole range must exist: 2 from position 4 of 4 is refused, not shortened. With n at
  // INT_MAX, adding the position would overflow an int.
  struct {
    int n, posicion, resultado;
    V esperado;
  } casos[] = {
      {2, 2, 1, {1, 4}},
      {1, 4, 1, {1, 2, 3}},
      {2, 4, 0, {1, 2, 3, 4}},
      {1, 5, 0, {1, 2, 3, 4}},
      {0, 1, 0, {1, 2, 3, 4}},
      {1, 0, 0, {1, 2, 3, 4}},
      {INT_MAX, 2, 0, {1, 2, 3, 4}},
      {1, INT_MAX, 0, {1, 2, 3, 4}},
      {3, 1, 1, {4}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.n << " desde " << c.posicion);
    CL003_VECTORES v;
    llenar(v, {1, 2, 3, 4});
    EXPECT_EQ(v.borrar(c.n, c.posicion), c.resultado);
    EXPECT_EQ(contenido(v), c.esperado);
  }
  // Removing every element leaves the vector not sized, and answers 0.
  CL003_VECTORES v;
  llenar(v, {1, 2, 3, 4});
  EXPECT_EQ(v.borrar(4, 1), 0);
  EXPECT_EQ(v.dimensionado, 0);
  EXPECT_EQ(v.elementos, 0);
}

TEST(Vectores, SinDimensionar) {
  CL003_VECTORES v;
  EXPECT_EQ(v.insertar(1, 1), 0);
  EXPECT_EQ(v.borrar(1, 1), 0);
  EXPECT_EQ(v.copiar_tmp(), 0);
  v.ordenar('A');
  EXPECT_EQ(v.elementos, 0);
}

TEST(Vectores, CopiarTmp) {
  CL003_VECTORES v;
  llenar(v, {5, 6});
  EXPECT_EQ(v.copiar_tmp(), 1);
  EXPECT_EQ(v.copiar_tmp(), 1);  // the earlier copy is released
  ASSERT_NE(v.copia, nullptr);
  // The copy is a raw array counted from 0, so index 1 is position 2.
  EXPECT_EQ(v.copia[1], 6);
  v.eliminar(2);
  EXPECT_EQ(v.copia, nullptr);
  // The destructor releases what is left; the sanitizer run checks it.
  EXPECT_EQ(v.copiar_tmp(), 1);
}

TEST(Vectores, Ordenar) {
  CL003_VECTORES v;
  llenar(v, {3, 1, 2, 1});
  v.ordenar('A');
  EXPECT_EQ(contenido(v), V({1, 1, 2, 3}));
  v.ordenar('D');
  EXPECT_EQ(contenido(v), V({3, 2, 1, 1}));
  // The order letter is case sensitive; a lowercase one leaves the elements alone.
  v.ordenar('a');
  EXPECT_EQ(contenido(v), V({3, 2, 1, 1}));

  // -0.0 and 0.0 are equal, so they keep their order.
  CL003_VECTORES ceros;
  llenar(ceros, {0.0, -0.0, -1});
  ceros.ordenar('A');
  EXPECT_EQ(ceros.valor(1), -1);
  EXPECT_FALSE(std::signbit(ceros.valor(2)));
  EXPECT_TRUE(std::signbit(ceros.valor(3)));

  // A NaN stops no pass from ending, and is itself never moved.
  CL003_VECTORES conNan;
  // Comparisons with NaN are false, so 2 and 1 stay on either side of it, unsorted.
  llenar(conNan, {2, NAN, 1});
  conNan.ordenar('A');
  EXPECT_EQ(conNan.valor(1), 2);
  EXPECT_TRUE(std::isnan(conNan.valor(2)));
  EXPECT_EQ(conNan.valor(3), 1);
}

}  // namespace
