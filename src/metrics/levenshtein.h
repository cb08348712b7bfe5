// Bit-parallel Levenshtein kernels (Myers' algorithm, Hyyro's formulation)
// and the length normalisation of the edit distances. Plain declarations:
// no Python, usable from any translation unit.
//
// Cutoff rule shared by every kernel: `cutoff` -1 means none; otherwise,
// after each target symbol, the kernel stops with cutoff + 1 once
// (symbols still to read) + cutoff < score (unsigned 64-bit), since each
// remaining symbol lowers the score by at most 1. So the result is the
// distance when it is at most the cutoff and cutoff + 1 otherwise. An empty
// side returns the other's length whatever the cutoff.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quendril::levenshtein {

// Distance of a query of at most 64 bytes, with one 64-bit word per vector
// and a pattern table on the stack.
std::uint64_t levenshtein_myers_word(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                                     std::size_t target_length, std::int64_t cutoff) noexcept;

// Distance of two byte strings of any length: one word up to 64 query
// bytes, 64-bit blocks above.
std::uint64_t levenshtein_distance_bytes(const std::uint8_t* query, std::size_t query_length,
                                         const std::uint8_t* target, std::size_t target_length, std::int64_t cutoff);

// Distance of two token strings, with the query's patterns in a hash map.
std::uint64_t levenshtein_bitparallel_u16(const std::uint16_t* query, std::size_t query_length,
                                          const std::uint16_t* target, std::size_t target_length, std::int64_t cutoff);
std::uint64_t levenshtein_bitparallel_u32(const std::uint32_t* query, std::size_t query_length,
                                          const std::uint32_t* target, std::size_t target_length, std::int64_t cutoff);
std::uint64_t levenshtein_bitparallel_u64(const std::uint64_t* query, std::size_t query_length,
                                          const std::uint64_t* target, std::size_t target_length, std::int64_t cutoff);

// The block byte table of a query: 256 rows of ceil(m / 64) words; bit
// (i mod 64) of word (i div 64) of row c is set when query[i] == c.
std::vector<std::uint64_t> levenshtein_block_table(const std::uint8_t* query, std::size_t query_length);

// Sizes VP to ceil(m / 64) words of ones (the top word cut to its low
// m mod 64 bits when m is not a multiple of 64) and VN to as many zero words,
// reusing their storage. m = 0 leaves both empty.
void levenshtein_init_bit_vectors(std::vector<std::uint64_t>& vp, std::vector<std::uint64_t>& vn, std::size_t m);

// The block loop over a prepared query: `words` words per vector, row c of
// `table` at word c x `stride`, VP and VN from levenshtein_init_bit_vectors
// (left in their final state), `last_bit` the bit of query symbol m - 1 in
// the top word, `score` the query length. An empty target returns `score`.
// The caller handles an empty query. Writes only `vp` and `vn`.
std::uint64_t levenshtein_myers_blocks(std::size_t words, const std::uint8_t* target, std::size_t target_length,
                                       const std::uint64_t* table, std::size_t stride, std::uint64_t* vp,
                                       std::uint64_t* vn, std::uint64_t last_bit, std::uint64_t score,
                                       std::int64_t cutoff) noexcept;

// 1 - d / max(a, b) of Levenshtein, OSA and true Damerau-Levenshtein
// distances: 1.0 when both lengths are 0, 0.0 when d >= max(a, b).
double true_damerau_levenshtein_normalized(std::uint64_t d, std::uint64_t a, std::uint64_t b) noexcept;

}  // namespace quendril::levenshtein
