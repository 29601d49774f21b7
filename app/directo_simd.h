// The fast path's writing of an employee line (escribir_directo() of
// formato.h), written once and included by formato.cpp once per
// instruction set, each time in a namespace of its own (simd.h says how):
// NOMINA_ANCHO is the width in bytes of the vectors that compare the
// separators' positions, 32 (AVX2), 16 (SSE2) or 0 (a loop). No include
// guard, and nothing included here: formato.cpp includes what it needs and
// defines the tables, the rules' writers and the paths for lines with
// something to trim first.

// Which fields of a line with nothing to trim hold a value: with nothing to
// trim, a field is empty exactly when its separator follows the previous
// one, fin[i] - fin[i - 1] == 1. Compared a vector of fields at a time;
// those past the last read scratch entries of `fin`, and every run's mask
// drops them.
#if NOMINA_ANCHO == 32
using Enteros = __m256i;
inline Enteros cargar(const Posicion* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
// One bit per lane: a - b > 1.
inline int mas_de_uno(Enteros a, Enteros b) {
  return _mm256_movemask_ps(_mm256_castsi256_ps(
      _mm256_cmpgt_epi32(_mm256_sub_epi32(a, b), _mm256_set1_epi32(1))));
}
#elif NOMINA_ANCHO == 16
using Enteros = __m128i;
inline Enteros cargar(const Posicion* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline int mas_de_uno(Enteros a, Enteros b) {
  return _mm_movemask_ps(_mm_castsi128_ps(
      _mm_cmpgt_epi32(_mm_sub_epi32(a, b), _mm_set1_epi32(1))));
}
#endif

#if NOMINA_ANCHO > 0
inline Llenos campos_llenos(const Posicion* fin) {
  constexpr std::size_t kCarriles = NOMINA_ANCHO / sizeof(Posicion);
  static_assert(64 % kCarriles == 0, "a vector's bits stay in one word");
  Llenos r{};
  for (std::size_t g = 0; g < (kCampos - 1 + kCarriles - 1) / kCarriles; ++g) {
    const std::size_t bit = kCarriles * g;
    r[bit / 64] |= static_cast<std::uint64_t>(
                       mas_de_uno(cargar(fin + bit + 1), cargar(fin + bit)))
                   << (bit % 64);
  }
  return r;
}
#else
inline Llenos campos_llenos(const Posicion* fin) {
  Llenos r{};
  for (std::size_t i = 1; i < kCampos; ++i) {
    r[(i - 1) / 64] |= std::uint64_t{fin[i] - fin[i - 1] > 1} << ((i - 1) % 64);
  }
  return r;
}
#endif

// The fields of run K with a bit in word W of `llenos`, written by the
// run's rule into room reserved for them. The run, its rule and which words
// it has bits in are known when the program is built, so that nothing but
// the fields that hold a value is looked at.
template <std::size_t K, std::size_t W>
inline char* llenos_de_palabra(const char* base, const Posicion* fin,
                               std::uint64_t m, char* o) {
  constexpr Tramo t = kTablas.tramos[K];
  const Campo* const c = kTablas.campos.data() + 64 * W + 1;
  for (m &= t.mascara[W]; m != 0; m &= m - 1) {
    const auto j = static_cast<std::size_t>(__builtin_ctzll(m));
    const Posicion antes = fin[64 * W + j], ahora = fin[64 * W + j + 1];
    std::memcpy(o, c[j].apertura.data(), kApertura);
    char* v = poner_regla<t.regla>(
        o + c[j].largo, std::string_view(base + antes + 1, ahora - antes - 1));
    std::memcpy(v, kCierreCampo, kCopiaCierre);
    o = v + kLargoCierre;
  }
  return o;
}

template <std::size_t K>
inline char* campos_llenos_de(const char* base, const Posicion* fin,
                              const Llenos& llenos, char* o) {
  if constexpr (kTablas.tramos[K].mascara[0] != 0) {
    o = llenos_de_palabra<K, 0>(base, fin, llenos[0], o);
  }
  if constexpr (kTablas.tramos[K].mascara[1] != 0) {
    o = llenos_de_palabra<K, 1>(base, fin, llenos[1], o);
  }
  return o;
}

template <std::size_t... K>
inline char* tramos_llenos(const char* base, const Posicion* fin,
                           const Llenos& llenos, char* o,
                           std::index_sequence<K...>) {
  ((o = campos_llenos_de<K>(base, fin, llenos, o)), ...);
  return o;
}

inline bool escribir_directo(Salida& salida, std::string_view linea,
                             const Posicion* fin, bool recorte) {
  char* o =
      salida.reservar(linea.size() + kExtraCabeza + kCampos * kExtraCampo);
  if (o == nullptr) return false;
  const char* base = linea.data();
  std::string_view id = linea.substr(0, fin[0]);
  std::string_view movimiento = linea.substr(fin[0] + 1, fin[1] - fin[0] - 1);
  if (recorte) {
    id = recortar(id);
    movimiento = recortar(movimiento);
  }
  std::memcpy(o, kAbreEmpleado, kCopiaAbre);
  o = poner_clave(o + kLargoAbre, id);
  std::memcpy(o, kAbreMovimiento, kCopiaAbre);
  o = poner_tal(o + kLargoAbre, movimiento);
  *o++ = '\'';
  *o++ = '>';
  if (recorte) {
    o = campos_con_recorte(base, fin, o);
  } else {
    o = tramos_llenos(base, fin, campos_llenos(fin), o,
                      std::make_index_sequence<kTablas.n_tramos>{});
  }
  std::memcpy(o, "</empleado>\n", 12);
  salida.confirmar(o + 12);
  return true;
}
