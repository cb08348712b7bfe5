// Path statistics of substitution-matrix mode: full 64-bit score matrices
// and a traceback, in baseline code (these functions make no processor test).
#pragma once

#include <cstdint>
#include <string>

#include "align/matrix/matrix_inputs.h"

namespace quendril::matrix {

// One optimal alignment: score, half-open coordinates and the operations
// ('=', 'X', 'I', 'D') in alignment order.
struct MatrixPathRecord {
    std::int64_t score = 0;
    std::uint64_t query_start = 0;
    std::uint64_t query_end = 0;
    std::uint64_t target_start = 0;
    std::uint64_t target_end = 0;
    std::string operations;
};

// Linear gaps. The caller has checked the indices against the stride and
// the score bound against the 64-bit cells. 2^60 cells or more raise
// std::length_error.
MatrixPathRecord sw_matrix_path_info_core(const std::uint8_t* query, std::uint64_t query_length,
                                          const std::uint8_t* target, std::uint64_t target_length,
                                          std::int64_t gap_score, const MatrixScores& matrix);
MatrixPathRecord nw_matrix_path_info_core(const std::uint8_t* query, std::uint64_t query_length,
                                          const std::uint8_t* target, std::uint64_t target_length,
                                          std::int64_t gap_score, const MatrixScores& matrix);

// Affine gaps: a gap of k symbols scores gap_open + (k - 1) x gap_extend.
MatrixPathRecord sw_affine_matrix_path_info_core(const std::uint8_t* query, std::uint64_t query_length,
                                                 const std::uint8_t* target, std::uint64_t target_length,
                                                 std::int64_t gap_open, const MatrixScores& matrix,
                                                 std::int64_t gap_extend);
MatrixPathRecord nw_affine_matrix_path_info_core(const std::uint8_t* query, std::uint64_t query_length,
                                                 const std::uint8_t* target, std::uint64_t target_length,
                                                 std::int64_t gap_open, const MatrixScores& matrix,
                                                 std::int64_t gap_extend);

}  // namespace quendril::matrix
