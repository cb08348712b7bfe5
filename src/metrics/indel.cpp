// Indel distance through the LCS: a one-word bit-parallel LCS for short
// queries, the multi-word LCS above; and the LCS length.
#include "metrics/indel.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "metrics/edit_band.h"
#include "metrics/indel_multiword.h"
#include "metrics/pattern_map.h"
#include "metrics/word_ops.h"

namespace quendril::metrics {

namespace {

// One-word masks of a byte query: the 2 KiB table cleared by a memset call
// (the value-initialised table became an inline rep stos, a sixth of a
// 65-symbol pair's time).
class ByteWordTable {
public:
    ByteWordTable(const std::uint8_t* query, std::size_t query_length) {
        std::memset(masks_, 0, sizeof masks_);
        // A running bit: a shift by a variable count costs three operations.
        std::uint64_t bit = 1;
        for (std::size_t i = 0; i < query_length; ++i, bit <<= 1) masks_[query[i]] |= bit;
    }
    std::uint64_t get(std::uint8_t symbol) const noexcept { return masks_[symbol]; }

private:
    std::uint64_t masks_[256];
};

// The one-word pattern store of a token type.
template <class T>
using WordTable = std::conditional_t<sizeof(T) == 1, ByteWordTable, WordPatterns<T>>;

// Hyyrö's LCS step from all ones: a zero bit of V marks an LCS symbol.
// 1 <= |q| <= 64, |t| >= 1. The bits above the query need no mask: the
// sum's carry may clear them, but V - U keeps them set and the OR restores
// them.
template <class T, class Patterns>
std::uint64_t indel_word(const Patterns& patterns, std::size_t query_length, const T* target,
                         std::size_t target_length) {
    std::uint64_t v = ~std::uint64_t{0};
    for (std::size_t j = 0; j < target_length; ++j) {
        const std::uint64_t x = v & patterns.get(target[j]);
        v = (v + x) | (v - x);
    }
    // |q| + |t| - 2 LCS.
    return query_length + target_length - 2 * static_cast<std::uint64_t>(metrics::popcount64(~v));
}

// Above one word: the multi-word LCS; |q| >= 1, |t| >= 1.
template <class T>
std::uint64_t indel_blocks(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    return query_length + target_length - 2 * lcs_multiword(query, query_length, target, target_length);
}

template <class T>
std::uint64_t indel_distance(const T* query, std::size_t query_length, const T* target, std::size_t target_length) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    strip_common_affixes(query, query_length, target, target_length);
    if (query_length == 0 || target_length == 0) return query_length + target_length;
    // Symmetric distance: the shorter side makes the fewer pattern words.
    if (target_length < query_length) {
        std::swap(query, target);
        std::swap(query_length, target_length);
    }
    if (query_length > 64) return indel_blocks(query, query_length, target, target_length);
    return indel_word(WordTable<T>(query, query_length), query_length, target, target_length);
}

}  // namespace

std::uint64_t indel_lcs_word(const std::uint8_t* query, std::size_t query_length, const std::uint8_t* target,
                             std::size_t target_length) {
    if (query_length == 0) return target_length;
    if (target_length == 0) return query_length;
    // A longer query would shift past the word; take the multi-word LCS.
    if (query_length > 64) return indel_blocks(query, query_length, target, target_length);
    return indel_word(ByteWordTable(query, query_length), query_length, target, target_length);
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
    return lcs_multiword(query, query_length, target, target_length);
}
std::uint64_t lcs_length_u16(const std::uint16_t* query, std::size_t query_length, const std::uint16_t* target,
                             std::size_t target_length) {
    return lcs_multiword(query, query_length, target, target_length);
}
std::uint64_t lcs_length_u32(const std::uint32_t* query, std::size_t query_length, const std::uint32_t* target,
                             std::size_t target_length) {
    return lcs_multiword(query, query_length, target, target_length);
}
std::uint64_t lcs_length_u64(const std::uint64_t* query, std::size_t query_length, const std::uint64_t* target,
                             std::size_t target_length) {
    return lcs_multiword(query, query_length, target, target_length);
}

}  // namespace quendril::metrics
