// The twelve substitution-matrix functions behind their Python names: input
// checks, lane-width choice and the call into scoring or path statistics.
// The scoring entries expect the processor test to have passed.
#pragma once

#include <cstdint>

#include <nanobind/nanobind.h>

#include "bindings/result_classes.h"

namespace quendril::matrix {

namespace nb = nanobind;

// smith_waterman_score_matrix / needleman_wunsch_score_matrix.
std::int64_t sw_matrix_score(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                             std::uint64_t stride, std::int64_t gap_score);
// Global-alignment twin of sw_matrix_score, with the same byte-text, size and index checks and the
// same lane-width choice from the score bound.
std::int64_t nw_matrix_score(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                             std::uint64_t stride, std::int64_t gap_score);
// smith_waterman_scores_matrix / needleman_wunsch_scores_matrix: a list of ints.
nb::list sw_matrix_scores(nb::handle query_indices, nb::handle targets, nb::handle matrix_buffer,
                          std::uint64_t stride, std::int64_t gap_score);
// Global batch: one query scored against every target, returned as a Python list of ints. The lane
// width is set by the longest target.
nb::list nw_matrix_scores(nb::handle query_indices, nb::handle targets, nb::handle matrix_buffer,
                          std::uint64_t stride, std::int64_t gap_score);
// smith_waterman_path_info_matrix / needleman_wunsch_path_info_matrix.
AlignmentPath sw_matrix_path_info(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                                  std::uint64_t stride, std::int64_t gap_score);
// Global path statistics from the scalar programme, with no portable-backend branch. The bound is
// checked against the 2^63 cell range before any table is built.
AlignmentPath nw_matrix_path_info(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                                  std::uint64_t stride, std::int64_t gap_score);

// The affine twins.
std::int64_t sw_matrix_affine_score(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                                    std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend);
// Global affine score. Both gap scores feed the score bound that chooses the lane width.
std::int64_t nw_matrix_affine_score(nb::handle query_indices, nb::handle target_indices, nb::handle matrix_buffer,
                                    std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend);
// Local affine batch, checked with the affine messages. One lane width covers every target.
nb::list sw_matrix_affine_scores(nb::handle query_indices, nb::handle targets, nb::handle matrix_buffer,
                                 std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend);
// Global affine batch, returned as a list of ints.
nb::list nw_matrix_affine_scores(nb::handle query_indices, nb::handle targets, nb::handle matrix_buffer,
                                 std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend);
// Local affine path statistics. The score bound must stay below 2^60, because the cells reserve
// lower values for minus infinity.
AlignmentPath sw_affine_matrix_path_info(nb::handle query_indices, nb::handle target_indices,
                                         nb::handle matrix_buffer, std::uint64_t stride, std::int64_t gap_open,
                                         std::int64_t gap_extend);
// Global affine path statistics. Traceback on the borders follows the initialised gap values down
// to the origin.
AlignmentPath nw_affine_matrix_path_info(nb::handle query_indices, nb::handle target_indices,
                                         nb::handle matrix_buffer, std::uint64_t stride, std::int64_t gap_open,
                                         std::int64_t gap_extend);

}  // namespace quendril::matrix
