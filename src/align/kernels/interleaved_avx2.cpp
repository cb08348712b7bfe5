// AVX2 instances of the kernels across targets on wrapping 16- and 32-bit lanes.
#include "backend_avx2/backend_avx2.h"
#include "align/kernels/batch_scores.h"
#include "align/kernels/nw_interleaved.h"
#include "align/kernels/saturating_ops_avx2.h"
#include "align/kernels/sw_interleaved.h"

namespace quendril {

namespace {

using Ops16 = backend_avx2::Avx2Ops<std::int16_t>;
using Ops32 = backend_avx2::Avx2Ops<std::int32_t>;
using LocalOps16 = backend_avx2::Avx2FlooredOps16;

// One column's matrix profile on 16-bit lanes: for each query index, its row
// of 32 entries looked up by the 16 target indices (below 32), a byte
// shuffle per half row and a blend on bit 4 of the index, then widened.
struct ColumnProfile16 {
    static void build(std::int16_t* out, const std::int8_t* rows, std::uint64_t alphabet, const std::uint8_t* column) {
        const __m128i indices = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column));
        const __m128i upper = _mm_slli_epi16(indices, 3);  // bit 4 to each byte's top bit
        for (std::uint64_t x = 0; x < alphabet; ++x) {
            const std::int8_t* row = rows + x * 32;
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16));
            const __m128i entries =
                _mm_blendv_epi8(_mm_shuffle_epi8(low, indices), _mm_shuffle_epi8(high, indices), upper);
            _mm256_store_si256(reinterpret_cast<__m256i*>(out + x * 16), _mm256_cvtepi8_epi16(entries));
        }
    }
};

}  // namespace

#include "align/kernels/interleaved_instances.inc"

}  // namespace quendril
