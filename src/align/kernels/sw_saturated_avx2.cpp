// AVX2 instances of the Smith-Waterman kernels on saturating 8-bit lanes, the
// first, narrow pass of the local roads: striped (offset by -128, or by less
// with a room below 0) and across targets (unsigned with a bias).
#include "align/kernels/batch_scores.h"
#include "align/kernels/saturating_ops_avx2.h"
#include "align/kernels/sw_affine_striped.h"
#include "align/kernels/sw_interleaved.h"
#include "align/kernels/sw_kernels.h"
#include "align/kernels/sw_linear_striped.h"

namespace quendril {

namespace {

using OffsetOps8 = backend_avx2::Avx2OffsetOps8;
using HeadroomOps8 = backend_avx2::Avx2HeadroomOps8;
using BiasedOps8 = backend_avx2::Avx2BiasedOps8;

// One column's matrix profile: for each query index, its row of 32 entries
// looked up by the 32 target indices (below 32), a byte shuffle per half
// row and a blend on bit 4 of the index.
struct ColumnProfile8 {
    static void build(std::int8_t* out, const std::int8_t* rows, std::uint64_t alphabet, const std::uint8_t* column) {
        const __m256i indices = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column));
        const __m256i upper = _mm256_slli_epi16(indices, 3);  // bit 4 to each byte's top bit
        for (std::uint64_t x = 0; x < alphabet; ++x) {
            const std::int8_t* row = rows + x * 32;
            const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
            const __m256i high =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16)));
            const __m256i entries =
                _mm256_blendv_epi8(_mm256_shuffle_epi8(low, indices), _mm256_shuffle_epi8(high, indices), upper);
            _mm256_store_si256(reinterpret_cast<__m256i*>(out + x * 32), entries);
        }
    }
};

// The same bytes for the unsigned lanes of the biased kernel (its rows hold
// the biased scores' bit patterns).
struct BiasedProfile8 {
    static void build(std::uint8_t* out, const std::int8_t* rows, std::uint64_t alphabet, const std::uint8_t* column) {
        ColumnProfile8::build(reinterpret_cast<std::int8_t*>(out), rows, alphabet, column);
    }
};

}  // namespace

#include "align/kernels/sw_saturated_instances.inc"

}  // namespace quendril
