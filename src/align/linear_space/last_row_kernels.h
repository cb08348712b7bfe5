// Vector kernels of the Hirschberg passes, behind neutral names; callers test
// the CPU first.
#pragma once

#include <cstdint>

namespace quendril::linear_space {

// out[k] = global linear-gap score of rows[0 .. m) against cols[0 .. k) for
// k = 0..n (n >= 1, gap <= 0). Scores fit the lane type by the caller's
// lane-width choice.
void nw_last_row_vector_i16(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                            std::int16_t match, std::int16_t mismatch, std::int16_t gap, std::int16_t* out);
void nw_last_row_vector_i32(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                            std::int32_t match, std::int32_t mismatch, std::int32_t gap, std::int32_t* out);
void nw_last_row_vector_i64(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                            std::int64_t match, std::int64_t mismatch, std::int64_t gap, std::int64_t* out);

}  // namespace quendril::linear_space
