// Portable SWAR instances of the four-lane Levenshtein and OSA kernels.
#include "backend_swar/swar_ops.h"
#include "batch/levenshtein_x4.h"

namespace quendril::batch_kernels {

// Levenshtein on portable SWAR ops; in the lane paths an abandoned lane's result is its cutoff +
// 1.
void levenshtein_x4(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                    const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* cutoffs, std::int64_t* out) {
    levenshtein_x4_body<backend_swar::SwarOps<std::uint64_t>>(query, m, targets, lengths, n, cutoffs, out);
}

// OSA on SWAR ops: an empty query gives each target's length; queries past span_batch_query_cap
// take the scalar distance, clamped to limit + 1.
void osa_x4(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
            const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* limits, std::int64_t* out) {
    osa_x4_body<backend_swar::SwarOps<std::uint64_t>>(query, m, targets, lengths, n, limits, out);
}

}  // namespace quendril::batch_kernels
