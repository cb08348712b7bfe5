// Full-matrix linear-gap traceback: one direction byte per cell, local
// (Smith-Waterman) and global (Needleman-Wunsch), any sign of the scores.
#pragma once

#include <cstdint>
#include <string>

#include "bindings/result_classes.h"

namespace quendril::profile_traceback {

namespace detail {

// Predecessor of a cell on the best path into it.
enum class Direction : std::uint8_t { stop = 0, diagonal = 1, up = 2, left = 3 };

}  // namespace detail

// Local alignment as an AlignmentPath (best cell: smallest query end, then
// smallest target end). Scores arrive in the cell type; sums wrap in it.
AlignmentPath profile_traceback_sw_ops_i8(const std::uint8_t* query, std::uint64_t len_q,
                                          const std::uint8_t* target, std::uint64_t len_t, std::int8_t match,
                                          std::int8_t mismatch, std::int8_t gap);
// The same fill, tie rules and walk as the i8 version, with 16-bit cell sums. The direction matrix
// costs one byte per cell at every width; only the rolling score rows grow with the cell type.
AlignmentPath profile_traceback_sw_ops_i16(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int16_t match,
                                           std::int16_t mismatch, std::int16_t gap);
// With 32-bit cells, if no cell scores above zero, the result has score 0, no operations and
// coordinates (0, 0, 0, 0).
AlignmentPath profile_traceback_sw_ops_i32(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int32_t match,
                                           std::int32_t mismatch, std::int32_t gap);
// Sums are done in int64_t. On ties the diagonal beats up, and up beats left.
AlignmentPath profile_traceback_sw_ops_i64(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap);

// The same local alignment, only its CIGAR text.
std::string profile_traceback_sw_cigar_i8(const std::uint8_t* query, std::uint64_t len_q,
                                          const std::uint8_t* target, std::uint64_t len_t, std::int8_t match,
                                          std::int8_t mismatch, std::int8_t gap);
// The text equals the cigar field of the matching sw_ops result, since both come from the same
// fill and walk.
std::string profile_traceback_sw_cigar_i16(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int16_t match,
                                           std::int16_t mismatch, std::int16_t gap);
// An alignment with no positive cell gives an empty string.
std::string profile_traceback_sw_cigar_i32(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int32_t match,
                                           std::int32_t mismatch, std::int32_t gap);
// The 64-bit form; only the text is built, from the end-first run list.
std::string profile_traceback_sw_cigar_i64(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap);

// Global alignment as an AlignmentPath with coordinates (0, len_q, 0, len_t).
AlignmentPath profile_traceback_nw_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                      std::uint64_t len_t, std::int8_t match, std::int8_t mismatch,
                                      std::int8_t gap);
// 'D' consumes a query symbol and 'I' a target symbol. With len_q 0 the path is len_t 'I'
// operations and the score is len_t x gap.
AlignmentPath profile_traceback_nw_i16(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                       std::uint64_t len_t, std::int16_t match, std::int16_t mismatch,
                                       std::int16_t gap);
// Global with 32-bit cells; every cell is kept, even negative ones, and no stop cell is reached
// before (0, 0).
AlignmentPath profile_traceback_nw_i32(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                       std::uint64_t len_t, std::int32_t match, std::int32_t mismatch,
                                       std::int32_t gap);
// The 64-bit global form; ties resolve diagonal, then up, then left.
AlignmentPath profile_traceback_nw_i64(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                       std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                       std::int64_t gap);

}  // namespace quendril::profile_traceback
