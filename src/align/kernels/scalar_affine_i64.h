// Scalar 64-bit Gotoh kernels of the portable build on token pairs: the
// width-64 road of the affine score functions, where no packed form exists.
#pragma once

#include <cstdint>

#include "align/kernels/scalar_gotoh_i64.h"

namespace quendril {

// Best local affine score of two 8-bit token sequences (0 when a side is
// empty). A gap of k symbols scores gap_open + (k - 1) x gap_extend.
std::int64_t swar_sw_affine_pair_score_i64(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend);

// Global affine score; border gaps score as one gap each.
std::int64_t swar_nw_affine_pair_score_i64(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend);

}  // namespace quendril
