// AVX2 operations policy: one 256-bit vector of lanes per lane type, signed
// lanes for the striped alignment kernels and four unsigned 64-bit lanes for
// the four-lane kernels of the edit family. One vocabulary for all lane types.
// Include only from *_avx2.cpp translation units.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "backend_avx2/avx2_backend.h"

namespace quendril::backend_avx2 {

#define QUENDRIL_AVX2_INLINE inline __attribute__((always_inline))

// The loop of count_differing_bytes (avx2_backend.h), inline for the kernels
// that count per lane.
QUENDRIL_AVX2_INLINE std::uint64_t differing_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
                                                   std::size_t readable) {
    std::uint64_t differing = 0;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        differing += static_cast<std::uint64_t>(
            std::popcount(~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, y)))));
    }
    if (i == n) return differing;
    if (i + 32 <= readable) {
        // The whole last block, positions at or past n masked off.
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const std::uint32_t differ = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, y)));
        return differing + static_cast<std::uint64_t>(std::popcount(differ & ((1u << (n - i)) - 1)));
    }
    if (i + 16 <= n) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        differing += 16 - static_cast<std::uint64_t>(
                              std::popcount(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)))));
        i += 16;
    }
    for (; i < n; ++i) differing += a[i] != b[i] ? 1 : 0;
    return differing;
}

// Operations shared by every lane type: bit logic, loads, stores, lane shifts.
struct Avx2Common {
    using Vec = __m256i;

    static QUENDRIL_AVX2_INLINE Vec zero() { return _mm256_setzero_si256(); }
    static QUENDRIL_AVX2_INLINE Vec all_ones() { return _mm256_set1_epi32(-1); }
    static QUENDRIL_AVX2_INLINE Vec bit_and(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static QUENDRIL_AVX2_INLINE Vec bit_or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    static QUENDRIL_AVX2_INLINE Vec bit_xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
    // ~a & b
    static QUENDRIL_AVX2_INLINE Vec bit_andnot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }
    // Lanes set in `mask` (all ones or all zeros per lane) take if_set, the
    // others if_clear.
    static QUENDRIL_AVX2_INLINE Vec select(Vec mask, Vec if_set, Vec if_clear) {
        return _mm256_blendv_epi8(if_clear, if_set, mask);
    }
    // True when any bit of the vector is set (a comparison mask has some lane).
    static QUENDRIL_AVX2_INLINE bool any(Vec mask) { return !_mm256_testz_si256(mask, mask); }

    // Moves the vector up by `Bytes` bytes across the whole 256 bits; the
    // lowest bytes receive 0 (all of them from 32 bytes on). AVX2 shifts only
    // within 128-bit halves, so the low half is first brought into the high
    // half of a helper.
    template <int Bytes>
    static QUENDRIL_AVX2_INLINE Vec shift_up_bytes(Vec v) {
        static_assert(Bytes > 0, "shift must move up");
        if constexpr (Bytes >= 32) return _mm256_setzero_si256();
        const Vec low_in_high = _mm256_permute2x128_si256(v, v, 0x08);
        if constexpr (Bytes < 16) return _mm256_alignr_epi8(v, low_in_high, 16 - Bytes);
        else if constexpr (Bytes == 16) return low_in_high;
        else return _mm256_slli_si256(low_in_high, Bytes - 16);
    }
};

template <class T>
struct Avx2Ops;

template <>
struct Avx2Ops<std::int8_t> : Avx2Common {
    using Lane = std::int8_t;
    static constexpr std::size_t lanes = 32;

