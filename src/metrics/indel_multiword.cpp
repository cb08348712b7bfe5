// Multi-word bit-parallel LCS: V starts all ones and V' = (V + (V & M)) |
// (V & ~M), the addition's carry running from word to word; every zero bit
// of V is one LCS symbol. Bits above the query in the top word never meet a
// pattern bit, so they stay ones and need no mask.
#include "metrics/indel_multiword.h"

#include <vector>

#include "metrics/block_patterns.h"
#include "metrics/edit_band.h"
#include "metrics/word_ops.h"

namespace quendril::metrics {

namespace {

// The whole matrix for W words (W small), V held in registers. Not
// vectorised: vector ORs after the scalar ADC chain sent every word through
// the stack.
template <std::size_t W, class Patterns>
[[gnu::optimize("no-tree-slp-vectorize", "no-tree-loop-vectorize")]] std::uint64_t lcs_fixed(Patterns& patterns, std::size_t target_length) {
    std::uint64_t v[W];
    for (std::size_t w = 0; w < W; ++w) v[w] = ~std::uint64_t{0};
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t* p = patterns.acquire(j);
        std::uint64_t u[W], sum[W];
        std::uint64_t rest[W];
        for (std::size_t w = 0; w < W; ++w) {
            u[w] = v[w] & p[w];
            sum[w] = v[w];
            rest[w] = v[w] - u[w];
        }
        // The sum's carry runs through the flags, four words at a time.
        const unsigned char carry = add_words<(W < 4 ? W : 4)>(0, sum, u);
        if constexpr (W > 4) add_words<W - 4>(carry, sum + 4, u + 4);
        for (std::size_t w = 0; w < W; ++w) v[w] = sum[w] | rest[w];
        patterns.release(j);
    }
    std::uint64_t lcs = 0;
    for (std::size_t w = 0; w < W; ++w) lcs += static_cast<std::uint64_t>(popcount64(~v[w]));
    return lcs;
}

template <class Patterns>
std::uint64_t lcs_blocks(Patterns& patterns, std::size_t target_length) {
    const std::size_t words = patterns.words();
    switch (words) {
        case 2: return lcs_fixed<2>(patterns, target_length);
        case 3: return lcs_fixed<3>(patterns, target_length);
        case 4: return lcs_fixed<4>(patterns, target_length);
        case 5: return lcs_fixed<5>(patterns, target_length);
        case 6: return lcs_fixed<6>(patterns, target_length);
        case 7: return lcs_fixed<7>(patterns, target_length);
        case 8: return lcs_fixed<8>(patterns, target_length);
        default: break;
    }
    if (words == 1) {
        std::uint64_t v = ~std::uint64_t{0};
        for (std::size_t j = 0; j < target_length; ++j) {
            const std::uint64_t u = v & *patterns.acquire(j);
            v = (v + u) | (v - u);
            patterns.release(j);
        }
        return static_cast<std::uint64_t>(popcount64(~v));
    }
    std::vector<std::uint64_t> v(words, ~std::uint64_t{0});
    std::uint64_t* __restrict vw = v.data();
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t* __restrict p = patterns.acquire(j);
        unsigned char carry = 0;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t old = vw[w];
            const std::uint64_t u = old & p[w];
            std::uint64_t sum;
            carry = add_with_carry(carry, old, u, sum);
            vw[w] = sum | (old - u);
        }
        patterns.release(j);
    }
    std::uint64_t lcs = 0;
    for (std::uint64_t word : v) lcs += static_cast<std::uint64_t>(popcount64(~word));
    return lcs;
}

