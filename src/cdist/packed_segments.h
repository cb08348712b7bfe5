// Segment-wise operations on 256-bit vectors cut into 8-, 16-, 32- or 64-bit
// segments, for the packed all-pairs kernels. AVX2 units only.
#pragma once

#include <immintrin.h>

#include <cstdint>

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

}  // namespace quendril::cdist_simd
