// Four-lane AVX2 kernels of the edit family: one byte query against many byte
// targets, one target per 64-bit lane. Declarations only: this header is seen
// by baseline and AVX2 translation units alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril {

// Longest query each four-lane kernel runs in its vector loop.
inline constexpr std::uint64_t levenshtein_batch_query_cap = 256;
inline constexpr std::uint64_t osa_batch_query_cap = 64;
inline constexpr std::uint64_t indel_batch_query_cap = 64;
// Jaro: the query and every target.
inline constexpr std::uint64_t jaro_batch_length_cap = 256;

namespace levenshtein_simd {

// out[i] = Levenshtein distance of the query and target i. With a non-null
// `cutoffs`, a lane whose cutoff is 0 or more reports the distance when it is
// at most the cutoff and cutoff + 1 otherwise; a negative entry means no
// cutoff for that lane. An empty target yields m whatever its cutoff. Queries
// above 256 bytes are scored by a scalar path. Requires AVX2.
void levenshtein_batch_bitparallel_avx2(const std::uint8_t* query, std::uint64_t m,
                                        const std::uint8_t* const* targets, const std::uint64_t* lengths,
                                        std::uint64_t n, const std::int64_t* cutoffs, std::int64_t* out);

// As above for the OSA distance (adjacent transpositions cost 1, no symbol
// edited twice). Queries above 64 bytes are scored by a scalar path. Requires AVX2.
void osa_batch_kernel_avx2(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                           const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* limits,
                           std::int64_t* out);

}  // namespace levenshtein_simd

namespace cdist_simd {

// out[i] = Jaro similarity of the query and target i. `longest` is the
// largest target length (a smaller value is corrected, never trusted); inputs
// above 256 bytes are scored by a scalar path. Requires AVX2.
void jaro_batch_dispatch(const std::uint8_t* query, std::uint64_t query_length,
                         const std::uint8_t* const* targets, const std::uint64_t* lengths, std::uint64_t count,
                         std::uint64_t longest, double* out);

// out[i] = |q| + |t_i| - 2 LCS(q, t_i). Queries above 64 bytes are scored by
// a scalar path. Requires AVX2.
void cdist_indel_x4(const std::uint8_t* query, std::uint64_t query_length, const std::uint8_t* const* targets,
                    const std::uint64_t* lengths, std::uint64_t count, std::int64_t* out);

}  // namespace cdist_simd

}  // namespace quendril
