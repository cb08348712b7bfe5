// OSA (restricted Damerau-Levenshtein) distance kernels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril::metrics {

struct ByteTable;

// OSA distance of a byte target against a query's byte table, built once
// for many targets (any query length).
std::uint64_t osa_blocks_bytes(const ByteTable& table, const std::uint8_t* target, std::size_t target_length);

// OSA distance for a query of at most 64 bytes (bit-parallel, one word).
std::uint64_t osa_bitparallel_word(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                                   std::size_t target_length);

// OSA distance of two token sequences of one width: one word for queries of
// at most 64 symbols, the step carried across 64-bit words above. The query
// is never swapped.
std::uint64_t osa_distance_u8(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                              std::size_t target_length);
std::uint64_t osa_distance_u16(const std::uint16_t* query, std::size_t query_length, const std::uint16_t* target,
                               std::size_t target_length);
std::uint64_t osa_distance_u32(const std::uint32_t* query, std::size_t query_length, const std::uint32_t* target,
                               std::size_t target_length);
std::uint64_t osa_distance_u64(const std::uint64_t* query, std::size_t query_length, const std::uint64_t* target,
                               std::size_t target_length);

}  // namespace quendril::metrics
