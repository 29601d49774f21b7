// The SIMD scan of a whole line (explorar() of escaneo.h), written once for
// vectors of NOMINA_ANCHO bytes (16, SSE2, or 32, AVX2) and included by
// escaneo.cpp once per width, each time in a namespace of its own (simd.h
// says how). No include guard, and nothing included here: escaneo.cpp
// includes what it needs first. A line is taken 64 bytes at a time, as
// bit masks of its separators and of its bytes up to the space; the bytes
// to escape, the control bytes and those from 0x80 on only need to be known
// for the whole line, so they are gathered in vectors tested once at its
// end.

// ---- The vector operations ------------------------------------------------

#if NOMINA_ANCHO == 32
using Vector = __m256i;
inline Vector cargar(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline Vector todos(char c) { return _mm256_set1_epi8(c); }
inline Vector igual(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
inline Vector mayor(Vector a, Vector b) { return _mm256_cmpgt_epi8(a, b); }
inline Vector minimo(Vector a, Vector b) { return _mm256_min_epu8(a, b); }
inline Vector o(Vector a, Vector b) { return _mm256_or_si256(a, b); }
inline Vector y(Vector a, Vector b) { return _mm256_and_si256(a, b); }
inline Vector y_no(Vector no, Vector b) { return _mm256_andnot_si256(no, b); }
inline std::uint64_t bits(Vector a) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(a));
}
inline bool alguno(Vector a) { return !_mm256_testz_si256(a, a); }
inline Vector indices() {
  return _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                          29, 30, 31);
}
// Stores eight positions: the eight bytes at `posiciones` plus those of
// `desde`.
inline void poner_ocho(Posicion* d, const std::uint8_t* posiciones,
                       __m256i desde) {
  const __m128i ocho =
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(posiciones));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                      _mm256_add_epi32(_mm256_cvtepu8_epi32(ocho), desde));
}
using Posiciones = __m256i;
inline Posiciones posicion(std::size_t k) {
  return _mm256_set1_epi32(static_cast<int>(k));
}

// What each byte is, looked up by its two halves: a byte's class is the
// AND of the entry of its low four bits and that of its high four. Bit 7 is
// the separator (so that the class's movemask gives the separators) and
// bits 0 to 3 the bytes to escape and the control bytes (all but tab and
// carriage return): 0x00-0x0F, 0x10-0x1F, '&' and ''', '<' and '>', one bit
// for each group of the high half.
constexpr char kSeparadorClase = static_cast<char>(0x80);
constexpr char kRaros = 0x0F;
inline Vector clase(Vector v) {
  constexpr char s = kSeparadorClase;
  // Low half 0 to F: which of the groups hold the byte with it.
  const Vector bajos = _mm256_setr_epi8(
      3, 3, 3, 3, 3, 3, 7, 7, 3, 2, 3, 3, 3 | 8 | s, 2, 3 | 8, 3,  //
      3, 3, 3, 3, 3, 3, 7, 7, 3, 2, 3, 3, 3 | 8 | s, 2, 3 | 8, 3);
  // High half 0 to F: its group (0x0_ 1, 0x1_ 2, 0x2_ 4, 0x3_ 8, 0x7_ the
  // separator's).
  const Vector altos =
      _mm256_setr_epi8(1, 2, 4, 8, 0, 0, 0, s, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4,
                       8, 0, 0, 0, s, 0, 0, 0, 0, 0, 0, 0, 0);
  const Vector cuatro_bits = todos(0x0F);
  const Vector bajo = y(v, cuatro_bits);
  const Vector alto = y(_mm256_srli_epi16(v, 4), cuatro_bits);
  return y(_mm256_shuffle_epi8(bajos, bajo), _mm256_shuffle_epi8(altos, alto));
}
#else
using Vector = __m128i;
inline Vector cargar(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline Vector todos(char c) { return _mm_set1_epi8(c); }
inline Vector igual(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
inline Vector mayor(Vector a, Vector b) { return _mm_cmpgt_epi8(a, b); }
inline Vector minimo(Vector a, Vector b) { return _mm_min_epu8(a, b); }
inline Vector o(Vector a, Vector b) { return _mm_or_si128(a, b); }
inline Vector y(Vector a, Vector b) { return _mm_and_si128(a, b); }
inline Vector y_no(Vector no, Vector b) { return _mm_andnot_si128(no, b); }
inline std::uint64_t bits(Vector a) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(a));
}
inline bool alguno(Vector a) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) != 0xFFFF;
}
inline Vector indices() {
  return _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
inline void poner_ocho(Posicion* d, const std::uint8_t* posiciones,
                       __m128i desde) {
  const __m128i cero = _mm_setzero_si128();
  const __m128i x = _mm_unpacklo_epi8(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(posiciones)), cero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_add_epi32(_mm_unpacklo_epi16(x, cero), desde));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4),
                   _mm_add_epi32(_mm_unpackhi_epi16(x, cero), desde));
}
using Posiciones = __m128i;
inline Posiciones posicion(std::size_t k) {
  return _mm_set1_epi32(static_cast<int>(k));
}
#endif
constexpr int kAncho = NOMINA_ANCHO;
static_assert(64 % kAncho == 0, "a 64-byte block is whole vectors");

