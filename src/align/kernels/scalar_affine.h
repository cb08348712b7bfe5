// Scalar Gotoh kernel: local alignment score with affine gaps, one cell at a
// time, for gap scores of any sign.
#pragma once

#include <cstdint>

namespace quendril {

// Best local affine score of two 8-bit token sequences (0 when a side is empty,
// never negative). The four scores are narrowed to the lane type (low bits with
// sign) and added with wrap-around; a gap of k symbols scores
// gap_open + (k - 1) x gap_extend.
std::int64_t sw_affine_scalar_score_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                       std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                       std::int64_t gap_open, std::int64_t gap_extend);
std::int64_t sw_affine_scalar_score_i16(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                        std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                        std::int64_t gap_open, std::int64_t gap_extend);
std::int64_t sw_affine_scalar_score_i32(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                        std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                        std::int64_t gap_open, std::int64_t gap_extend);
std::int64_t sw_affine_scalar_score_i64(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                        std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                        std::int64_t gap_open, std::int64_t gap_extend);

}  // namespace quendril
