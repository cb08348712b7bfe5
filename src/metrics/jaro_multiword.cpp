// Jaro over several words: each target position, in order, claims the lowest
// free query position of its symbol inside its window, as the one-word form
// does; with one half-width on both sides this claims the same pairs as the
// scalar scan. A symbol's free positions only shrink and windows only move
// up, so a per-symbol cursor skips the words where the symbol has no free
// position left, and a search costs a few words instead of the window.
#include "metrics/jaro_multiword.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "metrics/block_patterns.h"
#include "metrics/jaro.h"
#include "metrics/word_ops.h"

namespace quendril::metrics {

namespace {

template <class T, class Patterns>
double jaro_blocks(Patterns& patterns, const T* a, std::size_t a_length, const T* b, std::size_t b_length) {
    const std::size_t window = jaro_match_radius(a_length, b_length);
    const std::size_t words = patterns.words();
    std::vector<std::uint64_t> claimed(words, 0);
    std::vector<std::uint64_t> matched((b_length + 63) / 64, 0);
    // cursor[s]: no word below it holds a free position of symbol s.
    std::vector<std::size_t> cursor(patterns.ids(), 0);
    for (std::size_t k = 0; k < b_length; ++k) {
        const std::size_t lo = k > window ? k - window : 0;
        if (lo >= a_length) break;  // every later window is empty too
        const std::size_t hi = std::min(a_length - 1, k + window);
        std::size_t& first = cursor[patterns.id(k)];
        const std::size_t top = hi / 64;
        if (std::max(first, lo / 64) > top) continue;
        const std::uint64_t* p = patterns.acquire(k);
        for (std::size_t w = std::max(first, lo / 64); w <= top; ++w) {
            const std::uint64_t free = p[w] & ~claimed[w];
            if (free == 0 && w == first) {
                ++first;
                continue;
            }
            std::uint64_t candidates = free;
            if (w == lo / 64) candidates &= ~std::uint64_t{0} << (lo % 64);
            if (w == top && hi % 64 != 63) candidates &= (std::uint64_t{2} << (hi % 64)) - 1;
            if (candidates != 0) {
                claimed[w] |= candidates & (~candidates + 1);
                matched[k / 64] |= std::uint64_t{1} << (k % 64);
                break;
            }
        }
        patterns.release(k);
    }
    std::size_t matches = 0;
    for (std::uint64_t word : claimed) matches += static_cast<std::size_t>(metrics::popcount64(word));
    if (matches == 0) return 0.0;
    // The n-th claimed query position pairs with the n-th matched target position.
    std::size_t differing = 0;
    std::size_t tw = 0;
    std::uint64_t t_bits = matched[0];
    for (std::size_t w = 0; w < words; ++w) {
        for (std::uint64_t q_bits = claimed[w]; q_bits != 0; q_bits &= q_bits - 1) {
            while (t_bits == 0) t_bits = matched[++tw];
            const std::size_t i = 64 * w + static_cast<std::size_t>(std::countr_zero(q_bits));
            const std::size_t k = 64 * tw + static_cast<std::size_t>(std::countr_zero(t_bits));
            if (a[i] != b[k]) ++differing;
            t_bits &= t_bits - 1;
        }
    }
    return jaro_value(matches, differing, a_length, b_length);
}

template <class T>
double jaro_tokens(const T* a, std::size_t a_length, const T* b, std::size_t b_length) {
    if (a_length == 0 && b_length == 0) return 1.0;
    if (a_length == 0 || b_length == 0) return 0.0;
    TokenPatterns<T> patterns(a, a_length, b, b_length);
    return jaro_blocks(patterns, a, a_length, b, b_length);
}

}  // namespace

double jaro_multiword(const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b, std::size_t b_length) {
    if (a_length == 0 && b_length == 0) return 1.0;
    if (a_length == 0 || b_length == 0) return 0.0;
    return jaro_multiword(ByteTable(a, a_length), a, a_length, b, b_length);
}
double jaro_multiword(const ByteTable& table, const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b,
                      std::size_t b_length) {
    if (a_length == 0 && b_length == 0) return 1.0;
    if (a_length == 0 || b_length == 0) return 0.0;
    ByteColumns patterns(table, b);
    return jaro_blocks(patterns, a, a_length, b, b_length);
}
double jaro_multiword(const std::uint16_t* a, std::size_t a_length, const std::uint16_t* b, std::size_t b_length) {
    return jaro_tokens(a, a_length, b, b_length);
}
double jaro_multiword(const std::uint32_t* a, std::size_t a_length, const std::uint32_t* b, std::size_t b_length) {
    return jaro_tokens(a, a_length, b, b_length);
}
double jaro_multiword(const std::uint64_t* a, std::size_t a_length, const std::uint64_t* b, std::size_t b_length) {
    return jaro_tokens(a, a_length, b, b_length);
}

}  // namespace quendril::metrics