    static QUENDRIL_AVX2_INLINE Vec splat(Lane x) { return _mm256_set1_epi8(x); }
    static QUENDRIL_AVX2_INLINE Vec add(Vec a, Vec b) { return _mm256_add_epi8(a, b); }
    static QUENDRIL_AVX2_INLINE Vec sub(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
    static QUENDRIL_AVX2_INLINE Vec max(Vec a, Vec b) { return _mm256_max_epi8(a, b); }
    static QUENDRIL_AVX2_INLINE Vec min(Vec a, Vec b) { return _mm256_min_epi8(a, b); }
    static QUENDRIL_AVX2_INLINE Vec cmpgt(Vec a, Vec b) { return _mm256_cmpgt_epi8(a, b); }
    static QUENDRIL_AVX2_INLINE Vec cmpeq(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
    static QUENDRIL_AVX2_INLINE Vec load(const Lane* p) { return _mm256_load_si256(reinterpret_cast<const Vec*>(p)); }
    static QUENDRIL_AVX2_INLINE Vec loadu(const Lane* p) {
        return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
    }
    static QUENDRIL_AVX2_INLINE void store(Lane* p, Vec v) { _mm256_store_si256(reinterpret_cast<Vec*>(p), v); }
    static QUENDRIL_AVX2_INLINE void storeu(Lane* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<Vec*>(p), v); }
    // Lane l receives lane l - K; lanes 0 .. K - 1 receive 0 (every lane when
    // K >= lanes). In templates over the policy: Ops::template shift_up<K>(v).
    template <int K>
    static QUENDRIL_AVX2_INLINE Vec shift_up(Vec v) {
        return shift_up_bytes<K * 1>(v);
    }
    static QUENDRIL_AVX2_INLINE Vec shift_up_1(Vec v) { return shift_up_bytes<1>(v); }
    static QUENDRIL_AVX2_INLINE Lane hmax(Vec v) {
        __m128i m = _mm_max_epi8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        m = _mm_max_epi8(m, _mm_srli_si128(m, 8));
        m = _mm_max_epi8(m, _mm_srli_si128(m, 4));
        m = _mm_max_epi8(m, _mm_srli_si128(m, 2));
        m = _mm_max_epi8(m, _mm_srli_si128(m, 1));
        return static_cast<Lane>(_mm_extract_epi8(m, 0));
    }
};

template <>
struct Avx2Ops<std::int16_t> : Avx2Common {
    using Lane = std::int16_t;
    static constexpr std::size_t lanes = 16;

    // The even (odd) signed bytes of a vector, sign-extended into the 16-bit
    // lanes that hold them: lane k takes byte 2k (2k + 1).
    static QUENDRIL_AVX2_INLINE Vec widen_even_bytes(Vec v) { return _mm256_srai_epi16(_mm256_slli_epi16(v, 8), 8); }
    static QUENDRIL_AVX2_INLINE Vec widen_odd_bytes(Vec v) { return _mm256_srai_epi16(v, 8); }

    static QUENDRIL_AVX2_INLINE Vec splat(Lane x) { return _mm256_set1_epi16(x); }
    static QUENDRIL_AVX2_INLINE Vec add(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
    static QUENDRIL_AVX2_INLINE Vec sub(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
    static QUENDRIL_AVX2_INLINE Vec max(Vec a, Vec b) { return _mm256_max_epi16(a, b); }
    static QUENDRIL_AVX2_INLINE Vec min(Vec a, Vec b) { return _mm256_min_epi16(a, b); }
    static QUENDRIL_AVX2_INLINE Vec cmpgt(Vec a, Vec b) { return _mm256_cmpgt_epi16(a, b); }
    static QUENDRIL_AVX2_INLINE Vec cmpeq(Vec a, Vec b) { return _mm256_cmpeq_epi16(a, b); }
    static QUENDRIL_AVX2_INLINE Vec load(const Lane* p) { return _mm256_load_si256(reinterpret_cast<const Vec*>(p)); }
    static QUENDRIL_AVX2_INLINE Vec loadu(const Lane* p) {
        return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
    }
    static QUENDRIL_AVX2_INLINE void store(Lane* p, Vec v) { _mm256_store_si256(reinterpret_cast<Vec*>(p), v); }
    static QUENDRIL_AVX2_INLINE void storeu(Lane* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<Vec*>(p), v); }
    template <int K>
    static QUENDRIL_AVX2_INLINE Vec shift_up(Vec v) {
        return shift_up_bytes<K * 2>(v);
    }
    static QUENDRIL_AVX2_INLINE Vec shift_up_1(Vec v) { return shift_up_bytes<2>(v); }
    static QUENDRIL_AVX2_INLINE Lane hmax(Vec v) {
        __m128i m = _mm_max_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        m = _mm_max_epi16(m, _mm_srli_si128(m, 8));
        m = _mm_max_epi16(m, _mm_srli_si128(m, 4));
        m = _mm_max_epi16(m, _mm_srli_si128(m, 2));
        return static_cast<Lane>(_mm_extract_epi16(m, 0));
    }
};

template <>
struct Avx2Ops<std::int32_t> : Avx2Common {
    using Lane = std::int32_t;
    static constexpr std::size_t lanes = 8;

