// AVX2 operations policies of the local kernels whose lanes saturate instead
// of wrapping. Include only from *_avx2.cpp translation units.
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

// The same lanes holding H - 128 (`offset`, see striped::OffsetOps): local
// scores 0..255 on one byte. The saturating addition of a signed score
// floors at H = 0 and tops out at H = 255; the narrow pair passes run on it.
struct Avx2OffsetOps8 : Avx2SaturatingOps8 {
    static constexpr bool offset = true;
};

// Lanes holding H - 128 + a room (`headroom`, see striped::HeadroomOps):
// wrapping additions, which issue on one more vector port than saturating
// ones here, and `adds` for the steps that may go any distance down.
struct Avx2HeadroomOps8 : Avx2Ops<std::int8_t> {
    static constexpr bool headroom = true;
    static inline __attribute__((always_inline)) Vec adds(Vec a, Vec b) { return _mm256_adds_epi8(a, b); }
};

// 16-bit lanes whose gap steps floor at 0 (`floored`): the local kernels
// across targets pass gap magnitudes and subtract them with unsigned
// saturation. Every H is at least 0, so the subtraction sees no sign bit,
// and a gap value floored at 0 changes no H, whose own floor is 0.
struct Avx2FlooredOps16 : Avx2Ops<std::int16_t> {
    static constexpr bool floored = true;
    static inline __attribute__((always_inline)) Vec sub_floor(Vec a, Vec b) { return _mm256_subs_epu16(a, b); }
};

// Unsigned 8-bit lanes of the biased local kernel (range 0..255): gap steps
// floor at 0 as above; a substitution is added with a bias that makes it
// non-negative (adds) and the bias taken off again (sub_floor), see
// BiasedSubstitution.
struct Avx2BiasedOps8 : Avx2Common {
    using Lane = std::uint8_t;
    static constexpr std::size_t lanes = 32;
    static constexpr bool floored = true;
    static inline __attribute__((always_inline)) Vec splat(Lane x) { return _mm256_set1_epi8(static_cast<char>(x)); }
    static inline __attribute__((always_inline)) Vec adds(Vec a, Vec b) { return _mm256_adds_epu8(a, b); }
    static inline __attribute__((always_inline)) Vec sub_floor(Vec a, Vec b) { return _mm256_subs_epu8(a, b); }
    static inline __attribute__((always_inline)) Vec max(Vec a, Vec b) { return _mm256_max_epu8(a, b); }
    static inline __attribute__((always_inline)) Vec cmpeq(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
    static inline __attribute__((always_inline)) Vec load(const Lane* p) {
        return _mm256_load_si256(reinterpret_cast<const Vec*>(p));
    }
    static inline __attribute__((always_inline)) void store(Lane* p, Vec v) {
        _mm256_store_si256(reinterpret_cast<Vec*>(p), v);
    }
};

}  // namespace quendril::backend_avx2
