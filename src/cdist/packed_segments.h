// Segment-wise operations on 256-bit vectors cut into 8-, 16-, 32- or 64-bit
// segments, for the packed all-pairs kernels. AVX2 units only.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace quendril::cdist_simd {

// Segment-wise operations: additions never carry across a segment, and the
// compare against zero marks segments whose top bit is set.
template <unsigned W>
struct Segments;
template <>
struct Segments<8> {
    static __m256i add(__m256i a, __m256i b) { return _mm256_add_epi8(a, b); }
    static __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi8(a, b); }
    static __m256i top_set(__m256i a) { return _mm256_cmpgt_epi8(_mm256_setzero_si256(), a); }
    static __m256i one() { return _mm256_set1_epi8(1); }
    static __m256i splat(int v) { return _mm256_set1_epi8(static_cast<char>(v)); }
    static __m256i is_zero(__m256i a) { return _mm256_cmpeq_epi8(a, _mm256_setzero_si256()); }
    static __m256i greater(__m256i a, __m256i b) { return _mm256_cmpgt_epi8(a, b); }
};
template <>
struct Segments<16> {
    static __m256i add(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
    static __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
    static __m256i top_set(__m256i a) { return _mm256_cmpgt_epi16(_mm256_setzero_si256(), a); }
    static __m256i one() { return _mm256_set1_epi16(1); }
    static __m256i splat(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static __m256i is_zero(__m256i a) { return _mm256_cmpeq_epi16(a, _mm256_setzero_si256()); }
    static __m256i greater(__m256i a, __m256i b) { return _mm256_cmpgt_epi16(a, b); }
};
template <>
struct Segments<32> {
    static __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
    static __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
    static __m256i top_set(__m256i a) { return _mm256_cmpgt_epi32(_mm256_setzero_si256(), a); }
    static __m256i one() { return _mm256_set1_epi32(1); }
    static __m256i splat(int v) { return _mm256_set1_epi32(v); }
    static __m256i is_zero(__m256i a) { return _mm256_cmpeq_epi32(a, _mm256_setzero_si256()); }
    static __m256i greater(__m256i a, __m256i b) { return _mm256_cmpgt_epi32(a, b); }
};
template <>
struct Segments<64> {
    static __m256i add(__m256i a, __m256i b) { return _mm256_add_epi64(a, b); }
    static __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi64(a, b); }
    static __m256i top_set(__m256i a) { return _mm256_cmpgt_epi64(_mm256_setzero_si256(), a); }
    static __m256i one() { return _mm256_set1_epi64x(1); }
    static __m256i splat(int v) { return _mm256_set1_epi64x(v); }
    static __m256i is_zero(__m256i a) { return _mm256_cmpeq_epi64(a, _mm256_setzero_si256()); }
    static __m256i greater(__m256i a, __m256i b) { return _mm256_cmpgt_epi64(a, b); }
};

constexpr std::uint64_t low_bits(std::uint64_t n) noexcept {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// Where query q of a block sits with W-bit segments: its 64-bit word in the
// pair of vectors (words 0-3 the first vector, 4-7 the second) and its bit
// offset in that word.
template <unsigned W>
constexpr unsigned segment_word(unsigned q) noexcept {
    constexpr unsigned per_vector = 256 / W;
    return q / per_vector * 4 + q % per_vector * W / 64;
}
template <unsigned W>
constexpr unsigned segment_shift(unsigned q) noexcept {
    return q % (256 / W) * W % 64;
}

// Per-byte popcounts of a vector: two nibble lookups.
inline __m256i byte_popcounts(__m256i v) {
    const __m256i nibble_counts = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2,
                                                   3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i low = _mm256_set1_epi8(0x0F);
    return _mm256_add_epi8(_mm256_shuffle_epi8(nibble_counts, _mm256_and_si256(v, low)),
                           _mm256_shuffle_epi8(nibble_counts, _mm256_and_si256(_mm256_srli_epi16(v, 4), low)));
}

// The segments of the two result vectors as 32-bit lanes, eight queries per
// group in query order: each segment's popcount when `count_bits`, else its
// value. `groups` receives ceil(512 / W / 8) vectors.
template <unsigned W, bool count_bits>
inline void segment_groups(__m256i a, __m256i b, __m256i* groups) {
    const auto per_segment = [](__m256i v) {
        if constexpr (!count_bits) {
            return v;
        } else {
            const __m256i bytes = byte_popcounts(v);
            if constexpr (W == 8) return bytes;
            const __m256i pairs = _mm256_maddubs_epi16(bytes, _mm256_set1_epi8(1));
            if constexpr (W == 16) return pairs;
            if constexpr (W == 32) return _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
            return _mm256_sad_epu8(bytes, _mm256_setzero_si256());
        }
    };
    const __m256i x = per_segment(a), y = per_segment(b);
    if constexpr (W == 8) {
        const __m256i both[2] = {x, y};
        for (unsigned h = 0; h < 2; ++h) {
            const __m128i lo = _mm256_castsi256_si128(both[h]), hi = _mm256_extracti128_si256(both[h], 1);
            groups[4 * h] = _mm256_cvtepu8_epi32(lo);
            groups[4 * h + 1] = _mm256_cvtepu8_epi32(_mm_srli_si128(lo, 8));
            groups[4 * h + 2] = _mm256_cvtepu8_epi32(hi);
            groups[4 * h + 3] = _mm256_cvtepu8_epi32(_mm_srli_si128(hi, 8));
        }
    } else if constexpr (W == 16) {
        groups[0] = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(x));
        groups[1] = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(x, 1));
        groups[2] = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(y));
        groups[3] = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(y, 1));
    } else if constexpr (W == 32) {
        groups[0] = x;
        groups[1] = y;
    } else {
        // The low halves of the 64-bit lanes: those of `x` first.
        const __m256i low_words = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
        groups[0] = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(x, low_words),
                                       _mm256_permutevar8x32_epi32(y, low_words), 0xF0);
    }
}

