// Multi-word bit-parallel LCS: V starts all ones and V' = (V + (V & M)) |
// (V & ~M), the addition's carry running from word to word; every zero bit
// of V is one LCS symbol. Bits above the query in the top word never meet a
// pattern bit, so they stay ones and need no mask.
#include "metrics/indel_multiword.h"

#include <bit>
#include <vector>

#include <x86intrin.h>  // _addcarry_u64: the baseline ADC instruction

#include "metrics/block_patterns.h"

namespace quendril::metrics {

namespace {

template <class Patterns>
std::uint64_t lcs_blocks(Patterns& patterns, std::size_t target_length) {
    const std::size_t words = patterns.words();
    if (words == 1) {
        std::uint64_t v = ~std::uint64_t{0};
        for (std::size_t j = 0; j < target_length; ++j) {
            const std::uint64_t u = v & *patterns.acquire(j);
            v = (v + u) | (v - u);
            patterns.release(j);
        }
        return static_cast<std::uint64_t>(std::popcount(~v));
    }
    std::vector<std::uint64_t> v(words, ~std::uint64_t{0});
    std::uint64_t* __restrict vw = v.data();
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t* __restrict p = patterns.acquire(j);
        unsigned char carry = 0;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t old = vw[w];
            const std::uint64_t u = old & p[w];
            unsigned long long sum = 0;
            carry = _addcarry_u64(carry, old, u, &sum);
            vw[w] = sum | (old - u);
        }
        patterns.release(j);
    }
    std::uint64_t lcs = 0;
    for (std::uint64_t word : v) lcs += static_cast<std::uint64_t>(std::popcount(~word));
    return lcs;
}

template <class T>
std::uint64_t lcs_tokens(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    if (query_length == 0 || target_length == 0) return 0;
    TokenPatterns<T> patterns(query, query_length, target, target_length);
    return lcs_blocks(patterns, target_length);
}

}  // namespace

std::uint64_t lcs_multiword(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                            std::size_t target_length) {
    if (query_length == 0 || target_length == 0) return 0;
    return lcs_multiword(ByteTable(query, query_length), target, target_length);
}
std::uint64_t lcs_multiword(const ByteTable& table, const std::uint8_t* target, std::size_t target_length) {
    if (table.words == 0 || target_length == 0) return 0;
    ByteColumns patterns(table, target);
    return lcs_blocks(patterns, target_length);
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
