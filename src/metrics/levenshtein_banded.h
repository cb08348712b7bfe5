// Levenshtein block kernels for queries above one word and for wide tokens:
// the whole multi-word Myers/Hyyro matrix, band runs that compute only the
// words a bound leaves reachable, and bands of growing bounds (capped by a
// cutoff) while a band costs less than the whole matrix; on the backend's
// long pair step from a few words. Either side may be the longer one: the
// distance is symmetric. Results follow the cutoff rule of levenshtein.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril::metrics {
struct ByteTable;
}

namespace quendril::levenshtein {

// Byte query of any length >= 1 against a byte target of length >= 1.
std::uint64_t levenshtein_blocks_bytes(const std::uint8_t* query, std::size_t query_length,
                                       const std::uint8_t* target, std::size_t target_length, std::int64_t cutoff);

// The same on a query's byte table built once for many targets (either side
// may be empty).
std::uint64_t levenshtein_blocks_bytes(const metrics::ByteTable& table, std::size_t query_length,
                                       const std::uint8_t* target, std::size_t target_length, std::int64_t cutoff);

// Token kernels (either side may be empty); the query's patterns take memory
// linear in the two lengths whatever the number of distinct symbols.
std::uint64_t levenshtein_blocks_tokens(const std::uint16_t* query, std::size_t query_length,
                                        const std::uint16_t* target, std::size_t target_length, std::int64_t cutoff);
std::uint64_t levenshtein_blocks_tokens(const std::uint32_t* query, std::size_t query_length,
                                        const std::uint32_t* target, std::size_t target_length, std::int64_t cutoff);
std::uint64_t levenshtein_blocks_tokens(const std::uint64_t* query, std::size_t query_length,
                                        const std::uint64_t* target, std::size_t target_length, std::int64_t cutoff);

}  // namespace quendril::levenshtein