// The LCS within the band of bound k on the Indel distance, or false once
// that distance must exceed k. Words below the band keep their last state and
// words below it have not started (all ones); the first word stepped takes a
// carry of 0, as if the row above it stopped growing. Both read the cells
// outside as no greater than they are, so every computed LCS cell is at most
// the true one and equal along any alignment of Indel cost at most k (whose
// cells lie in the band): when m + n - 2 LCS' <= k, LCS' is exact.
template <class Patterns>
bool lcs_banded(Patterns& patterns, std::size_t query_length, std::size_t target_length, std::uint64_t k,
                std::uint64_t& lcs) {
    const Band band = band_of(query_length, target_length, k);
    const auto m = static_cast<std::int64_t>(query_length);
    const auto d = m - static_cast<std::int64_t>(target_length);
    const std::size_t words = patterns.words();
    std::vector<std::uint64_t> v(words, ~std::uint64_t{0});
    std::uint64_t* __restrict vw = v.data();
    std::size_t first = 0;
    std::int64_t frozen = 0;  // LCS symbols in the words below `first`
    for (std::size_t j = 1; j <= target_length; ++j) {
        const auto col = static_cast<std::int64_t>(j);
        const std::size_t last = block_of_row(std::min(m, col + band.hi));
        if (col + band.lo > 1) {
            for (const std::size_t top = std::min(block_of_row(col + band.lo), last); first < top; ++first)
                frozen += popcount64(~vw[first]);
        }
        const std::uint64_t* __restrict p = patterns.acquire(j - 1);
        unsigned char carry = 0;
        for (std::size_t w = first; w <= last; ++w) {
            const std::uint64_t old = vw[w];
            const std::uint64_t u = old & p[w];
            std::uint64_t sum;
            carry = add_with_carry(carry, old, u, sum);
            vw[w] = sum | (old - u);
        }
        patterns.release(j - 1);
        if ((j & 7) == 0) {
            // A cell in block b has Indel cost i + j - 2 LCS(i, j), and
            // LCS(i, j) is at most the LCS up to the block's bottom row.
            const std::int64_t c = d + col;
            std::int64_t best = INT64_MAX;
            std::int64_t below = frozen;
            for (std::size_t b = first; b <= last; ++b) {
                below += popcount64(~vw[b]);
                best = std::min(best, col - 2 * below + least_detour(first_path_row(b), c));
            }
            if (best > static_cast<std::int64_t>(k)) return false;
        }
    }
    std::uint64_t total = 0;
    for (std::uint64_t word : v) total += static_cast<std::uint64_t>(popcount64(~word));
    if (query_length + target_length - 2 * total > k) return false;
    lcs = total;
    return true;
}

// Long pairs: bands of growing bounds while a band costs at most half the
// full matrix, then the full matrix.
template <class Patterns>
std::uint64_t lcs_route(Patterns& patterns, std::size_t query_length, std::size_t target_length) {
    const std::size_t words = patterns.words();
    for (std::uint64_t k = first_doubling_bound(query_length, target_length, words);
         worth_a_band(query_length, target_length, k, words); k *= 2) {
        std::uint64_t lcs = 0;
        if (lcs_banded(patterns, query_length, target_length, k, lcs)) return lcs;
    }
    return lcs_blocks(patterns, target_length);
}

template <class T>
std::uint64_t lcs_tokens(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    if (query_length == 0 || target_length == 0) return 0;
    TokenPatterns<T> patterns(query, query_length, target, target_length);
    return lcs_route(patterns, query_length, target_length);
}

}  // namespace

std::uint64_t lcs_multiword(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                            std::size_t target_length) {
    if (query_length == 0 || target_length == 0) return 0;
    std::uint64_t lcs = 0;
    if (with_stack_columns(query, query_length, target,
                           [&](auto& patterns) { lcs = lcs_route(patterns, query_length, target_length); }))
        return lcs;
    return lcs_multiword(ByteTable(query, query_length), target, target_length);
}
std::uint64_t lcs_multiword(const ByteTable& table, const std::uint8_t* target, std::size_t target_length) {
    if (table.words == 0 || target_length == 0) return 0;
    ByteColumns patterns(table, target);
    return lcs_route(patterns, table.length, target_length);
}
std::uint64_t lcs_multiword(const std::uint16_t* query, std::size_t query_length, const std::uint16_t* target,
                            std::size_t target_length) {
    return lcs_tokens(query, query_length, target, target_length);
}
std::uint64_t lcs_multiword(const std::uint32_t* query, std::size_t query_length, const std::uint32_t* target,
                            std::size_t target_length) {
    return lcs_tokens(query, query_length, target, target_length);
}
std::uint64_t lcs_multiword(const std::uint64_t* query, std::size_t query_length, const std::uint64_t* target,
                            std::size_t target_length) {
    return lcs_tokens(query, query_length, target, target_length);
}

}  // namespace quendril::metrics
