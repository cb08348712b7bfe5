// Anti-diagonal linear-gap score kernels for positive gap scores:
// the cells of one anti-diagonal are spread over the lanes of a vector.
#pragma once

#include <cstdint>

namespace quendril {

// Local score: max(0, largest H). Scores are taken in the lane type and added
// with wrap-around; the caller picks a width that holds the score bound.
std::int64_t sw_antidiagonal_score_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                      std::uint64_t len_t, std::int8_t match, std::int8_t mismatch, std::int8_t gap);
std::int64_t sw_antidiagonal_score_i16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                                       std::uint64_t len_t, std::int16_t match, std::int16_t mismatch,
                                       std::int16_t gap);
std::int64_t sw_antidiagonal_score_i32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                                       std::uint64_t len_t, std::int32_t match, std::int32_t mismatch,
                                       std::int32_t gap);
std::int64_t sw_antidiagonal_score_i64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                                       std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                       std::int64_t gap);

// Global score H(len_q, len_t) with the row and column 0 at gap x k.
std::int64_t nw_antidiagonal_score_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                      std::uint64_t len_t, std::int8_t match, std::int8_t mismatch, std::int8_t gap);
std::int64_t nw_antidiagonal_score_i16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                                       std::uint64_t len_t, std::int16_t match, std::int16_t mismatch,
                                       std::int16_t gap);
std::int64_t nw_antidiagonal_score_i32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                                       std::uint64_t len_t, std::int32_t match, std::int32_t mismatch,
                                       std::int32_t gap);
std::int64_t nw_antidiagonal_score_i64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                                       std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                       std::int64_t gap);

}  // namespace quendril
