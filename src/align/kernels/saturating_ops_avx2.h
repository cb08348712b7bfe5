// AVX2 operations policy of 8-bit lanes whose additions saturate instead of
// wrapping. Include only from *_avx2.cpp translation units.
#pragma once

#include "backend_avx2/backend_avx2.h"

namespace quendril::backend_avx2 {

// A local score run on it is exact while it stays below 127: every other
// value of the kernels is at most the score it leads to, and a value clamped
// at -128 is negative either way, so it never raises an H (never negative).
// A true score of 127 or more shows as exactly 127.
struct Avx2SaturatingOps8 : Avx2Ops<std::int8_t> {
    static inline __attribute__((always_inline)) Vec add(Vec a, Vec b) { return _mm256_adds_epi8(a, b); }
    static inline __attribute__((always_inline)) Vec sub(Vec a, Vec b) { return _mm256_subs_epi8(a, b); }
};

}  // namespace quendril::backend_avx2
