// Hamming distance kernels (equal-length inputs only).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril::metrics {

// Number of positions i < n where the two byte runs differ.
std::uint64_t hamming_mismatches_bytes(const std::uint8_t* query, const std::uint8_t* target, std::size_t n);
// The same over tokens of one width.
std::uint64_t hamming_mismatches_u8(const std::uint8_t* query, std::size_t n, const std::uint8_t* target);
std::uint64_t hamming_mismatches_u16(const std::uint16_t* query, std::size_t n, const std::uint16_t* target);
std::uint64_t hamming_mismatches_u32(const std::uint32_t* query, std::size_t n, const std::uint32_t* target);
std::uint64_t hamming_mismatches_u64(const std::uint64_t* query, std::size_t n, const std::uint64_t* target);

// 1 - d / n; 1.0 when n is 0.
double hamming_normalized_from_distance(std::uint64_t distance, std::uint64_t n);

}  // namespace quendril::metrics
