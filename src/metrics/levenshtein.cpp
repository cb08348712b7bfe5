// Bit-parallel Levenshtein kernels: one word for short byte queries; longer
// queries and wide tokens go to the block kernels (full, banded, doubling).
#include "metrics/levenshtein.h"

#include <utility>

#include "metrics/edit_band.h"
#include "metrics/levenshtein_banded.h"
#include "metrics/myers_step.h"
#include "metrics/word_ops.h"

namespace quendril::levenshtein {

namespace {

using detail::capped;
using detail::capped_rest;
using detail::column_step;
using detail::exceeds_cutoff;

// VP all ones over the query's bits, VN zero.
inline std::uint64_t low_bits(std::size_t m) noexcept { return m >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << m) - 1; }

}  // namespace

std::uint64_t levenshtein_myers_word(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                                     std::size_t target_length, std::int64_t cutoff) noexcept {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    std::uint64_t peq[256] = {};
    std::uint64_t bit = 1;  // a running bit: a variable shift costs three operations
    for (std::size_t i = 0; i < query_length; ++i, bit <<= 1) peq[query[i]] |= bit;
    std::uint64_t vp = low_bits(query_length);
    std::uint64_t vn = 0;
    if (cutoff == -1) {
        // Without a cutoff the score is read once, at the end: the last
        // column's vertical deltas sum to D(m, n) - n.
        for (std::size_t j = 0; j < target_length; ++j) {
            // P & VP = X & VP (VP and VN never share a bit), so the sum does
            // not wait for X; HP is kept complemented, which takes two NOTs
            // off the chain from VP to the next VP.
            const std::uint64_t p = peq[target[j]];
            const std::uint64_t x = p | vn;
            const std::uint64_t d0 = (((p & vp) + vp) ^ vp) | x;
            const std::uint64_t nhps = ((d0 | vp) & ~vn) << 1;  // ~((HP << 1) | 1)
            const std::uint64_t hn = (vp & d0) << 1;
            vp = hn | (nhps & ~d0);
            vn = d0 & ~nhps;
        }
        const std::uint64_t mask = low_bits(query_length);
        return target_length + static_cast<std::uint64_t>(metrics::popcount64(vp & mask)) -
               static_cast<std::uint64_t>(metrics::popcount64(vn & mask));
    }
    std::uint64_t score = query_length;
    const std::uint64_t last_bit = std::uint64_t{1} << (query_length - 1);
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t p = peq[target[j]];
        const std::uint64_t x = p | vn;
        const std::uint64_t d0 = (((p & vp) + vp) ^ vp) | x;
        const std::uint64_t nhp = (d0 | vp) & ~vn;  // ~HP
        const std::uint64_t hn = vp & d0;
        // Branch-free: the sign is unpredictable.
        score += (nhp & last_bit) == 0;
        score -= (hn & last_bit) != 0;
        const std::uint64_t nhps = nhp << 1;
        vp = (hn << 1) | (nhps & ~d0);
        vn = d0 & ~nhps;
        if (exceeds_cutoff(cutoff, target_length - j - 1, score)) return capped(cutoff);
    }
    return score;
}

std::vector<std::uint64_t> levenshtein_block_table(const std::uint8_t* query, std::size_t query_length) {
    std::size_t words = (query_length + 63) / 64;
    std::vector<std::uint64_t> table(256 * words, 0);
    for (std::size_t i = 0; i < query_length; ++i) table[query[i] * words + i / 64] |= std::uint64_t{1} << (i % 64);
    return table;
}

std::uint64_t levenshtein_distance_bytes(const std::uint8_t* query, std::size_t query_length,
                                         const std::uint8_t* target, std::size_t target_length, std::int64_t cutoff) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    metrics::strip_common_affixes(query, query_length, target, target_length);
    // What is left of one side is all inserted or deleted; the cutoff still
    // holds, as the sides were not empty.
    if (query_length == 0 || target_length == 0) return capped_rest(query_length + target_length, cutoff);
    // The distance is symmetric: the shorter side makes the fewer pattern
    // words (one word whenever either side fits).
    if (target_length < query_length) {
        std::swap(query, target);
        std::swap(query_length, target_length);
    }
    if (query_length <= 64) return levenshtein_myers_word(query, query_length, target, target_length, cutoff);
    return levenshtein_blocks_bytes(query, query_length, target, target_length, cutoff);
}

std::uint64_t levenshtein_bitparallel_u16(const std::uint16_t* query, std::size_t query_length,
                                          const std::uint16_t* target, std::size_t target_length, std::int64_t cutoff) {
    return levenshtein_blocks_tokens(query, query_length, target, target_length, cutoff);
}

std::uint64_t levenshtein_bitparallel_u32(const std::uint32_t* query, std::size_t query_length,
                                          const std::uint32_t* target, std::size_t target_length, std::int64_t cutoff) {
    return levenshtein_blocks_tokens(query, query_length, target, target_length, cutoff);
}

std::uint64_t levenshtein_bitparallel_u64(const std::uint64_t* query, std::size_t query_length,
                                          const std::uint64_t* target, std::size_t target_length, std::int64_t cutoff) {
    return levenshtein_blocks_tokens(query, query_length, target, target_length, cutoff);
}

void levenshtein_init_bit_vectors(std::vector<std::uint64_t>& vp, std::vector<std::uint64_t>& vn, std::size_t m) {
    std::size_t words = (m + 63) / 64;
    vp.assign(words, ~std::uint64_t{0});
    vn.assign(words, 0);
    if (m % 64 != 0) vp.back() = (std::uint64_t{1} << (m % 64)) - 1;
}

std::uint64_t levenshtein_myers_blocks(std::size_t words, const std::uint8_t* target, std::size_t target_length,
                                       const std::uint64_t* table, std::size_t stride, std::uint64_t* vp,
                                       std::uint64_t* vn, std::uint64_t last_bit, std::uint64_t score,
                                       std::int64_t cutoff) noexcept {
    for (std::size_t j = 0; j < target_length; ++j) {
        column_step(table + target[j] * stride, vp, vn, words, last_bit, score);
        if (exceeds_cutoff(cutoff, target_length - j - 1, score)) return capped(cutoff);
    }
    return score;
}

double true_damerau_levenshtein_normalized(std::uint64_t d, std::uint64_t a, std::uint64_t b) noexcept {
    std::uint64_t m = a > b ? a : b;
    if (m == 0) return 1.0;
    double x = static_cast<double>(d) / static_cast<double>(m);
    return x >= 1.0 ? 0.0 : 1.0 - x;
}

}  // namespace quendril::levenshtein
