// Linear-gap global CIGAR in linear space: a full direction matrix for small
// problems, Hirschberg's divide and conquer above 2^24 - 1 cells. One
// template per cell type; the members below are its instances.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "align/linear_space/token_span.h"

namespace quendril::linear_space {

// Problems of at most this many cells (len_q x len_t) take the full matrix.
inline constexpr std::uint64_t kFullMatrixCells = 16'777'215;
// Boxes of at most this many cells are solved with a small full matrix.
inline constexpr std::uint64_t kBlockCells = 4096;

// CIGAR text of one optimal global alignment with a linear gap score
// (gap <= 0). Ties prefer diagonal, then up ('D'), then left ('I'). Scores fit
// the cell type by the caller's lane-width choice; raises only std::bad_alloc.
std::string nw_linear_cigar_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                               std::uint64_t len_t, std::int8_t match, std::int8_t mismatch, std::int8_t gap);
std::string nw_linear_cigar_i16(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                std::uint64_t len_t, std::int16_t match, std::int16_t mismatch, std::int16_t gap);
std::string nw_linear_cigar_i32(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                std::uint64_t len_t, std::int32_t match, std::int32_t mismatch, std::int32_t gap);
std::string nw_linear_cigar_i64(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap);

// Appends the operations of an optimal global alignment of the two spans to
// `ops`, in alignment order, and returns that alignment's score.
std::int8_t hirschberg_ops_i8(const TokenSpan& query, const TokenSpan& target, std::int8_t match,
                              std::int8_t mismatch, std::int8_t gap, std::string& ops);
std::int16_t hirschberg_ops_i16(const TokenSpan& query, const TokenSpan& target, std::int16_t match,
                                std::int16_t mismatch, std::int16_t gap, std::string& ops);
std::int32_t hirschberg_ops_i32(const TokenSpan& query, const TokenSpan& target, std::int32_t match,
                                std::int32_t mismatch, std::int32_t gap, std::string& ops);
std::int64_t hirschberg_ops_i64(const TokenSpan& query, const TokenSpan& target, std::int64_t match,
                                std::int64_t mismatch, std::int64_t gap, std::string& ops);

// out[k] = global score of the whole query span against the first k logical
// target symbols, k = 0..len(target).
void last_row_scores_i8(const TokenSpan& query, const TokenSpan& target, std::int8_t match, std::int8_t mismatch,
                        std::int8_t gap, std::vector<std::int8_t>& out);
void last_row_scores_i16(const TokenSpan& query, const TokenSpan& target, std::int16_t match, std::int16_t mismatch,
                         std::int16_t gap, std::vector<std::int16_t>& out);
void last_row_scores_i32(const TokenSpan& query, const TokenSpan& target, std::int32_t match, std::int32_t mismatch,
                         std::int32_t gap, std::vector<std::int32_t>& out);
void last_row_scores_i64(const TokenSpan& query, const TokenSpan& target, std::int64_t match, std::int64_t mismatch,
                         std::int64_t gap, std::vector<std::int64_t>& out);

// Operations of one optimal global alignment of a box, start to end, from a
// full direction matrix over the box.
std::string hirschberg_block_ops_i8(const TokenSpan& query, const TokenSpan& target, std::int8_t match,
                                    std::int8_t mismatch, std::int8_t gap);
std::string hirschberg_block_ops_i16(const TokenSpan& query, const TokenSpan& target, std::int16_t match,
                                     std::int16_t mismatch, std::int16_t gap);
std::string hirschberg_block_ops_i32(const TokenSpan& query, const TokenSpan& target, std::int32_t match,
                                     std::int32_t mismatch, std::int32_t gap);
std::string hirschberg_block_ops_i64(const TokenSpan& query, const TokenSpan& target, std::int64_t match,
                                     std::int64_t mismatch, std::int64_t gap);

}  // namespace quendril::linear_space
