// Scalar 64-bit Gotoh kernels of the portable build: the width-64 road of the
// affine score functions, where no packed form exists. Minus infinity is
// -2^61, and any value of -2^60 or below counts as minus infinity, so adding
// gap scores to it never wraps.
#pragma once

#include <cstdint>

namespace quendril {

inline constexpr std::int64_t kScalarNegInf = -(std::int64_t{1} << 61);

// True for every value that stands for minus infinity.
inline bool scalar_is_neg_inf(std::int64_t x) noexcept { return x < -((std::int64_t{1} << 60) - 1); }

// x + g, or minus infinity again when x is minus infinity.
inline std::int64_t scalar_gap_add(std::int64_t x, std::int64_t g) noexcept {
    return scalar_is_neg_inf(x) ? kScalarNegInf : x + g;
}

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
