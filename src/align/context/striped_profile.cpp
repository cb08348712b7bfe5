// Builders of striped query profiles.
#include "align/context/striped_profile.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <type_traits>

namespace quendril {

namespace {

// n x m entries, or the standard length error when the product overflows.
std::size_t checked_entries(std::uint64_t n, std::uint64_t m) {
    std::uint64_t product = 0;
    // The builtin reports wrap-around instead of silently truncating, so a huge segment or row
    // count raises std::length_error before any allocation is attempted.
    if (__builtin_mul_overflow(n, m, &product)) throw std::length_error("cannot create std::vector larger than max_size()");
    return static_cast<std::size_t>(product);
}

// Striped entry indices of the query positions, grouped by token: the
// positions of token c are entries[start[c] .. start[c + 1]).
struct QueryIndex {
    // Counting-sort bounds: after the prefix sum, start[c] is how many query tokens are below c.
    // Tokens 2, 5, 2 give start[0..2] = 0, start[3..5] = 2 and start[6..256] = 3.
    std::array<std::uint64_t, 257> start{};
    std::vector<std::uint64_t> entries;

    QueryIndex(const std::uint8_t* query, std::uint64_t query_length, std::uint64_t segment_count,
               std::uint64_t lanes)
        : entries(static_cast<std::size_t>(query_length)) {
        for (std::uint64_t p = 0; p < query_length; ++p) ++start[query[p] + 1];
        for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        // next[c] is the write cursor of token c's group, starting at its lower bound; 256 cursors
        // suffice because start[256] only marks the end.
        std::array<std::uint64_t, 256> next{};
        std::copy(start.begin(), start.begin() + 256, next.begin());
        // Position p = l x segment_count + s sits at entry s x lanes + l:
        // walking the lanes in order visits the positions in order.
        std::uint64_t p = 0;
        // With segment_count 2 and 32 lanes, positions 0, 1 and 2 land at entries 0, 32 and 1;
        // within each token group the entries therefore stay in query order.
        for (std::uint64_t l = 0; p < query_length; ++l) {
            for (std::uint64_t s = 0; s < segment_count && p < query_length; ++s, ++p) {
                entries[next[query[p]]++] = s * lanes + l;
            }
        }
    }
};

// Writes match into each row of `rows` (row_length entries each, already
// filled with mismatch) where the query holds that row's symbol.
template <class T>
void mark_matches(T* rows, std::uint64_t row_length, const QueryIndex& index, const std::uint8_t* row_symbols,
                  std::uint64_t row_count, T match) {
    // Each row touches only the entries of its own symbol, so the cost is the number of query
    // positions holding that symbol, not the full row length.
    for (std::uint64_t k = 0; k < row_count; ++k) {
        const std::uint8_t symbol = row_symbols[k];
        T* row = rows + k * row_length;
        for (std::uint64_t i = index.start[symbol]; i < index.start[symbol + 1]; ++i) row[index.entries[i]] = match;
    }
}

}  // namespace

// Builds rows by comparing a striped copy of the query against each row symbol rather than through
// QueryIndex, so every entry of every row is written once.
template <class T>
AlignedVector<T> query_profile_by_symbol(const std::uint8_t* query, std::uint64_t query_length,
                                         const std::uint8_t* row_symbols, std::uint64_t row_count, T match,
                                         T mismatch, std::uint64_t segment_count) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    const std::uint64_t row_length = checked_entries(segment_count, lanes);
    // All entries start as mismatch; with row_count or segment_count zero the product is zero and
    // the empty vector is returned at once.
    AlignedVector<T> rows(checked_entries(row_count, row_length), mismatch);
    if (row_count == 0 || segment_count == 0) return rows;
    // The query in striped order, padding marked with a value that no 8-bit
    // symbol takes; each row is then one comparison per entry, which the
    // compiler turns into vector compares and selects. Byte lanes compare
    // bytes (codes of the width of the entries vectorise best), padding as
    // symbol 0, whose rows then take the mismatch back in their padding.
    using Code = std::conditional_t<sizeof(T) == 1, std::uint8_t, std::uint16_t>;
    // For wider lanes 0x100 lies outside every uint8_t symbol, so padding never matches; for byte
    // lanes padding equals symbol 0 and needs the repair below.
    constexpr Code padding = sizeof(T) == 1 ? 0 : 0x100;
    std::vector<Code> striped(static_cast<std::size_t>(row_length), padding);
    std::uint64_t p = 0;
    for (std::uint64_t l = 0; p < query_length; ++l) {
        for (std::uint64_t s = 0; s < segment_count && p < query_length; ++s, ++p) {
            striped[static_cast<std::size_t>(s * lanes + l)] = query[p];
        }
    }
    for (std::uint64_t k = 0; k < row_count; ++k) {
        const Code symbol = row_symbols[k];
        T* row = rows.data() + k * row_length;
        for (std::uint64_t i = 0; i < row_length; ++i) row[i] = striped[i] == symbol ? match : mismatch;
        // Only symbol-0 rows in byte lanes matched padding; the loop walks padding positions
        // query_length .. row_length - 1 and restores mismatch there.
        if (sizeof(T) == 1 && symbol == padding) {
            for (std::uint64_t x = query_length; x < row_length; ++x) {
                // Inverse of the striped map: with segment_count 2 and 32 lanes, padding position
                // 5 goes to entry (5 % 2) × 32 + 5 / 2 = 34.
                row[(x % segment_count) * lanes + x / segment_count] = mismatch;
            }
        }
    }
    return rows;
}

