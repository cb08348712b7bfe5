// AVX2 instances of the masked striped Smith-Waterman re-run.
#include "backend_avx2/backend_avx2.h"
#include "align/traceback/sw_striped_rerun.h"

namespace quendril::traceback {

namespace {

using backend_avx2::Avx2Ops;

// One bit per lane from a comparison mask (every byte of a lane equal).
template <class Lane>
struct LaneBits;

template <>
struct LaneBits<std::int8_t> {
    static inline std::uint64_t of(__m256i m) { return std::uint32_t(_mm256_movemask_epi8(m)); }
    static inline void pair(__m256i a, __m256i b, std::uint64_t& bits_a, std::uint64_t& bits_b) {
        bits_a = of(a);
        bits_b = of(b);
    }
};
template <>
struct LaneBits<std::int16_t> {
    // Narrow each 16-bit lane to a byte, then gather the two 8-lane halves.
    static inline std::uint64_t of(__m256i m) {
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(m, _mm256_setzero_si256()), 0xD8);
        return std::uint32_t(_mm256_movemask_epi8(packed)) & 0xFFFFu;
    }
    // Both masks narrowed in one pack: a's lanes land in bits 0-15, b's in 16-31.
    static inline void pair(__m256i a, __m256i b, std::uint64_t& bits_a, std::uint64_t& bits_b) {
        const std::uint32_t both = std::uint32_t(_mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), 0xD8)));
        bits_a = both & 0xFFFFu;
        bits_b = both >> 16;
    }
};
template <>
struct LaneBits<std::int32_t> {
    static inline std::uint64_t of(__m256i m) { return std::uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(m))); }
    static inline void pair(__m256i a, __m256i b, std::uint64_t& bits_a, std::uint64_t& bits_b) {
        bits_a = of(a);
        bits_b = of(b);
    }
};
template <>
struct LaneBits<std::int64_t> {
    static inline std::uint64_t of(__m256i m) { return std::uint32_t(_mm256_movemask_pd(_mm256_castsi256_pd(m))); }
    static inline void pair(__m256i a, __m256i b, std::uint64_t& bits_a, std::uint64_t& bits_b) {
        bits_a = of(a);
        bits_b = of(b);
    }
};

template <class T>
RerunEnd rerun(SwLinearContext<T>& context, std::uint64_t len_t, std::int64_t best, std::uint64_t* column_bits,
               std::uint64_t* gap_bits, const std::uint64_t* lane_mask) {
    return striped_rerun::sw_linear_rerun<Avx2Ops<T>, LaneBits<T>>(context, len_t, best, column_bits, gap_bits,
                                                                     lane_mask);
}

}  // namespace

#include "align/traceback/sw_striped_rerun_instances.inc"

}  // namespace quendril::traceback
