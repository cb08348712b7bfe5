// AVX2 instance of the four-lane OSA kernel, in a unit of its own: sharing a
// unit with the Levenshtein word classes made the Levenshtein loops slower.
#include "backend_avx2/backend_avx2.h"
#include "batch/levenshtein_x4.h"

namespace quendril::batch_kernels {

void osa_x4(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
            const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* limits, std::int64_t* out) {
    osa_x4_body<backend_avx2::Avx2Ops<std::uint64_t>>(query, m, targets, lengths, n, limits, out);
}

}  // namespace quendril::batch_kernels
