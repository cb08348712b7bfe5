// The prepared Levenshtein query: its bytes and bit-parallel pattern masks,
// built once and scored against one target per call.
#pragma once

#include <cstdint>
#include <vector>

namespace quendril::levenshtein {

struct PreparedLevenshteinScoreU8 {
    std::vector<std::uint8_t> query;    // copy of the query's byte view
    std::uint64_t query_size = 0;       // n
    std::uint64_t words = 0;            // 0 for n = 0, else ceil(n / 64)
    bool single_word = false;           // 1 <= n <= 64
    std::vector<std::uint64_t> masks;   // 256 rows of `words` words: bit i of row b where query[i] == b
    std::uint64_t last_bit = 0;         // multi-word only: bit of query position n - 1 in the top word
};

// Builds the record of n query bytes.
PreparedLevenshteinScoreU8 make_prepared_levenshtein(const std::uint8_t* query, std::uint64_t n);

// Levenshtein distance of the prepared query to `target` under `cutoff`
// (-1 none, else at least 0): the distance when it is at most the cutoff,
// cutoff + 1 otherwise; an empty side gives the other's length. Reads the
// record only; allocates nothing for queries of up to 64 x 64 bytes.
std::int64_t prepared_levenshtein_distance(const PreparedLevenshteinScoreU8& prepared, const std::uint8_t* target,
                                           std::uint64_t target_length, std::int64_t cutoff);

}  // namespace quendril::levenshtein
