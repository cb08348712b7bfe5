// Scalar local score of substitution-matrix mode for positive gap scores.
#pragma once

#include <cstdint>

#include "align/matrix/matrix_inputs.h"

namespace quendril::matrix {

// Best local affine score (linear: gap_open == gap_extend), by the recurrence
// of the path statistics: a gap may start at the border, where it scores
// gap_open. The striped kernels start such gaps at 0 instead, which is the
// same score only while both gap scores are 0 or less. The caller's bound
// (below 2^63) keeps every value inside int64.
std::int64_t sw_matrix_scalar_score(const std::uint8_t* query, std::uint64_t query_length,
                                    const std::uint8_t* target, std::uint64_t target_length,
                                    const MatrixScores& matrix, std::int64_t gap_open, std::int64_t gap_extend);

}  // namespace quendril::matrix
