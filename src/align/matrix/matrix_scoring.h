// Striped scores of substitution-matrix mode: per-thread kernel states and
// the width dispatch of the pair and batch drivers.
#pragma once

#include <cstdint>
#include <vector>

#include "align/matrix/matrix_inputs.h"

namespace quendril::matrix {

// Score of one checked pair at `lane_width` (8, 16, 32 or 64; any other
// width raises RuntimeError). The linear forms take gap_score, the affine
// ones gap_open and gap_extend.
std::int64_t sw_matrix_width_dispatch(const std::uint8_t* query, std::uint64_t query_length,
                                      const std::uint8_t* target, std::uint64_t target_length,
                                      const MatrixScores& matrix, std::uint8_t lane_width, std::int64_t gap_score);
std::int64_t nw_matrix_width_dispatch(const std::uint8_t* query, std::uint64_t query_length,
                                      const std::uint8_t* target, std::uint64_t target_length,
                                      const MatrixScores& matrix, std::uint8_t lane_width, std::int64_t gap_score);
std::int64_t sw_matrix_affine_width_dispatch(const std::uint8_t* query, std::uint64_t query_length,
                                             const std::uint8_t* target, std::uint64_t target_length,
                                             const MatrixScores& matrix, std::uint8_t lane_width,
                                             std::int64_t gap_open, std::int64_t gap_extend);
std::int64_t nw_matrix_affine_width_dispatch(const std::uint8_t* query, std::uint64_t query_length,
                                             const std::uint8_t* target, std::uint64_t target_length,
                                             const MatrixScores& matrix, std::uint8_t lane_width,
                                             std::int64_t gap_open, std::int64_t gap_extend);

// Scores of one query against checked targets, all at one lane width: the
// profile is built once, each target only sets its column offsets.
using MatrixTargets = std::vector<std::vector<std::uint8_t>>;
std::vector<std::int64_t> sw_matrix_batch_scores(const std::uint8_t* query, std::uint64_t query_length,
                                                 const MatrixTargets& targets, const MatrixScores& matrix,
                                                 std::uint8_t lane_width, std::int64_t gap_score);
std::vector<std::int64_t> nw_matrix_batch_scores(const std::uint8_t* query, std::uint64_t query_length,
                                                 const MatrixTargets& targets, const MatrixScores& matrix,
                                                 std::uint8_t lane_width, std::int64_t gap_score);
std::vector<std::int64_t> sw_matrix_affine_batch_scores(const std::uint8_t* query, std::uint64_t query_length,
                                                        const MatrixTargets& targets, const MatrixScores& matrix,
                                                        std::uint8_t lane_width, std::int64_t gap_open,
                                                        std::int64_t gap_extend);
std::vector<std::int64_t> nw_matrix_affine_batch_scores(const std::uint8_t* query, std::uint64_t query_length,
                                                        const MatrixTargets& targets, const MatrixScores& matrix,
                                                        std::uint8_t lane_width, std::int64_t gap_open,
                                                        std::int64_t gap_extend);

}  // namespace quendril::matrix
