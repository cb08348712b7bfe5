// Striped query profiles: per target symbol (or position, or block), the
// substitution score of every query position in the Farrar lane order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "align/kernels/aligned_storage.h"

namespace quendril {

// Lanes per 256-bit vector for a lane type.
template <class T>
inline constexpr std::size_t kStripedLanes = 32 / sizeof(T);

// Rows of a per-block profile with one column offset per target position.
template <class T>
struct StripedProfile {
    // Rows of segment_count × kStripedLanes entries each, row r starting at entry r × row_length;
    // blocks append their rows in target order, and a symbol present in several blocks has one row
    // per block.
    AlignedVector<T> profile;                   // rows, concatenated
    // A kernel reads the scores for target position j at profile.data() + column_offsets[j]; every
    // offset is a multiple of row_length. Empty when the target is empty or segment_count is 0.
    std::vector<std::uint64_t> column_offsets;  // row start of each target position, in entries of T
};

// Entry s x L + l of a row belongs to query position s + l x segment_count;
// it holds match where that position's token equals the row symbol and
// mismatch elsewhere, padding positions (>= query_length) included.
template <class T>
AlignedVector<T> query_profile_by_symbol(const std::uint8_t* query, std::uint64_t query_length,
                                         const std::uint8_t* row_symbols, std::uint64_t row_count, T match,
                                         T mismatch, std::uint64_t segment_count);
// Per-block rows: the target is cut into blocks of block_size positions (0
// means 64) and each block gets rows for its own distinct symbols.
template <class T>
StripedProfile<T> query_profile_by_block(const std::uint8_t* query, std::uint64_t query_length,
                                         const std::uint8_t* target, std::uint64_t target_length, T match,
                                         T mismatch, std::uint64_t segment_count, std::uint64_t block_size);

// The explicit instantiations are in striped_profile.cpp, so including files do not instantiate
// the template bodies themselves. Byte lanes give 32 entries per segment.
extern template AlignedVector<std::int8_t> query_profile_by_symbol<std::int8_t>(
    const std::uint8_t*, std::uint64_t, const std::uint8_t*, std::uint64_t, std::int8_t, std::int8_t, std::uint64_t);
// With 16 lanes and segment_count = ceil(query_length / 16), a 100-token query uses 7 segments:
// 112 entries per row, the last 12 of them padding.
extern template AlignedVector<std::int16_t> query_profile_by_symbol<std::int16_t>(
    const std::uint8_t*, std::uint64_t, const std::uint8_t*, std::uint64_t, std::int16_t, std::int16_t,
    std::uint64_t);
// Eight 32-bit lanes; padding positions hold mismatch here as in every width, since the padding
// code cannot equal a byte symbol.
extern template AlignedVector<std::int32_t> query_profile_by_symbol<std::int32_t>(
    const std::uint8_t*, std::uint64_t, const std::uint8_t*, std::uint64_t, std::int32_t, std::int32_t,
    std::uint64_t);
// Four 64-bit lanes: the same query needs roughly four times as many segments as with 16-bit
// lanes.
extern template AlignedVector<std::int64_t> query_profile_by_symbol<std::int64_t>(
    const std::uint8_t*, std::uint64_t, const std::uint8_t*, std::uint64_t, std::int64_t, std::int64_t,
    std::uint64_t);
// Per-block rows for byte lanes; block_size 0 is treated as 64, and a block never has more than
// 256 rows because codes are assigned per distinct byte.
extern template StripedProfile<std::int8_t> query_profile_by_block<std::int8_t>(
    const std::uint8_t*, std::uint64_t, const std::uint8_t*, std::uint64_t, std::int8_t, std::int8_t, std::uint64_t,
    std::uint64_t);
// The profile length is the sum over blocks of distinct symbols, times row_length; column_offsets
// has target_length entries whenever segment_count is positive.
extern template StripedProfile<std::int16_t> query_profile_by_block<std::int16_t>(
    const std::uint8_t*, std::uint64_t, const std::uint8_t*, std::uint64_t, std::int16_t, std::int16_t,
    std::uint64_t, std::uint64_t);
// block_size 1 gives each target position its own single row: the same rows as the per-position
// builder, plus one offset each.
extern template StripedProfile<std::int32_t> query_profile_by_block<std::int32_t>(
    const std::uint8_t*, std::uint64_t, const std::uint8_t*, std::uint64_t, std::int32_t, std::int32_t,
    std::uint64_t, std::uint64_t);
// A block_size at or above target_length gives one block, whose rows are the distinct target
// symbols in order of first appearance.
extern template StripedProfile<std::int64_t> query_profile_by_block<std::int64_t>(
    const std::uint8_t*, std::uint64_t, const std::uint8_t*, std::uint64_t, std::int64_t, std::int64_t,
    std::uint64_t, std::uint64_t);

// Named members per lane type. The per-position builders are the per-symbol
// operation with the target tokens as row symbols (row j = position j).
AlignedVector<std::int8_t> query_profile_by_symbol_i8(const std::uint8_t* query, std::uint64_t query_length,
                                                      const std::uint8_t* row_symbols, std::uint64_t row_count,
                                                      std::int8_t match, std::int8_t mismatch,
                                                      std::uint64_t segment_count);
// One row per entry of row_symbols, in that order; a repeated symbol yields a repeated row, and
// row k starts at entry k × segment_count × 16.
AlignedVector<std::int16_t> query_profile_by_symbol_i16(const std::uint8_t* query, std::uint64_t query_length,
                                                        const std::uint8_t* row_symbols, std::uint64_t row_count,
                                                        std::int16_t match, std::int16_t mismatch,
                                                        std::uint64_t segment_count);
// Throws std::length_error when segment_count × 8 or the total entry count overflows 64 bits.
AlignedVector<std::int32_t> query_profile_by_symbol_i32(const std::uint8_t* query, std::uint64_t query_length,
                                                        const std::uint8_t* row_symbols, std::uint64_t row_count,
                                                        std::int32_t match, std::int32_t mismatch,
                                                        std::uint64_t segment_count);
// row_count 0 or segment_count 0 returns an empty vector without reading the query.
AlignedVector<std::int64_t> query_profile_by_symbol_i64(const std::uint8_t* query, std::uint64_t query_length,
                                                        const std::uint8_t* row_symbols, std::uint64_t row_count,
                                                        std::int64_t match, std::int64_t mismatch,
                                                        std::uint64_t segment_count);
// Row j scores target[j], so the profile holds target_length rows and the kernel finds position j
// at j × segment_count × 32 without any offset table.
AlignedVector<std::int8_t> query_profile_by_position_i8(const std::uint8_t* query, std::uint64_t query_length,
                                                        const std::uint8_t* target, std::uint64_t target_length,
                                                        std::int8_t match, std::int8_t mismatch,
                                                        std::uint64_t segment_count);
// Memory grows with target_length: 1000 target positions and 7 segments of 16 lanes take 1000 ×
// 112 int16 entries.
AlignedVector<std::int16_t> query_profile_by_position_i16(const std::uint8_t* query, std::uint64_t query_length,
                                                          const std::uint8_t* target, std::uint64_t target_length,
                                                          std::int16_t match, std::int16_t mismatch,
                                                          std::uint64_t segment_count);
// Equivalent to query_profile_by_symbol_i32 with the target passed as row_symbols and
// target_length as row_count.
AlignedVector<std::int32_t> query_profile_by_position_i32(const std::uint8_t* query, std::uint64_t query_length,
                                                          const std::uint8_t* target, std::uint64_t target_length,
                                                          std::int32_t match, std::int32_t mismatch,
                                                          std::uint64_t segment_count);
AlignedVector<std::int64_t> query_profile_by_position_i64(const std::uint8_t* query, std::uint64_t query_length,
                                                          const std::uint8_t* target, std::uint64_t target_length,
                                                          std::int64_t match, std::int64_t mismatch,
                                                          std::uint64_t segment_count);
// Returns both the rows and the column offsets, which destroy_striped_profile_i8 can release
// together.
StripedProfile<std::int8_t> query_profile_by_block_i8(const std::uint8_t* query, std::uint64_t query_length,
                                                      const std::uint8_t* target, std::uint64_t target_length,
                                                      std::int8_t match, std::int8_t mismatch,
                                                      std::uint64_t segment_count, std::uint64_t block_size);
StripedProfile<std::int16_t> query_profile_by_block_i16(const std::uint8_t* query, std::uint64_t query_length,
                                                        const std::uint8_t* target, std::uint64_t target_length,
                                                        std::int16_t match, std::int16_t mismatch,
                                                        std::uint64_t segment_count, std::uint64_t block_size);
// The query index is built once per call and reused for every block, so the query is scanned once
// whatever the block count.
StripedProfile<std::int32_t> query_profile_by_block_i32(const std::uint8_t* query, std::uint64_t query_length,
                                                        const std::uint8_t* target, std::uint64_t target_length,
                                                        std::int32_t match, std::int32_t mismatch,
                                                        std::uint64_t segment_count, std::uint64_t block_size);
StripedProfile<std::int64_t> query_profile_by_block_i64(const std::uint8_t* query, std::uint64_t query_length,
                                                        const std::uint8_t* target, std::uint64_t target_length,
                                                        std::int64_t match, std::int64_t mismatch,
                                                        std::uint64_t segment_count, std::uint64_t block_size);

// Releases column_offsets and then the rows.
void destroy_striped_profile_i8(StripedProfile<std::int8_t>& profile) noexcept;
// Swapping with empty vectors drops the capacity as well as the contents; calling again on an
// emptied profile is harmless.
void destroy_striped_profile_i16(StripedProfile<std::int16_t>& profile) noexcept;
void destroy_striped_profile_i32(StripedProfile<std::int32_t>& profile) noexcept;
void destroy_striped_profile_i64(StripedProfile<std::int64_t>& profile) noexcept;

}  // namespace quendril
