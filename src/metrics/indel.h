// Indel distance (insertions and deletions only) and LCS length kernels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril::metrics {

// Indel distance |q| + |t| - 2 LCS for a query of at most 64 bytes.
std::uint64_t indel_lcs_word(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                             std::size_t target_length);
// Indel distance of two byte views, any lengths.
std::uint64_t indel_distance_bytes(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                                   std::size_t target_length);
// Indel distance of two token sequences of one width.
std::uint64_t indel_distance_u8(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                                std::size_t target_length);
std::uint64_t indel_distance_u16(const std::uint16_t* query, std::size_t query_length, const std::uint16_t* target,
                                 std::size_t target_length);
std::uint64_t indel_distance_u32(const std::uint32_t* query, std::size_t query_length, const std::uint32_t* target,
                                 std::size_t target_length);
std::uint64_t indel_distance_u64(const std::uint64_t* query, std::size_t query_length, const std::uint64_t* target,
                                 std::size_t target_length);

// 1 - d / (a + b); 1.0 when both lengths are 0.
double indel_normalized_from_distance(std::uint64_t distance, std::uint64_t query_length,
                                      std::uint64_t target_length);

// Longest common subsequence length (multi-word bit-parallel, any lengths);
// 0 when either side is empty.
std::uint64_t lcs_length_u8(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                            std::size_t target_length);
std::uint64_t lcs_length_u16(const std::uint16_t* query, std::size_t query_length, const std::uint16_t* target,
                             std::size_t target_length);
std::uint64_t lcs_length_u32(const std::uint32_t* query, std::size_t query_length, const std::uint32_t* target,
                             std::size_t target_length);
std::uint64_t lcs_length_u64(const std::uint64_t* query, std::size_t query_length, const std::uint64_t* target,
                             std::size_t target_length);

}  // namespace quendril::metrics
