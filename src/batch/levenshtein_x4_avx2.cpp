// AVX2 instance of the four-lane Levenshtein kernel.
#include "backend_avx2/backend_avx2.h"
#include "batch/levenshtein_x4.h"

namespace quendril::batch_kernels {

// Scores each target against the query on AVX2 ops over unsigned 64-bit lanes; with cutoffs or
// past the span cap, queries beyond the word classes go to the pair kernel.
void levenshtein_x4(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                    const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* cutoffs, std::int64_t* out) {
    levenshtein_x4_body<backend_avx2::Avx2Ops<std::uint64_t>>(query, m, targets, lengths, n, cutoffs, out);
}

}  // namespace quendril::batch_kernels
