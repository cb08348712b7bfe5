// The alignment roads of the portable module (backend_portable_alignment()):
// affine scores on the packed-word kernels with scalar 64-bit kernels at
// width 64, and paths, path statistics and CIGARs from full-matrix engines
// with no score pass first. The shared entry functions hand over to these at
// their top; nothing here tests the processor.
#pragma once

#include <cstdint>
#include <string>

#include <nanobind/nanobind.h>

#include "bindings/result_classes.h"

namespace quendril {

namespace nb = nanobind;

struct AlignmentPair;

// One-shot local affine scores of a prepared pair: the striped kernel of the
// lane width on a context built for the call; width 64 runs the scalar kernel.
std::int64_t swar_sw_affine_pair_score_i8(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                          std::int64_t gap_open, std::int64_t gap_extend);
std::int64_t swar_sw_affine_pair_score_i16(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                           std::int64_t gap_open, std::int64_t gap_extend);
std::int64_t swar_sw_affine_pair_score_i32(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                           std::int64_t gap_open, std::int64_t gap_extend);

// Local affine score road of smith_waterman_score, its batch forms and
// top-k: positive gap or mismatch scores run the scalar kernel, the rest the
// striped kernel of the pair's lane width.
std::int64_t swar_smith_waterman_affine_score(nb::handle query, nb::handle target, std::int64_t match,
                                              std::int64_t mismatch, std::int64_t gap_open,
                                              std::int64_t gap_extend, std::int32_t width);
// The road of smith_waterman_farrar_score: the striped kernels for every gap
// sign; a positive mismatch score still runs the scalar kernel.
std::int64_t swar_sw_affine_farrar_score(nb::handle query, nb::handle target, std::int64_t match,
                                         std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                         std::int32_t width);
// Global affine score: the striped global kernels, scalar at width 64.
std::int64_t swar_needleman_wunsch_affine_score(nb::handle query, nb::handle target, std::int64_t match,
                                                std::int64_t mismatch, std::int64_t gap_open,
                                                std::int64_t gap_extend, std::int32_t width);

// Paths and path statistics: the full-matrix engines compute score and path
// together (linear gaps of any sign, affine gaps).
AlignmentResult swar_smith_waterman_path(nb::handle query, nb::handle target, std::int64_t match,
                                         std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                         std::int32_t width);
AlignmentPath swar_smith_waterman_path_info(nb::handle query, nb::handle target, std::int64_t match,
                                            std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                            std::int32_t width);
AlignmentResult swar_needleman_wunsch_path(nb::handle query, nb::handle target, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                           std::int32_t width);
AlignmentPath swar_needleman_wunsch_path_info(nb::handle query, nb::handle target, std::int64_t match,
                                              std::int64_t mismatch, std::int64_t gap_open,
                                              std::int64_t gap_extend, std::int32_t width);

// CIGAR cores; the affine tracebacks compute their own score.
std::string swar_smith_waterman_cigar_core(nb::handle query, nb::handle target, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                           std::int32_t width);
std::string swar_nw_cigar(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                          std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);

}  // namespace quendril
