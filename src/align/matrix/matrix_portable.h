// Substitution-matrix score functions of the portable module: plain scalar
// row-by-row kernels, every call with its own rows (no per-thread state), and
// batches that check and size each target as a single pair.
#pragma once

#include <cstdint>

#include <nanobind/nanobind.h>

#include "align/matrix/matrix_inputs.h"

namespace quendril::matrix {

namespace nb = nanobind;

// Linear kernels over 8-, 16-, 32- or 64-bit cells; `gap` arrives narrowed to
// the cell type. Local scores start from 0; global ones score border gaps.
#define QUENDRIL_MATRIX_ROWDP(suffix, T)                                                                           \
    std::int64_t sw_matrix_rowdp_score_##suffix(const std::uint8_t* query, std::uint64_t len_q,                    \
                                                const std::uint8_t* target, std::uint64_t len_t,                   \
                                                const MatrixScores& matrix, T gap);                                \
    std::int64_t nw_matrix_rowdp_score_##suffix(const std::uint8_t* query, std::uint64_t len_q,                    \
                                                const std::uint8_t* target, std::uint64_t len_t,                   \
                                                const MatrixScores& matrix, T gap);
QUENDRIL_MATRIX_ROWDP(i8, std::int8_t)
QUENDRIL_MATRIX_ROWDP(i16, std::int16_t)
QUENDRIL_MATRIX_ROWDP(i32, std::int32_t)
QUENDRIL_MATRIX_ROWDP(i64, std::int64_t)
#undef QUENDRIL_MATRIX_ROWDP

// Affine kernels on 64-bit cells, minus infinity -2^61 (anything at or below
// -2^60 counts as it).
std::int64_t sw_matrix_affine_rowdp_score_i64(const std::uint8_t* query, std::uint64_t len_q,
                                              const std::uint8_t* target, std::uint64_t len_t,
                                              const MatrixScores& matrix, std::int64_t gap_open,
                                              std::int64_t gap_extend);
std::int64_t nw_matrix_affine_rowdp_score_i64(const std::uint8_t* query, std::uint64_t len_q,
                                              const std::uint8_t* target, std::uint64_t len_t,
                                              const MatrixScores& matrix, std::int64_t gap_open,
                                              std::int64_t gap_extend);

// Python bodies.
std::int64_t swar_sw_matrix_score(nb::handle query, nb::handle target, nb::handle matrix, std::uint64_t stride,
                                  std::int64_t gap);
std::int64_t swar_nw_matrix_score(nb::handle query, nb::handle target, nb::handle matrix, std::uint64_t stride,
                                  std::int64_t gap);
std::int64_t swar_sw_matrix_affine_score(nb::handle query, nb::handle target, nb::handle matrix,
                                         std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend);
std::int64_t swar_nw_matrix_affine_score(nb::handle query, nb::handle target, nb::handle matrix,
                                         std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend);
nb::list swar_sw_matrix_scores(nb::handle query, nb::handle targets, nb::handle matrix, std::uint64_t stride,
                               std::int64_t gap);
nb::list swar_nw_matrix_scores(nb::handle query, nb::handle targets, nb::handle matrix, std::uint64_t stride,
                               std::int64_t gap);
nb::list swar_sw_matrix_affine_scores(nb::handle query, nb::handle targets, nb::handle matrix,
                                      std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend);
nb::list swar_nw_matrix_affine_scores(nb::handle query, nb::handle targets, nb::handle matrix,
                                      std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend);

}  // namespace quendril::matrix
