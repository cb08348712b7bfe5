// The alignment batch record: one query and many targets as 8-bit codes over
// one alphabet, with one score bound and one lane width for the whole batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril {

namespace nb = nanobind;

// One query against many targets for the striped kernels. Equal tokens mean
// equal symbols across the query and every target; `score_bound` (from the
// query and the longest target) fits a signed lane of `width` bits.
struct AlignmentBatch {
    std::uint8_t width = 64;                                // lane width: 8, 16, 32 or 64
    std::uint64_t alphabet_size = 0;                        // distinct symbols over all sides, at most 256
    std::uint64_t score_bound = 0;                          // alignment_score_bound of query and longest target
    std::vector<std::uint8_t> query_tokens;                 // query, in input order
    std::vector<std::vector<std::uint8_t>> target_tokens;  // one vector per target, in input order
};

// Builds the batch from the query and the `count` items of a sequence the
// caller has already materialised (read once, so a generator is never asked
// twice). Errors, in the order they are checked, targets in input order: a
// bytes target against a str query or the reverse (the pair functions'
// TypeError); the buffer rules (TypeError); no sequence, unhashable items
// (host errors); more than 256 distinct symbols (ValueError); a score bound
// of 2^63 or more (OverflowError); a bad or too narrow `width` (ValueError).
AlignmentBatch prepare_alignment_batch(nb::handle query, PyObject* const* targets, std::size_t count,
                                       std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                       std::int64_t gap_extend, std::int32_t width);

// Frees every target's vector, the target list and then query_tokens.
void destroy_alignment_batch(AlignmentBatch& batch) noexcept;

}  // namespace quendril
