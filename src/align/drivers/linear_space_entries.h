// Entries of the linear-space CIGAR engines: the trade CIGAR and the
// checkpointed affine CIGARs, from Python inputs to the engine of the lane
// width.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nanobind/nanobind.h>

#include "input/alignment_pair.h"

namespace quendril::linear_space {

namespace nb = nanobind;

// Builds the alignment pair and runs the trade engine of its lane width;
// absent when the engine cannot vouch for its result.
std::optional<std::string> sw_trade_cigar_by_width(nb::handle query, nb::handle target, std::int64_t match,
                                                   std::int64_t mismatch, std::int64_t gap, std::int32_t width);

// Build the alignment pair and run the checkpointed engine of its lane width.
// Global linear CIGAR of an alignment pair in linear space (Hirschberg, or
// the striped fill where a full direction matrix fits), for gap scores of 0
// or less.
std::string nw_linear_cigar_of_pair(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                    std::int64_t gap);

std::string sw_affine_checkpointed_cigar_by_width(nb::handle query, nb::handle target, std::int64_t match,
                                                  std::int64_t mismatch, std::int64_t gap_open,
                                                  std::int64_t gap_extend, std::int32_t width);
std::string nw_affine_checkpointed_cigar_by_width(nb::handle query, nb::handle target, std::int64_t match,
                                                  std::int64_t mismatch, std::int64_t gap_open,
                                                  std::int64_t gap_extend, std::int32_t width);

// Python entries once the scores are converted, the gap pair resolved and
// the CPU tested. smith_waterman_trade_cigar takes the trade engine for equal
// open and extend scores of 0 or less and the general local CIGAR otherwise
// or when the engine gives no answer.
nb::str smith_waterman_trade_cigar(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                                   std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);
nb::str smith_waterman_affine_checkpointed_cigar(nb::handle query, nb::handle target, std::int64_t match,
                                                 std::int64_t mismatch, std::int64_t gap_open,
                                                 std::int64_t gap_extend, std::int32_t width);
nb::str needleman_wunsch_affine_checkpointed_cigar(nb::handle query, nb::handle target, std::int64_t match,
                                                   std::int64_t mismatch, std::int64_t gap_open,
                                                   std::int64_t gap_extend, std::int32_t width);

}  // namespace quendril::linear_space
