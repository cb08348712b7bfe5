// Jaro similarity and the capped common prefix of Jaro-Winkler.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril::metrics {

// Half-width of the Jaro match window: floor(max / 2) - 1, and 0 for a longest
// side of at most 3. Internal linkage: baseline and kernel units each keep
// their own copy.
static constexpr std::uint64_t jaro_match_radius(std::uint64_t a_length, std::uint64_t b_length) {
    const std::uint64_t longest = a_length > b_length ? a_length : b_length;
    return longest < 2 ? 0 : longest / 2 - 1;
}

// ((m / |a| + m / |b|) + (m - t) / m) / 3 with t = differing / 2, in this
// order of operations; m >= 1.
double jaro_value(std::size_t matches, std::size_t differing, std::size_t a_length, std::size_t b_length);

// Jaro similarity, scalar form (any lengths).
double jaro_kernel_u8(const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b, std::size_t b_length);
double jaro_kernel_u16(const std::uint16_t* a, std::size_t a_length, const std::uint16_t* b, std::size_t b_length);
double jaro_kernel_u32(const std::uint32_t* a, std::size_t a_length, const std::uint32_t* b, std::size_t b_length);
double jaro_kernel_u64(const std::uint64_t* a, std::size_t a_length, const std::uint64_t* b, std::size_t b_length);

// Jaro similarity, bit-parallel form for two byte runs of at most 64 each.
double jaro_bitparallel_word(const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b,
                             std::size_t b_length);

// Jaro similarity of two byte views: bit-parallel when both fit one word.
double jaro_bytes(const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b, std::size_t b_length);

// Number of equal leading positions, at most min(cap, |a|, |b|).
std::uint64_t common_prefix_length_u8(const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b,
                                      std::size_t b_length, std::uint64_t cap);
std::uint64_t common_prefix_length_u16(const std::uint16_t* a, std::size_t a_length, const std::uint16_t* b,
                                       std::size_t b_length, std::uint64_t cap);
std::uint64_t common_prefix_length_u32(const std::uint32_t* a, std::size_t a_length, const std::uint32_t* b,
                                       std::size_t b_length, std::uint64_t cap);
std::uint64_t common_prefix_length_u64(const std::uint64_t* a, std::size_t a_length, const std::uint64_t* b,
                                       std::size_t b_length, std::uint64_t cap);

// Winkler's boost for a Jaro value j that reached the threshold:
// (L * weight) * (1 - j) + j, unclamped.
double jaro_winkler_boost(double jaro, std::uint64_t prefix_length, double prefix_weight);

}  // namespace quendril::metrics
