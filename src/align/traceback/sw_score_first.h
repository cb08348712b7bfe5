// Score-first striped Smith-Waterman linear traceback: the striped score
// kernel finds the best score, a masked re-run stores two direction bits per
// cell and finds the end cell, and a walk turns the bits into a CIGAR text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "align/context/linear_context.h"

namespace quendril {

struct AlignmentPair;

namespace traceback {

// Two direction planes of one re-run. Cell (p, j) is bit p / S of word
// p % S + S x j. (column, gap): (0, 0) stop, (1, 0) diagonal, (0, 1) up,
// (1, 1) left.
// The planes are S x len_t words each, in storage the caller owns.
struct DirectionBits {
    std::uint64_t segments = 0;
    const std::uint64_t* column_bits = nullptr;  // the step out of the cell consumes a target token
    const std::uint64_t* gap_bits = nullptr;     // the step out of the cell is a gap
};

// One local alignment: score, 0-based half-open coordinates and CIGAR text.
// All zero and empty when no cell is positive.
struct CigarPathInfo {
    std::int64_t score = 0;
    std::uint64_t query_start = 0;
    std::uint64_t query_end = 0;
    std::uint64_t target_start = 0;
    std::uint64_t target_end = 0;
    std::string cigar;
};

// Lets go of gap_bits, then column_bits.
void destroy_direction_bits(DirectionBits& bits) noexcept;

// Walk from the end cell (query_end, target_end are one past it) back to the
// alignment's start.
CigarPathInfo sw_striped_traceback(const std::uint8_t* query, const std::uint8_t* target,
                                   const DirectionBits& bits, std::int64_t score, std::uint64_t query_end,
                                   std::uint64_t target_end, std::uint64_t lanes);

// End cell of a re-run (1-based ends), when some cell holds the best score.
struct RerunEnd {
    bool taken = false;
    std::uint64_t query_end = 0;
    std::uint64_t target_end = 0;
};

// The vector part of the re-run (AVX2): fills the zeroed planes of S x len_t
// words each, given one lane mask per segment.
RerunEnd sw_linear_rerun_fill_i8(SwLinearContext<std::int8_t>& context, std::uint64_t len_t, std::int64_t best,
                                 std::uint64_t* column_bits, std::uint64_t* gap_bits, const std::uint64_t* lane_mask);
RerunEnd sw_linear_rerun_fill_i16(SwLinearContext<std::int16_t>& context, std::uint64_t len_t, std::int64_t best,
                                  std::uint64_t* column_bits, std::uint64_t* gap_bits,
                                  const std::uint64_t* lane_mask);
RerunEnd sw_linear_rerun_fill_i32(SwLinearContext<std::int32_t>& context, std::uint64_t len_t, std::int64_t best,
                                  std::uint64_t* column_bits, std::uint64_t* gap_bits,
                                  const std::uint64_t* lane_mask);
RerunEnd sw_linear_rerun_fill_i64(SwLinearContext<std::int64_t>& context, std::uint64_t len_t, std::int64_t best,
                                  std::uint64_t* column_bits, std::uint64_t* gap_bits,
                                  const std::uint64_t* lane_mask);

// Masked re-run on a context the score kernel has just run on, with its best
// score, then the walk. A word count S x len_t of 2^60 or more: std::length_error.
CigarPathInfo sw_linear_traceback_i8(SwLinearContext<std::int8_t>& context, const std::uint8_t* query,
                                     std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t,
                                     std::int64_t best);
CigarPathInfo sw_linear_traceback_i16(SwLinearContext<std::int16_t>& context, const std::uint8_t* query,
                                      std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t,
                                      std::int64_t best);
CigarPathInfo sw_linear_traceback_i32(SwLinearContext<std::int32_t>& context, const std::uint8_t* query,
                                      std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t,
                                      std::int64_t best);
CigarPathInfo sw_linear_traceback_i64(SwLinearContext<std::int64_t>& context, const std::uint8_t* query,
                                      std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t,
                                      std::int64_t best);

// The whole score-first route for a pair of the member's lane width (gap <= 0).
CigarPathInfo sw_score_first_path_info_i8(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                          std::int64_t gap);
CigarPathInfo sw_score_first_path_info_i16(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                           std::int64_t gap);
CigarPathInfo sw_score_first_path_info_i32(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                           std::int64_t gap);
CigarPathInfo sw_score_first_path_info_i64(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                           std::int64_t gap);

}  // namespace traceback
}  // namespace quendril