// Four targets' cells of up to 64 queries, written as one vector per query
// row: cells[k][q] goes to rows[q][k].
inline void store_four_targets(const std::uint64_t (*cells)[64], unsigned n_queries, void* const* rows,
                               std::uint64_t t) {
    for (unsigned q = 0; q < n_queries; q += 4) {
        const __m256d r0 = _mm256_load_pd(reinterpret_cast<const double*>(cells[0] + q));
        const __m256d r1 = _mm256_load_pd(reinterpret_cast<const double*>(cells[1] + q));
        const __m256d r2 = _mm256_load_pd(reinterpret_cast<const double*>(cells[2] + q));
        const __m256d r3 = _mm256_load_pd(reinterpret_cast<const double*>(cells[3] + q));
        const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
        const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
        const __m256d c[4] = {_mm256_permute2f128_pd(t0, t2, 0x20), _mm256_permute2f128_pd(t1, t3, 0x20),
                              _mm256_permute2f128_pd(t0, t2, 0x31), _mm256_permute2f128_pd(t1, t3, 0x31)};
        const unsigned in_block = n_queries - q < 4 ? n_queries - q : 4;
        for (unsigned i = 0; i < in_block; ++i) _mm256_storeu_pd(static_cast<double*>(rows[q + i]) + t, c[i]);
    }
}

// The cells of the last count % 4 targets, short of a vector: one by one.
inline void store_last_targets(const std::uint64_t (*cells)[64], unsigned n_queries, void* const* rows,
                               std::uint64_t count) {
    for (std::uint64_t t = count - count % 4; t < count; ++t)
        for (unsigned q = 0; q < n_queries; ++q)
            std::memcpy(static_cast<std::uint64_t*>(rows[q]) + t, cells[t % 4] + q, sizeof(std::uint64_t));
}

}  // namespace quendril::cdist_simd