// Blocks let one row serve every repeat of a symbol inside a block, so the row count grows with
// distinct symbols per block rather than with target_length.
template <class T>
StripedProfile<T> query_profile_by_block(const std::uint8_t* query, std::uint64_t query_length,
                                         const std::uint8_t* target, std::uint64_t target_length, T match,
                                         T mismatch, std::uint64_t segment_count, std::uint64_t block_size) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    StripedProfile<T> result;
    if (target_length == 0) return result;
    result.column_offsets.reserve(static_cast<std::size_t>(target_length));
    const std::uint64_t row_length = checked_entries(segment_count, lanes);
    // With segment_count 0 nothing is built and column_offsets stays empty even though
    // target_length is positive.
    if (row_length == 0) return result;

    const std::uint64_t block = block_size == 0 ? 64 : block_size;
    const QueryIndex index(query, query_length, segment_count, lanes);
    std::vector<std::uint8_t> symbols;
    symbols.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(block, 256)));
    std::array<std::uint16_t, 256> code{};
    for (std::uint64_t begin = 0, end = 0; begin < target_length; begin = end) {
        // The last block may be shorter: target_length 150 with block 64 gives blocks [0, 64),
        // [64, 128) and [128, 150).
        end = begin + std::min(block, target_length - begin);
        // Codes are local to a block: resetting to 0xFFFF marks every symbol unseen, and order of
        // first appearance assigns codes 0, 1, 2 within the block.
        code.fill(0xFFFF);
        symbols.clear();
        for (std::uint64_t j = begin; j < end; ++j) {
            if (code[target[j]] == 0xFFFF) {
                code[target[j]] = static_cast<std::uint16_t>(symbols.size());
                symbols.push_back(target[j]);
            }
        }
        // Rows of earlier blocks are kept and this block's rows are appended after them, so a
        // symbol seen in two blocks owns two separate rows.
        const std::uint64_t row_base = result.profile.size() / row_length;
        // Resizing fills only the new rows with mismatch, which mark_matches requires before it
        // writes the match entries.
        result.profile.resize(checked_entries(row_base + symbols.size(), row_length), mismatch);
        mark_matches(result.profile.data() + row_base * row_length, row_length, index, symbols.data(),
                     symbols.size(), match);
        for (std::uint64_t j = begin; j < end; ++j) {
            // Offset in entries of T: with row_length 64, a block whose rows start at row 5 maps a
            // position with code 2 to (5 + 2) × 64 = 448.
            result.column_offsets.push_back((row_base + code[target[j]]) * row_length);
        }
    }
    return result;
}

// Each expansion instantiates both templates for one lane type and defines the named entry points;
// destroy swaps with empty vectors so the capacity is released, which clear() would keep.
#define QUENDRIL_PROFILE_INSTANCES(T, suffix)                                                                       \
    template AlignedVector<T> query_profile_by_symbol<T>(const std::uint8_t*, std::uint64_t, const std::uint8_t*,   \
                                                         std::uint64_t, T, T, std::uint64_t);                       \
    template StripedProfile<T> query_profile_by_block<T>(const std::uint8_t*, std::uint64_t, const std::uint8_t*,   \
                                                         std::uint64_t, T, T, std::uint64_t, std::uint64_t);        \
    AlignedVector<T> query_profile_by_symbol_##suffix(const std::uint8_t* query, std::uint64_t query_length,        \
                                                      const std::uint8_t* row_symbols, std::uint64_t row_count,     \
                                                      T match, T mismatch, std::uint64_t segment_count) {           \
        return query_profile_by_symbol<T>(query, query_length, row_symbols, row_count, match, mismatch,             \
                                          segment_count);                                                           \
    }                                                                                                               \
    AlignedVector<T> query_profile_by_position_##suffix(const std::uint8_t* query, std::uint64_t query_length,      \
                                                        const std::uint8_t* target, std::uint64_t target_length,    \
                                                        T match, T mismatch, std::uint64_t segment_count) {         \
        return query_profile_by_symbol<T>(query, query_length, target, target_length, match, mismatch,              \
                                          segment_count);                                                           \
    }                                                                                                               \
    StripedProfile<T> query_profile_by_block_##suffix(const std::uint8_t* query, std::uint64_t query_length,        \
                                                      const std::uint8_t* target, std::uint64_t target_length,      \
                                                      T match, T mismatch, std::uint64_t segment_count,             \
                                                      std::uint64_t block_size) {                                   \
        return query_profile_by_block<T>(query, query_length, target, target_length, match, mismatch,               \
                                         segment_count, block_size);                                                \
    }                                                                                                               \
    void destroy_striped_profile_##suffix(StripedProfile<T>& profile) noexcept {                                    \
        std::vector<std::uint64_t>().swap(profile.column_offsets);                                                  \
        AlignedVector<T>().swap(profile.profile);                                                                   \
    }

QUENDRIL_PROFILE_INSTANCES(std::int8_t, i8)
QUENDRIL_PROFILE_INSTANCES(std::int16_t, i16)
QUENDRIL_PROFILE_INSTANCES(std::int32_t, i32)
QUENDRIL_PROFILE_INSTANCES(std::int64_t, i64)

#undef QUENDRIL_PROFILE_INSTANCES

}  // namespace quendril
