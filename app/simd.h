// The instruction sets the converter's scans and fast path are built for:
// SSE2, which every x86-64 processor has, and AVX2 (with BMI1 and BMI2,
// which every processor with AVX2 has too), used when the processor running
// the program has it. Code for AVX2 is compiled between
// NOMINA_AVX2_EMPIEZA and NOMINA_AVX2_TERMINA; a file written once for
// either vector width is included twice, in a namespace per width:
//
//   namespace sse2 {
//   #define NOMINA_ANCHO 16
//   #include "escaneo_simd.h"
//   }
//   NOMINA_AVX2_EMPIEZA
//   namespace avx2 { ... NOMINA_ANCHO 32 ... }
//   NOMINA_AVX2_TERMINA
//   ... con_avx2() ? avx2::explorar(...) : sse2::explorar(...)
//
// Built with NOMINA_SIN_SIMD there is neither (byte loops give the same
// results); built with NOMINA_SIN_AVX2, only SSE2, so that its code is
// tried on a processor with AVX2 too.
#ifndef NOMINA_APP_SIMD_H
#define NOMINA_APP_SIMD_H

#if defined(__x86_64__) && defined(__SSE2__) && !defined(NOMINA_SIN_SIMD)
#define NOMINA_SIMD 1
#include <immintrin.h>
#if !defined(NOMINA_SIN_AVX2)
#define NOMINA_AVX2 1
#endif
#endif

#if defined(NOMINA_AVX2)
#if defined(__clang__)
#define NOMINA_AVX2_EMPIEZA \
  _Pragma(                  \
      "clang attribute push(__attribute__((target(\"avx2,bmi,bmi2\"))), apply_to = function)")
#define NOMINA_AVX2_TERMINA _Pragma("clang attribute pop")
#else
#define NOMINA_AVX2_EMPIEZA \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2\")")
#define NOMINA_AVX2_TERMINA _Pragma("GCC pop_options")
#endif

namespace conversor {

// True when the processor has AVX2 and what comes with it, and the system
// keeps its registers; asked once.
inline bool con_avx2() {
  static const bool si = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2");
  }();
  return si;
}

}  // namespace conversor
#endif

#endif  // NOMINA_APP_SIMD_H