    static QUENDRIL_AVX2_INLINE Vec splat(Lane x) { return _mm256_set1_epi32(x); }
    static QUENDRIL_AVX2_INLINE Vec add(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
    static QUENDRIL_AVX2_INLINE Vec sub(Vec a, Vec b) { return _mm256_sub_epi32(a, b); }
    static QUENDRIL_AVX2_INLINE Vec max(Vec a, Vec b) { return _mm256_max_epi32(a, b); }
    static QUENDRIL_AVX2_INLINE Vec min(Vec a, Vec b) { return _mm256_min_epi32(a, b); }
    static QUENDRIL_AVX2_INLINE Vec cmpgt(Vec a, Vec b) { return _mm256_cmpgt_epi32(a, b); }
    static QUENDRIL_AVX2_INLINE Vec cmpeq(Vec a, Vec b) { return _mm256_cmpeq_epi32(a, b); }
    static QUENDRIL_AVX2_INLINE Vec load(const Lane* p) { return _mm256_load_si256(reinterpret_cast<const Vec*>(p)); }
    static QUENDRIL_AVX2_INLINE Vec loadu(const Lane* p) {
        return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
    }
    static QUENDRIL_AVX2_INLINE void store(Lane* p, Vec v) { _mm256_store_si256(reinterpret_cast<Vec*>(p), v); }
    static QUENDRIL_AVX2_INLINE void storeu(Lane* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<Vec*>(p), v); }
    template <int K>
    static QUENDRIL_AVX2_INLINE Vec shift_up(Vec v) {
        return shift_up_bytes<K * 4>(v);
    }
    static QUENDRIL_AVX2_INLINE Vec shift_up_1(Vec v) { return shift_up_bytes<4>(v); }
    static QUENDRIL_AVX2_INLINE Lane hmax(Vec v) {
        __m128i m = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        m = _mm_max_epi32(m, _mm_srli_si128(m, 8));
        m = _mm_max_epi32(m, _mm_srli_si128(m, 4));
        return static_cast<Lane>(_mm_cvtsi128_si32(m));
    }
};

// AVX2 has no 64-bit signed maximum or minimum: both are a signed
// greater-than comparison followed by a lane select.
template <>
struct Avx2Ops<std::int64_t> : Avx2Common {
    using Lane = std::int64_t;
    static constexpr std::size_t lanes = 4;

    static QUENDRIL_AVX2_INLINE Vec splat(Lane x) { return _mm256_set1_epi64x(x); }
    static QUENDRIL_AVX2_INLINE Vec add(Vec a, Vec b) { return _mm256_add_epi64(a, b); }
    static QUENDRIL_AVX2_INLINE Vec sub(Vec a, Vec b) { return _mm256_sub_epi64(a, b); }
    static QUENDRIL_AVX2_INLINE Vec cmpgt(Vec a, Vec b) { return _mm256_cmpgt_epi64(a, b); }
    static QUENDRIL_AVX2_INLINE Vec cmpeq(Vec a, Vec b) { return _mm256_cmpeq_epi64(a, b); }
    static QUENDRIL_AVX2_INLINE Vec max(Vec a, Vec b) { return _mm256_blendv_epi8(b, a, _mm256_cmpgt_epi64(a, b)); }
    static QUENDRIL_AVX2_INLINE Vec min(Vec a, Vec b) { return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi64(a, b)); }
    static QUENDRIL_AVX2_INLINE Vec load(const Lane* p) { return _mm256_load_si256(reinterpret_cast<const Vec*>(p)); }
    static QUENDRIL_AVX2_INLINE Vec loadu(const Lane* p) {
        return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
    }
    static QUENDRIL_AVX2_INLINE void store(Lane* p, Vec v) { _mm256_store_si256(reinterpret_cast<Vec*>(p), v); }
    static QUENDRIL_AVX2_INLINE void storeu(Lane* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<Vec*>(p), v); }
    template <int K>
    static QUENDRIL_AVX2_INLINE Vec shift_up(Vec v) {
        return shift_up_bytes<K * 8>(v);
    }
    static QUENDRIL_AVX2_INLINE Vec shift_up_1(Vec v) { return shift_up_bytes<8>(v); }
    static QUENDRIL_AVX2_INLINE Lane hmax(Vec v) {
        alignas(32) Lane out[4];
        _mm256_store_si256(reinterpret_cast<Vec*>(out), v);
        Lane best = out[0];
        for (int i = 1; i < 4; ++i) best = out[i] > best ? out[i] : best;
        return best;
    }
};

// Four unsigned 64-bit lanes: the bit vectors, lengths and positions of the
// four-lane edit kernels, one target per lane. Compares are signed: every
// value compared this way is a length, a position or a score, far below 2^63.
template <>
struct Avx2Ops<std::uint64_t> : Avx2Common {
    using Lane = std::uint64_t;
    static constexpr std::size_t lanes = 4;

