// Portable operations policy: the ops vocabulary of the striped and four-lane
// kernel templates on baseline x86-64. The shared contexts stripe a query
// over 256 bits of lanes, so one vector here is 256 bits: four 64-bit words
// of 8, 4, 2 or 1 lanes each, little-endian (lane l of the vector is lane
// l mod n of word l div n), held as two SSE2 registers. Every lane operation
// is an SSE2 lane instruction where SSE2 has one and a short SSE2 sequence
// where it has not (signed 8- and 32-bit maximum, 64-bit compares), never the
// integer SWAR formula of swar_lanes.h: that one costs a dozen instructions
// per operation. SSE2 is part of baseline x86-64; nothing here needs more.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "backend_swar/swar_lanes.h"

#if !defined(__SSE2__)
#error "the portable backend's vectors need SSE2, part of baseline x86-64"
#endif

namespace quendril::backend_swar {

// The 256 bits of a vector as two 128-bit halves (bytes 0-15, then 16-31):
// a struct of two registers stays in registers where a 256-bit compiler
// vector would live on the stack without AVX. w[i] reads word i.
struct SwarHalves {
    __m128i lo, hi;

    QUENDRIL_SWAR_INLINE std::uint64_t operator[](int i) const {
        const __m128i h = i < 2 ? lo : hi;
        return static_cast<std::uint64_t>((i & 1) == 0 ? _mm_cvtsi128_si64(h)
                                                       : _mm_cvtsi128_si64(_mm_unpackhi_epi64(h, h)));
    }
};

struct SwarVec {
    SwarHalves w;
};

namespace sse {

QUENDRIL_SWAR_INLINE __m128i select(__m128i mask, __m128i if_set, __m128i if_clear) {
    return _mm_or_si128(_mm_and_si128(mask, if_set), _mm_andnot_si128(mask, if_clear));
}

// All ones in each 64-bit lane where a == b.
QUENDRIL_SWAR_INLINE __m128i cmpeq_epi64(__m128i a, __m128i b) {
    const __m128i halves = _mm_cmpeq_epi32(a, b);
    return _mm_and_si128(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
}

// All ones in each 64-bit lane where a > b, signed: the high halves compared
// signed, the low halves unsigned (their sign bits flipped) where the high
// halves are equal.
QUENDRIL_SWAR_INLINE __m128i cmpgt_epi64(__m128i a, __m128i b) {
    const __m128i flip = _mm_set_epi32(0, INT_MIN, 0, INT_MIN);
    const __m128i x = _mm_xor_si128(a, flip);
    const __m128i y = _mm_xor_si128(b, flip);
    const __m128i gt = _mm_cmpgt_epi32(x, y);
    const __m128i eq = _mm_cmpeq_epi32(x, y);
    const __m128i low_gt = _mm_shuffle_epi32(gt, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128i r = _mm_or_si128(gt, _mm_and_si128(eq, low_gt));
    return _mm_shuffle_epi32(r, _MM_SHUFFLE(3, 3, 1, 1));
}

// Signed maximum and minimum of 32-bit lanes, which SSE2 lacks: compiler
// vector selections, which become a compare and a blend, and which the
// compiler shortens when one side is a constant (a floor of zero becomes a
// compare and an AND).
using v4si = std::int32_t __attribute__((vector_size(16)));
QUENDRIL_SWAR_INLINE __m128i max_epi32(__m128i a, __m128i b) {
    const v4si x = reinterpret_cast<v4si>(a), y = reinterpret_cast<v4si>(b);
    return reinterpret_cast<__m128i>(x > y ? x : y);
}
QUENDRIL_SWAR_INLINE __m128i min_epi32(__m128i a, __m128i b) {
    const v4si x = reinterpret_cast<v4si>(a), y = reinterpret_cast<v4si>(b);
    return reinterpret_cast<__m128i>(x < y ? x : y);
}

// The lane instructions of one signed lane type on a 128-bit half.
template <class T>
struct Lanes;

template <>
struct Lanes<std::int8_t> {
    static QUENDRIL_SWAR_INLINE __m128i splat(std::int8_t x) { return _mm_set1_epi8(x); }
    static QUENDRIL_SWAR_INLINE __m128i add(__m128i a, __m128i b) { return _mm_add_epi8(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i sub(__m128i a, __m128i b) { return _mm_sub_epi8(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i gt(__m128i a, __m128i b) { return _mm_cmpgt_epi8(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i eq(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
    // SSE2 has the unsigned byte maximum only: signed lanes are moved into
    // its range by flipping their sign bits and moved back after (faster
    // here than a compare and a blend).
    static QUENDRIL_SWAR_INLINE __m128i max(__m128i a, __m128i b) {
        const __m128i bias = _mm_set1_epi8(-128);
        return _mm_xor_si128(_mm_max_epu8(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias)), bias);
    }
    static QUENDRIL_SWAR_INLINE __m128i min(__m128i a, __m128i b) {
        const __m128i bias = _mm_set1_epi8(-128);
        return _mm_xor_si128(_mm_min_epu8(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias)), bias);
    }
    static QUENDRIL_SWAR_INLINE std::int8_t first(__m128i v) { return static_cast<std::int8_t>(_mm_cvtsi128_si32(v)); }
};

template <>
struct Lanes<std::int16_t> {
    static QUENDRIL_SWAR_INLINE __m128i splat(std::int16_t x) { return _mm_set1_epi16(x); }
    static QUENDRIL_SWAR_INLINE __m128i add(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i gt(__m128i a, __m128i b) { return _mm_cmpgt_epi16(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i eq(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i max(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i min(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
    static QUENDRIL_SWAR_INLINE std::int16_t first(__m128i v) {
        return static_cast<std::int16_t>(_mm_cvtsi128_si32(v));
    }
};

template <>
struct Lanes<std::int32_t> {
    static QUENDRIL_SWAR_INLINE __m128i splat(std::int32_t x) { return _mm_set1_epi32(x); }
    static QUENDRIL_SWAR_INLINE __m128i add(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i sub(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i gt(__m128i a, __m128i b) { return _mm_cmpgt_epi32(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i eq(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i max(__m128i a, __m128i b) { return max_epi32(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i min(__m128i a, __m128i b) { return min_epi32(a, b); }
    static QUENDRIL_SWAR_INLINE std::int32_t first(__m128i v) { return _mm_cvtsi128_si32(v); }
};

template <>
struct Lanes<std::int64_t> {
    static QUENDRIL_SWAR_INLINE __m128i splat(std::int64_t x) { return _mm_set1_epi64x(x); }
    static QUENDRIL_SWAR_INLINE __m128i add(__m128i a, __m128i b) { return _mm_add_epi64(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i sub(__m128i a, __m128i b) { return _mm_sub_epi64(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i gt(__m128i a, __m128i b) { return cmpgt_epi64(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i eq(__m128i a, __m128i b) { return cmpeq_epi64(a, b); }
    static QUENDRIL_SWAR_INLINE __m128i max(__m128i a, __m128i b) { return select(gt(a, b), a, b); }
    static QUENDRIL_SWAR_INLINE __m128i min(__m128i a, __m128i b) { return select(gt(a, b), b, a); }
    static QUENDRIL_SWAR_INLINE std::int64_t first(__m128i v) { return _mm_cvtsi128_si64(v); }
};

}  // namespace sse

struct SwarCommon {
    using Vec = SwarVec;
    static constexpr int words = 4;

    // f on the two halves.
    template <class F>
    static QUENDRIL_SWAR_INLINE Vec each(Vec a, F f) {
        return Vec{SwarHalves{f(a.w.lo), f(a.w.hi)}};
    }
    template <class F>
    static QUENDRIL_SWAR_INLINE Vec each(Vec a, Vec b, F f) {
        return Vec{SwarHalves{f(a.w.lo, b.w.lo), f(a.w.hi, b.w.hi)}};
    }

    static QUENDRIL_SWAR_INLINE Vec zero() { return Vec{SwarHalves{_mm_setzero_si128(), _mm_setzero_si128()}}; }
    static QUENDRIL_SWAR_INLINE Vec all_ones() {
        const __m128i ones = _mm_set1_epi32(-1);
        return Vec{SwarHalves{ones, ones}};
    }
    static QUENDRIL_SWAR_INLINE Vec bit_and(Vec a, Vec b) { return each(a, b, _mm_and_si128); }
    static QUENDRIL_SWAR_INLINE Vec bit_or(Vec a, Vec b) { return each(a, b, _mm_or_si128); }
    static QUENDRIL_SWAR_INLINE Vec bit_xor(Vec a, Vec b) { return each(a, b, _mm_xor_si128); }
    // ~a & b
    static QUENDRIL_SWAR_INLINE Vec bit_andnot(Vec a, Vec b) { return each(a, b, _mm_andnot_si128); }
    static QUENDRIL_SWAR_INLINE Vec bit_not(Vec a) { return bit_xor(a, all_ones()); }
    // Lanes set in `mask` (all ones or all zeros per lane) take if_set, the
    // others if_clear.
    static QUENDRIL_SWAR_INLINE Vec select(Vec mask, Vec if_set, Vec if_clear) {
        return Vec{SwarHalves{sse::select(mask.w.lo, if_set.w.lo, if_clear.w.lo),
                              sse::select(mask.w.hi, if_set.w.hi, if_clear.w.hi)}};
    }
    // True when any bit of the vector is set.
    static QUENDRIL_SWAR_INLINE bool any(Vec mask) {
        const __m128i either = _mm_or_si128(mask.w.lo, mask.w.hi);
        return _mm_movemask_epi8(_mm_cmpeq_epi8(either, _mm_setzero_si128())) != 0xFFFF;
    }

    // The whole vector moved up by `Bytes` bytes, zeros coming in at the
    // bottom; the low half's top bytes cross into the high half.
    template <int Bytes>
    static QUENDRIL_SWAR_INLINE Vec shift_up_bytes(Vec v) {
        static_assert(Bytes > 0, "shift must move up");
        if constexpr (Bytes >= 32) {
            return zero();
        } else if constexpr (Bytes >= 16) {
            return Vec{SwarHalves{_mm_setzero_si128(), _mm_slli_si128(v.w.lo, Bytes - 16)}};
        } else {
            return Vec{SwarHalves{_mm_slli_si128(v.w.lo, Bytes),
                                  _mm_or_si128(_mm_slli_si128(v.w.hi, Bytes), _mm_srli_si128(v.w.lo, 16 - Bytes))}};
        }
    }

    static QUENDRIL_SWAR_INLINE Vec load_aligned(const void* p) {
        const __m128i* q = static_cast<const __m128i*>(p);
        return Vec{SwarHalves{_mm_load_si128(q), _mm_load_si128(q + 1)}};
    }
    static QUENDRIL_SWAR_INLINE Vec load_bytes(const void* p) {
        const __m128i* q = static_cast<const __m128i*>(p);
        return Vec{SwarHalves{_mm_loadu_si128(q), _mm_loadu_si128(q + 1)}};
    }
    static QUENDRIL_SWAR_INLINE void store_aligned(void* p, Vec v) {
        __m128i* q = static_cast<__m128i*>(p);
        _mm_store_si128(q, v.w.lo);
        _mm_store_si128(q + 1, v.w.hi);
    }
    static QUENDRIL_SWAR_INLINE void store_bytes(void* p, Vec v) {
        __m128i* q = static_cast<__m128i*>(p);
        _mm_storeu_si128(q, v.w.lo);
        _mm_storeu_si128(q + 1, v.w.hi);
    }
};

template <class T>
struct SwarOps;

// Signed score lanes: 32 x i8, 16 x i16, 8 x i32 or 4 x i64 per vector.
template <class T>
struct SwarScoreOps : SwarCommon {
    using Lane = T;
    using L = sse::Lanes<T>;
    static constexpr std::size_t lanes = 32 / sizeof(T);

    static QUENDRIL_SWAR_INLINE Vec splat(Lane x) {
        const __m128i v = L::splat(x);
        return Vec{SwarHalves{v, v}};
    }
    static QUENDRIL_SWAR_INLINE Vec add(Vec a, Vec b) { return each(a, b, L::add); }
    static QUENDRIL_SWAR_INLINE Vec sub(Vec a, Vec b) { return each(a, b, L::sub); }
    static QUENDRIL_SWAR_INLINE Vec max(Vec a, Vec b) { return each(a, b, L::max); }
    static QUENDRIL_SWAR_INLINE Vec min(Vec a, Vec b) { return each(a, b, L::min); }
    static QUENDRIL_SWAR_INLINE Vec cmpgt(Vec a, Vec b) { return each(a, b, L::gt); }
    static QUENDRIL_SWAR_INLINE Vec cmpeq(Vec a, Vec b) { return each(a, b, L::eq); }
    // The kernels' work vectors and profiles are 32-byte aligned.
    static QUENDRIL_SWAR_INLINE Vec load(const Lane* p) { return load_aligned(p); }
    static QUENDRIL_SWAR_INLINE Vec loadu(const Lane* p) { return load_bytes(p); }
    static QUENDRIL_SWAR_INLINE void store(Lane* p, Vec v) { store_aligned(p, v); }
    static QUENDRIL_SWAR_INLINE void storeu(Lane* p, Vec v) { store_bytes(p, v); }
    // Lane l receives lane l - K; lanes 0 .. K - 1 receive 0.
    template <int K>
    static QUENDRIL_SWAR_INLINE Vec shift_up(Vec v) {
        return shift_up_bytes<K * int(sizeof(T))>(v);
    }
    static QUENDRIL_SWAR_INLINE Vec shift_up_1(Vec v) { return shift_up_bytes<int(sizeof(T))>(v); }
    static QUENDRIL_SWAR_INLINE Lane hmax(Vec v) {
        __m128i m = L::max(v.w.lo, v.w.hi);
        m = L::max(m, _mm_srli_si128(m, 8));
        if constexpr (sizeof(T) <= 4) m = L::max(m, _mm_srli_si128(m, 4));
        if constexpr (sizeof(T) <= 2) m = L::max(m, _mm_srli_si128(m, 2));
        if constexpr (sizeof(T) == 1) m = L::max(m, _mm_srli_si128(m, 1));
        return L::first(m);
    }
    // One bit per lane of a comparison mask (all ones or all zeros per
    // lane): bit l is lane l. The lanes are packed down to bytes by signed
    // saturation, which keeps -1 and 0, and the byte signs collected.
    static QUENDRIL_SWAR_INLINE std::uint64_t lane_bits(Vec mask) {
        const __m128i lo = mask.w.lo, hi = mask.w.hi;
        if constexpr (sizeof(T) == 1) {
            return std::uint64_t(unsigned(_mm_movemask_epi8(lo))) |
                   std::uint64_t(unsigned(_mm_movemask_epi8(hi))) << 16;
        } else if constexpr (sizeof(T) == 2) {
            return unsigned(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
        } else if constexpr (sizeof(T) == 4) {
            const __m128i words = _mm_packs_epi32(lo, hi);
            return unsigned(_mm_movemask_epi8(_mm_packs_epi16(words, words))) & 0xFF;
        } else {
            return unsigned(_mm_movemask_pd(_mm_castsi128_pd(lo))) |
                   unsigned(_mm_movemask_pd(_mm_castsi128_pd(hi))) << 2;
        }
    }
    // Stores the low byte of every lane, `lanes` bytes.
    static QUENDRIL_SWAR_INLINE void store_low_bytes(std::uint8_t* out, Vec v) {
        if constexpr (sizeof(T) == 1) {
            store_bytes(out, v);
        } else if constexpr (sizeof(T) == 2) {
            const __m128i low = _mm_set1_epi16(0xFF);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm_packus_epi16(_mm_and_si128(v.w.lo, low), _mm_and_si128(v.w.hi, low)));
        } else if constexpr (sizeof(T) == 4) {
            const __m128i low = _mm_set1_epi32(0xFF);
            const __m128i words = _mm_packs_epi32(_mm_and_si128(v.w.lo, low), _mm_and_si128(v.w.hi, low));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
        } else {
            for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v.w[i]);
        }
    }
};

template <>
struct SwarOps<std::int8_t> : SwarScoreOps<std::int8_t> {};
template <>
struct SwarOps<std::int16_t> : SwarScoreOps<std::int16_t> {
    // The even (odd) signed bytes of a vector, sign-extended into the 16-bit
    // lanes that hold them: lane k takes byte 2k (2k + 1).
    static QUENDRIL_SWAR_INLINE Vec widen_even_bytes(Vec v) {
        return each(v, [](__m128i x) { return _mm_srai_epi16(_mm_slli_epi16(x, 8), 8); });
    }
    static QUENDRIL_SWAR_INLINE Vec widen_odd_bytes(Vec v) {
        return each(v, [](__m128i x) { return _mm_srai_epi16(x, 8); });
    }
};
template <>
struct SwarOps<std::int32_t> : SwarScoreOps<std::int32_t> {};
template <>
struct SwarOps<std::int64_t> : SwarScoreOps<std::int64_t> {};

// 8-bit lanes whose additions saturate (the local batch roads' first pass):
// exact below 127, a true score of 127 or more shows as 127.
struct SwarSaturatingOps8 : SwarOps<std::int8_t> {
    static QUENDRIL_SWAR_INLINE Vec add(Vec a, Vec b) { return each(a, b, _mm_adds_epi8); }
    static QUENDRIL_SWAR_INLINE Vec sub(Vec a, Vec b) { return each(a, b, _mm_subs_epi8); }
};

// The same lanes holding H - 128 (`offset`): local scores 0..255 on one byte,
// the narrow pair passes.
struct SwarOffsetOps8 : SwarSaturatingOps8 {
    static constexpr bool offset = true;
};

// 8-bit lanes holding H - 128 + a room (`headroom`, see
// striped::HeadroomOps): wrapping additions, and `adds` for the steps that
// may go any distance down.
struct SwarHeadroomOps8 : SwarOps<std::int8_t> {
    static constexpr bool headroom = true;
    static QUENDRIL_SWAR_INLINE Vec adds(Vec a, Vec b) { return each(a, b, _mm_adds_epi8); }
};

// 16-bit lanes whose gap steps floor at 0 (the local kernels across targets
// pass gap magnitudes): every H is at least 0, so the unsigned saturating
// subtraction sees no sign bit, and a gap value floored at 0 changes no H.
struct SwarFlooredOps16 : SwarOps<std::int16_t> {
    static constexpr bool floored = true;
    static QUENDRIL_SWAR_INLINE Vec sub_floor(Vec a, Vec b) { return each(a, b, _mm_subs_epu16); }
};

// Unsigned 8-bit lanes of the biased local kernel (range 0..255): gap steps
// floor at 0; a substitution is added with a bias that makes it
// non-negative (adds) and the bias taken off again (sub_floor).
struct SwarBiasedOps8 : SwarCommon {
    using Lane = std::uint8_t;
    static constexpr std::size_t lanes = 32;
    static constexpr bool floored = true;
    static QUENDRIL_SWAR_INLINE Vec splat(Lane x) {
        const __m128i v = _mm_set1_epi8(static_cast<char>(x));
        return Vec{SwarHalves{v, v}};
    }
    static QUENDRIL_SWAR_INLINE Vec adds(Vec a, Vec b) { return each(a, b, _mm_adds_epu8); }
    static QUENDRIL_SWAR_INLINE Vec sub_floor(Vec a, Vec b) { return each(a, b, _mm_subs_epu8); }
    static QUENDRIL_SWAR_INLINE Vec max(Vec a, Vec b) { return each(a, b, _mm_max_epu8); }
    static QUENDRIL_SWAR_INLINE Vec cmpeq(Vec a, Vec b) { return each(a, b, _mm_cmpeq_epi8); }
    static QUENDRIL_SWAR_INLINE Vec load(const Lane* p) { return load_aligned(p); }
    static QUENDRIL_SWAR_INLINE void store(Lane* p, Vec v) { store_aligned(p, v); }
};

// Four unsigned 64-bit lanes, one word each: the bit vectors, lengths and
// positions of the four-lane edit kernels. Compares are signed, as the
// kernels expect.
template <>
struct SwarOps<std::uint64_t> : SwarCommon {
    using Lane = std::uint64_t;
    static constexpr std::size_t lanes = 4;

    static QUENDRIL_SWAR_INLINE Vec splat(Lane x) {
        const __m128i v = _mm_set1_epi64x(static_cast<long long>(x));
        return Vec{SwarHalves{v, v}};
    }
    static QUENDRIL_SWAR_INLINE Vec set4(Lane l0, Lane l1, Lane l2, Lane l3) {
        return Vec{SwarHalves{_mm_set_epi64x(static_cast<long long>(l1), static_cast<long long>(l0)),
                              _mm_set_epi64x(static_cast<long long>(l3), static_cast<long long>(l2))}};
    }
    static QUENDRIL_SWAR_INLINE Vec loadu(const std::uint64_t* p) { return load_bytes(p); }
    static QUENDRIL_SWAR_INLINE Vec loadu(const std::int64_t* p) { return load_bytes(p); }
    static QUENDRIL_SWAR_INLINE void storeu(std::uint64_t* p, Vec v) { store_bytes(p, v); }
    static QUENDRIL_SWAR_INLINE Vec add(Vec a, Vec b) { return each(a, b, _mm_add_epi64); }
    static QUENDRIL_SWAR_INLINE Vec sub(Vec a, Vec b) { return each(a, b, _mm_sub_epi64); }
    static QUENDRIL_SWAR_INLINE Vec shl1(Vec a) {
        return each(a, [](__m128i x) { return _mm_add_epi64(x, x); });
    }
    template <int N>
    static QUENDRIL_SWAR_INLINE Vec shr(Vec a) {
        return each(a, [](__m128i x) { return _mm_srli_epi64(x, N); });
    }
    // Per-lane counts; a count of 64 or more gives 0, as the SSE2 shifts do.
    static QUENDRIL_SWAR_INLINE Vec shl_var(Vec a, Vec count) {
        return each(a, count, [](__m128i x, __m128i c) {
            return lanes_apart(_mm_sll_epi64(x, c), _mm_sll_epi64(x, _mm_unpackhi_epi64(c, c)));
        });
    }
    static QUENDRIL_SWAR_INLINE Vec shr_var(Vec a, Vec count) {
        return each(a, count, [](__m128i x, __m128i c) {
            return lanes_apart(_mm_srl_epi64(x, c), _mm_srl_epi64(x, _mm_unpackhi_epi64(c, c)));
        });
    }
    static QUENDRIL_SWAR_INLINE Vec cmpeq(Vec a, Vec b) { return each(a, b, sse::cmpeq_epi64); }
    static QUENDRIL_SWAR_INLINE Vec cmpgt(Vec a, Vec b) { return each(a, b, sse::cmpgt_epi64); }
    static QUENDRIL_SWAR_INLINE Vec is_zero(Vec a) { return cmpeq(a, zero()); }
    static QUENDRIL_SWAR_INLINE Vec min(Vec a, Vec b) { return select(cmpgt(a, b), b, a); }
    static QUENDRIL_SWAR_INLINE Vec byte_at(Vec a, int k) {
        const __m128i shift = _mm_cvtsi32_si128(8 * k);
        const __m128i low_byte = _mm_set1_epi64x(0xFF);
        return each(a, [&](__m128i x) { return _mm_and_si128(_mm_srl_epi64(x, shift), low_byte); });
    }
    static QUENDRIL_SWAR_INLINE Vec gather(const std::uint64_t* base, Vec index) {
        return set4(base[index.w[0]], base[index.w[1]], base[index.w[2]], base[index.w[3]]);
    }
    // Bytes below n at which a and b differ, sixteen at a time: the equal
    // bytes are counted per byte lane (at most 255 blocks between sums) and
    // summed with psadbw, so no population count is needed.
    static QUENDRIL_SWAR_INLINE std::uint64_t count_differing_bytes(const std::uint8_t* a, const std::uint8_t* b,
                                                                     std::size_t n, std::size_t /*readable*/) {
        std::uint64_t equal = 0;
        std::size_t i = 0;
        while (i + 16 <= n) {
            const std::size_t blocks = (n - i) / 16 < 255 ? (n - i) / 16 : 255;
            __m128i counts = _mm_setzero_si128();
            for (std::size_t k = 0; k < blocks; ++k, i += 16) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
                const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
                counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(x, y));
            }
            const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
            equal += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
                     static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
        }
        std::uint64_t differing = i - equal;
        for (; i < n; ++i) differing += a[i] != b[i] ? 1 : 0;
        return differing;
    }
    // The bits of `word` at the set bits of `mask`, packed low.
    static QUENDRIL_SWAR_INLINE std::uint64_t extract_bits(std::uint64_t word, std::uint64_t mask) {
        std::uint64_t out = 0;
        for (std::uint64_t bit = 1; mask != 0; bit <<= 1) {
            const std::uint64_t lowest = mask & -mask;
            if (word & lowest) out |= bit;
            mask ^= lowest;
        }
        return out;
    }

private:
    // Lane 0 of `low`, lane 1 of `high`.
    static QUENDRIL_SWAR_INLINE __m128i lanes_apart(__m128i low, __m128i high) {
        return _mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(high), _mm_castsi128_pd(low)));
    }
};

}  // namespace quendril::backend_swar
