// AVX2 compare-and-count of equal bytes for the Hamming distance.
#include "metrics/hamming_avx2.h"

#include <immintrin.h>

#include <bit>

namespace quendril::metrics_avx2 {

std::uint64_t hamming_mismatches_bytes(const std::uint8_t* query, const std::uint8_t* target, std::size_t n) {
    std::uint64_t equal = 0;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(query + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i));
        const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, b)));
        equal += static_cast<std::uint64_t>(std::popcount(mask));
    }
    if (i + 16 <= n) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(query + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
        equal += static_cast<std::uint64_t>(std::popcount(mask));
        i += 16;
    }
    for (; i < n; ++i) equal += query[i] == target[i] ? 1 : 0;
    return n - equal;
}

}  // namespace quendril::metrics_avx2
