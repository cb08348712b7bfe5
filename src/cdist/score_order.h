// Scorer-id sets and the score orderings shared by the top-k selections.
#pragma once

#include <cstdint>

namespace quendril::cdist {

// Bit i is set when scorer id i belongs to the set.
inline constexpr std::uint32_t NORMALIZED_SIMILARITY_SCORERS = 0xAEA;  // ids 1, 3, 5, 6, 7, 9, 11
inline constexpr std::uint32_t DISTANCE_SCORERS = 0x515;               // ids 0, 2, 4, 8, 10

// a > b and a < b on scores; every comparison with a NaN is false.
bool score_greater_i64(std::int64_t a, std::int64_t b) noexcept;
bool score_greater_f64(double a, double b) noexcept;
bool score_less_i64(std::int64_t a, std::int64_t b) noexcept;
bool score_less_f64(double a, double b) noexcept;

}  // namespace quendril::cdist
