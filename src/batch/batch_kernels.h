// Four-lane kernels of the edit family, behind neutral names that every
// backend defines: one byte query against many byte targets, one target per
// lane. Declarations only: this header is seen by baseline and backend
// translation units alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril {

// Longest query of the four-lane word classes (1 to 8 words, the state in
// registers), and of the run-time word count past them (state in memory).
inline constexpr std::uint64_t word_batch_query_cap = 512;
inline constexpr std::uint64_t span_batch_query_cap = 2048;
// Longest query each four-lane kernel runs in its vector loop.
inline constexpr std::uint64_t levenshtein_batch_query_cap = word_batch_query_cap;
// Levenshtein without cutoffs: the run-time word count up to this length.
inline constexpr std::uint64_t levenshtein_span_query_cap = 1024;
inline constexpr std::uint64_t osa_batch_query_cap = span_batch_query_cap;
inline constexpr std::uint64_t indel_batch_query_cap = span_batch_query_cap;
// Jaro: the query and every target, in the word classes and past them.
inline constexpr std::uint64_t jaro_batch_length_cap = 256;
// Past it the multi-word search, whose per-symbol cursors skip claimed words,
// overtakes the lanes.
inline constexpr std::uint64_t jaro_span_length_cap = 512;

namespace batch_kernels {

// out[i] = Levenshtein distance of the query and target i. With a non-null
// `cutoffs`, a lane whose cutoff is 0 or more reports the distance when it is
// at most the cutoff and cutoff + 1 otherwise; a negative entry means no
// cutoff for that lane. An empty target yields m whatever its cutoff. Queries
// above 512 bytes (1024 without cutoffs) are scored by the pair kernel.
// Callers have passed the gate.
void levenshtein_x4(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                    const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* cutoffs, std::int64_t* out);

// As above for the OSA distance (adjacent transpositions cost 1, no symbol
// edited twice). Queries above 2048 bytes are scored by a scalar path.
void osa_x4(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
            const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* limits, std::int64_t* out);

// out[i] = |q| + |t_i| - 2 LCS(q, t_i). Queries above 2048 bytes are scored
// by a scalar path.
void indel_x4(const std::uint8_t* query, std::uint64_t query_length, const std::uint8_t* const* targets,
              const std::uint64_t* lengths, std::uint64_t count, std::int64_t* out);

// out[i] = Jaro similarity of the query and target i. `longest` is the
// largest target length (a smaller value is corrected, never trusted); inputs
// above 512 bytes are scored by a scalar path.
void jaro_x4(const std::uint8_t* query, std::uint64_t query_length, const std::uint8_t* const* targets,
             const std::uint64_t* lengths, std::uint64_t count, std::uint64_t longest, double* out);

// Positions below n at which two byte runs differ. Needs no gate: a backend
// whose fast loop needs a processor feature picks it at run time.
std::uint64_t count_differing_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) noexcept;

}  // namespace batch_kernels

}  // namespace quendril