// ---- The scan ---------------------------------------------------------------

// One 64-byte block of a line: its separators and its bytes up to the space
// as bit masks; its bytes to escape and control bytes added to `raros`, its
// bytes to `altos`. Only the first `validos` bytes count (64 for a block the
// line fills); the rest, the slack after the line, are taken as 'A', which
// is none of those looked for.
struct Bloque64 {
  std::uint64_t separadores, blancos;
};

template <bool kParcial>
inline Bloque64 clasificar(const char* p, std::size_t validos, Vector& raros,
                           Vector& altos) {
  Bloque64 b{0, 0};
  for (int j = 0; j < 64 / kAncho; ++j) {
    Vector v = cargar(p + kAncho * j);
    if (kParcial) {
      const int quedan = static_cast<int>(validos) - kAncho * j;
      const Vector fuera = mayor(
          indices(), todos(static_cast<char>(quedan <= 0        ? -1
                                             : quedan >= kAncho ? kAncho
                                                                : quedan - 1)));
      v = o(y_no(fuera, v), y(fuera, todos('A')));
    }
    const Vector blancos = igual(minimo(v, todos(' ')), v);
#if NOMINA_ANCHO == 32
    const Vector c = clase(v);
    raros = o(raros, c);
    b.separadores |= bits(c) << (kAncho * j);
#else
    // '&' and '\'' differ only in the lowest bit, '<' and '>' only in the
    // second: with that bit set, one comparison finds each pair. Of the
    // bytes up to the space, tab, carriage return and space are the ones
    // XML carries: with bit 2 set, the first two become '\r' and the space
    // '$', which no other byte up to the space becomes.
    const Vector escapes = o(igual(o(v, todos(1)), todos('\'')),
                             igual(o(v, todos(2)), todos('>')));
    const Vector v4 = o(v, todos(4));
    const Vector llevables = o(igual(v4, todos('\r')), igual(v4, todos('$')));
    raros = o(raros, o(escapes, y_no(llevables, blancos)));
    b.separadores |= bits(igual(v, todos('|'))) << (kAncho * j);
#endif
    altos = o(altos, v);
    b.blancos |= bits(blancos) << (kAncho * j);
  }
  return b;
}

inline std::size_t explorar(std::string_view linea, Posicion* fin,
                            Exploracion& e) {
  const char* p = linea.data();
  const std::size_t tam = linea.size();
  e = Exploracion{tam, false, false, false, false};
  Vector raros = todos(0), altos = todos(0);
  std::uint64_t antes_separador = 1;  // the line's start counts as one
  std::uint64_t antes_blanco = 0;
  std::uint64_t recortes = 0;
  std::size_t n = 0, k = 0;
  while (k < tam && n < kCampos) {
    const Bloque64 b = k + 64 <= tam
                           ? clasificar<false>(p + k, 64, raros, altos)
                           : clasificar<true>(p + k, tam - k, raros, altos);
    const std::uint64_t inicios = (b.separadores << 1) | antes_separador;
    const std::uint64_t finales = (b.blancos << 1) | antes_blanco;
    recortes |= (inicios & b.blancos) | (finales & b.separadores);
    antes_separador = b.separadores >> 63;
    antes_blanco = b.blancos >> 63;
    // Positions of the separators, a byte of the mask at a time: eight
    // entries stored whatever the byte's count, which only moves the end
    // on. No branch, and no chain of bit operations from one to the next.
    const Posiciones desde = posicion(k);
    for (std::size_t g = 0; g < 8; ++g) {
      const auto byte = static_cast<std::uint8_t>(b.separadores >> (8 * g));
      poner_ocho(fin + n, kBits.posiciones[g][byte].data(), desde);
      n += kBits.cuantos[byte];
    }
    k += 64;
  }
  e.alto = bits(altos) != 0;
  e.recorte = recortes != 0;
#if NOMINA_ANCHO == 32
  raros = y(raros, todos(kRaros));
#endif
  if (alguno(raros)) reexaminar(p, std::min(k, tam), e);
  return std::min(n, kCampos);
}
