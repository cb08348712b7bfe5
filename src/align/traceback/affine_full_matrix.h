// Full-matrix affine (Gotoh) traceback engines of the portable build: one
// scalar pass over four rolling score rows fills a matrix of AffineTraceByte
// cells, then a walk from the end cell gives the operations. Local and global,
// per cell width; no band, no striping and no score pass first.
#pragma once

#include <cstdint>

#include <nanobind/nanobind.h>

#include "bindings/result_classes.h"

namespace quendril::profile_traceback {

namespace nb = nanobind;

#define QUENDRIL_AFFINE_FULL_MATRIX(suffix, T)                                                                     \
    AlignmentPath profile_traceback_sw_affine_##suffix(const std::uint8_t* query, std::uint64_t len_q,             \
                                                       const std::uint8_t* target, std::uint64_t len_t, T match,    \
                                                       T mismatch, T gap_open, T gap_extend);                       \
    AlignmentPath profile_traceback_nw_affine_##suffix(const std::uint8_t* query, std::uint64_t len_q,             \
                                                       const std::uint8_t* target, std::uint64_t len_t, T match,    \
                                                       T mismatch, T gap_open, T gap_extend);

QUENDRIL_AFFINE_FULL_MATRIX(i8, std::int8_t)
QUENDRIL_AFFINE_FULL_MATRIX(i16, std::int16_t)
QUENDRIL_AFFINE_FULL_MATRIX(i32, std::int32_t)
QUENDRIL_AFFINE_FULL_MATRIX(i64, std::int64_t)
#undef QUENDRIL_AFFINE_FULL_MATRIX

// Prepares the alignment pair of the two Python inputs (its errors and width
// rules), then runs the engine of its lane width; RuntimeError "unsupported
// profile traceback width" for any other width.
AlignmentPath profile_traceback_sw_affine_by_width(nb::handle query, nb::handle target, std::int64_t match,
                                                   std::int64_t mismatch, std::int64_t gap_open,
                                                   std::int64_t gap_extend, std::int32_t width);
AlignmentPath profile_traceback_nw_affine_by_width(nb::handle query, nb::handle target, std::int64_t match,
                                                   std::int64_t mismatch, std::int64_t gap_open,
                                                   std::int64_t gap_extend, std::int32_t width);

}  // namespace quendril::profile_traceback
