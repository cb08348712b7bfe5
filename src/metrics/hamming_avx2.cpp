// AVX2 count of differing bytes: the Hamming distance of byte runs and the
// transpositions of the four-lane Jaro kernels.
#include <immintrin.h>

#include <bit>

#include "backend_avx2/avx2_backend.h"

namespace quendril::backend_avx2 {

std::uint64_t count_differing_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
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

}  // namespace quendril::backend_avx2