    static QUENDRIL_AVX2_INLINE Vec splat(Lane x) { return _mm256_set1_epi64x(static_cast<long long>(x)); }
    // Lanes 0..3 from four scalars, without a round trip through memory.
    static QUENDRIL_AVX2_INLINE Vec set4(Lane l0, Lane l1, Lane l2, Lane l3) {
        return _mm256_set_epi64x(static_cast<long long>(l3), static_cast<long long>(l2), static_cast<long long>(l1),
                                 static_cast<long long>(l0));
    }
    static QUENDRIL_AVX2_INLINE Vec loadu(const std::uint64_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
    }
    static QUENDRIL_AVX2_INLINE Vec loadu(const std::int64_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const Vec*>(p));
    }
    static QUENDRIL_AVX2_INLINE void storeu(std::uint64_t* p, Vec v) {
        _mm256_storeu_si256(reinterpret_cast<Vec*>(p), v);
    }
    static QUENDRIL_AVX2_INLINE Vec bit_not(Vec a) { return _mm256_xor_si256(a, all_ones()); }
    static QUENDRIL_AVX2_INLINE Vec add(Vec a, Vec b) { return _mm256_add_epi64(a, b); }
    static QUENDRIL_AVX2_INLINE Vec sub(Vec a, Vec b) { return _mm256_sub_epi64(a, b); }
    static QUENDRIL_AVX2_INLINE Vec shl1(Vec a) { return _mm256_slli_epi64(a, 1); }
    template <int N>
    static QUENDRIL_AVX2_INLINE Vec shr(Vec a) {
        return _mm256_srli_epi64(a, N);
    }
    // Per-lane shifts; a count of 64 or more gives 0.
    static QUENDRIL_AVX2_INLINE Vec shl_var(Vec a, Vec count) { return _mm256_sllv_epi64(a, count); }
    static QUENDRIL_AVX2_INLINE Vec shr_var(Vec a, Vec count) { return _mm256_srlv_epi64(a, count); }
    static QUENDRIL_AVX2_INLINE Vec cmpeq(Vec a, Vec b) { return _mm256_cmpeq_epi64(a, b); }
    static QUENDRIL_AVX2_INLINE Vec cmpgt(Vec a, Vec b) { return _mm256_cmpgt_epi64(a, b); }
    static QUENDRIL_AVX2_INLINE Vec is_zero(Vec a) { return _mm256_cmpeq_epi64(a, zero()); }
    static QUENDRIL_AVX2_INLINE Vec min(Vec a, Vec b) { return select(cmpgt(a, b), b, a); }

    // Byte k (0 to 7) of each lane, zero-extended: one byte shuffle.
    static QUENDRIL_AVX2_INLINE Vec byte_at(Vec a, int k) {
        alignas(32) static constexpr std::uint8_t pick[8][32] = {
#define QUENDRIL_PICK(k) \
    {k, 128, 128, 128, 128, 128, 128, 128, 8 + k, 128, 128, 128, 128, 128, 128, 128, \
     k, 128, 128, 128, 128, 128, 128, 128, 8 + k, 128, 128, 128, 128, 128, 128, 128}
            QUENDRIL_PICK(0), QUENDRIL_PICK(1), QUENDRIL_PICK(2), QUENDRIL_PICK(3),
            QUENDRIL_PICK(4), QUENDRIL_PICK(5), QUENDRIL_PICK(6), QUENDRIL_PICK(7),
#undef QUENDRIL_PICK
        };
        return _mm256_shuffle_epi8(a, _mm256_load_si256(reinterpret_cast<const Vec*>(pick[k])));
    }

    // base[index[l]] for each lane.
    static QUENDRIL_AVX2_INLINE Vec gather(const std::uint64_t* base, Vec index) {
        return _mm256_i64gather_epi64(reinterpret_cast<const long long*>(base), index, 8);
    }

    static QUENDRIL_AVX2_INLINE std::uint64_t count_differing_bytes(const std::uint8_t* a, const std::uint8_t* b,
                                                                     std::size_t n, std::size_t readable) {
        return differing_bytes(a, b, n, readable);
    }

    // The bits of `word` at the set bits of `mask`, packed low (BMI2).
    static QUENDRIL_AVX2_INLINE std::uint64_t extract_bits(std::uint64_t word, std::uint64_t mask) {
        return _pext_u64(word, mask);
    }
};

#undef QUENDRIL_AVX2_INLINE

}  // namespace quendril::backend_avx2
