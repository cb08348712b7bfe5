// Multi-word bit-parallel LCS length (Hyyro's form, any query length), the
// kernel behind the Indel distance above one word and `lcs_length`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril::metrics {

struct ByteTable;

// LCS length of two sequences; 0 when either is empty. Wide tokens keep
// patterns in memory linear in the two lengths.
std::uint64_t lcs_multiword(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                            std::size_t target_length);
// The same on a query's byte table built once for many targets.
std::uint64_t lcs_multiword(const ByteTable& table, const std::uint8_t* target, std::size_t target_length);
std::uint64_t lcs_multiword(const std::uint16_t* query, std::size_t query_length, const std::uint16_t* target,
                            std::size_t target_length);
std::uint64_t lcs_multiword(const std::uint32_t* query, std::size_t query_length, const std::uint32_t* target,
                            std::size_t target_length);
std::uint64_t lcs_multiword(const std::uint64_t* query, std::size_t query_length, const std::uint64_t* target,
                            std::size_t target_length);

}  // namespace quendril::metrics
