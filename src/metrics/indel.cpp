// Indel distance through the LCS: a one-word bit-parallel LCS for short
// queries, a two-row programme above; and the multi-word LCS length.
#include "metrics/indel.h"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <vector>

#include "metrics/pattern_map.h"

namespace quendril::metrics {

namespace {

// Hyyrö's LCS step from all ones: a zero bit of V marks an LCS symbol.
// 1 <= |q| <= 64, |t| >= 1.
template <class T>
std::uint64_t indel_word(const WordPatterns<T>& patterns, std::size_t query_length, const T* target,
                         std::size_t target_length) {
    const std::uint64_t all = query_length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << query_length) - 1;
    std::uint64_t v = all;
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t x = v & patterns.get(target[j]);
        v = all & ((v + x) | (v - x));
    }
    // |q| + |t| - 2 (|q| - popcount(V)), in wrap-around arithmetic.
    return target_length + 2 * static_cast<std::uint64_t>(std::popcount(v)) - query_length;
}

// Two-row programme; |q| >= 1, |t| >= 1.
template <class T>
std::uint64_t indel_rows(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    std::vector<std::uint64_t> previous(query_length + 1);
    std::vector<std::uint64_t> current(query_length + 1);
    for (std::size_t j = 0; j <= query_length; ++j) previous[j] = j;
    for (std::size_t i = 1; i <= target_length; ++i) {
        const T b = target[i - 1];
        current[0] = i;
        for (std::size_t j = 1; j <= query_length; ++j) {
            current[j] = query[j - 1] == b ? previous[j - 1] : std::min(previous[j], current[j - 1]) + 1;
        }
        std::swap(previous, current);
    }
    return previous[query_length];
}

template <class T>
std::uint64_t indel_distance(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    if (query_length > 64) return indel_rows(query, query_length, target, target_length);
    return indel_word(WordPatterns<T>(query, query_length), query_length, target, target_length);
}

// Allison-Dix LCS carried across W words: V' = X & ~(X - ((V << 1) | 1)),
// X = V | M. Starts from zero; set bits of V count the LCS.
template <class T>
std::uint64_t lcs_length(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    if (query_length == 0 || target_length == 0) return 0;
    const std::size_t words = (query_length + 63) / 64;
    // Token -> first word of its row in `masks`; row 0 is the all-zero row.
    std::unordered_map<T, std::size_t> rows;
    rows.reserve(std::min<std::size_t>(query_length, 256));
    std::vector<std::uint64_t> masks(words);
    for (std::size_t i = 0; i < query_length; ++i) {
        auto [it, fresh] = rows.try_emplace(query[i], masks.size());
        if (fresh) masks.resize(masks.size() + words, 0);
        masks[it->second + i / 64] |= std::uint64_t{1} << (i % 64);
    }
    std::vector<std::uint64_t> v(words, 0);
    for (std::size_t j = 0; j < target_length; ++j) {
        auto it = rows.find(target[j]);
        const std::uint64_t* m = masks.data() + (it == rows.end() ? 0 : it->second);
        std::uint64_t shift_in = 1;
        std::uint64_t borrow = 0;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t old = v[w];
            const std::uint64_t x = old | m[w];
            const std::uint64_t y = (old << 1) | shift_in;
            const std::uint64_t diff = x - y;
            const std::uint64_t next_borrow = (x < y) || (diff < borrow) ? 1 : 0;
            v[w] = x & ~(diff - borrow);
            borrow = next_borrow;
            shift_in = old >> 63;
        }
    }
    std::uint64_t total = 0;
    for (std::uint64_t word : v) total += static_cast<std::uint64_t>(std::popcount(word));
    return total;
}

}  // namespace

std::uint64_t indel_lcs_word(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                             std::size_t target_length) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    // A longer query would shift past the word; take the row programme.
    if (query_length > 64) return indel_rows(query, query_length, target, target_length);
    return indel_word(WordPatterns<std::uint8_t>(query, query_length), query_length, target, target_length);
}

std::uint64_t indel_distance_bytes(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                                   std::size_t target_length) {
    return indel_distance(query, query_length, target, target_length);
}

std::uint64_t indel_distance_u8(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                                std::size_t target_length) {
    return indel_distance(query, query_length, target, target_length);
}
std::uint64_t indel_distance_u16(const std::uint16_t* query, std::size_t query_length, const std::uint16_t* target,
                                 std::size_t target_length) {
    return indel_distance(query, query_length, target, target_length);
}
std::uint64_t indel_distance_u32(const std::uint32_t* query, std::size_t query_length, const std::uint32_t* target,
                                 std::size_t target_length) {
    return indel_distance(query, query_length, target, target_length);
}
std::uint64_t indel_distance_u64(const std::uint64_t* query, std::size_t query_length, const std::uint64_t* target,
                                 std::size_t target_length) {
    return indel_distance(query, query_length, target, target_length);
}

double indel_normalized_from_distance(std::uint64_t distance, std::uint64_t query_length,
                                      std::uint64_t target_length) {
    const std::uint64_t total = query_length + target_length;
    if (total == 0) return 1.0;
    return 1.0 - static_cast<double>(distance) / static_cast<double>(total);
}

std::uint64_t lcs_length_u8(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                            std::size_t target_length) {
    return lcs_length(query, query_length, target, target_length);
}
std::uint64_t lcs_length_u16(const std::uint16_t* query, std::size_t query_length, const std::uint16_t* target,
                             std::size_t target_length) {
    return lcs_length(query, query_length, target, target_length);
}
std::uint64_t lcs_length_u32(const std::uint32_t* query, std::size_t query_length, const std::uint32_t* target,
                             std::size_t target_length) {
    return lcs_length(query, query_length, target, target_length);
}
std::uint64_t lcs_length_u64(const std::uint64_t* query, std::size_t query_length, const std::uint64_t* target,
                             std::size_t target_length) {
    return lcs_length(query, query_length, target, target_length);
}

}  // namespace quendril::metrics
