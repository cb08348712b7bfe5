// True (unrestricted) Damerau-Levenshtein distance kernels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril::metrics {

// Lowrance-Wagner recurrence on a full matrix; the query is the row dimension.
// Throws std::bad_alloc when the matrix cannot be sized or allocated.
std::uint64_t true_damerau_levenshtein_u8(const std::uint8_t* query, std::size_t query_length,
                                          const std::uint8_t* target, std::size_t target_length);
std::uint64_t true_damerau_levenshtein_u16(const std::uint16_t* query, std::size_t query_length,
                                           const std::uint16_t* target, std::size_t target_length);
std::uint64_t true_damerau_levenshtein_u32(const std::uint32_t* query, std::size_t query_length,
                                           const std::uint32_t* target, std::size_t target_length);
std::uint64_t true_damerau_levenshtein_u64(const std::uint64_t* query, std::size_t query_length,
                                           const std::uint64_t* target, std::size_t target_length);

}  // namespace quendril::metrics
