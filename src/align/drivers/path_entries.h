// Entry points of alignment paths, path statistics and CIGAR texts: the
// routing of every smith_waterman_* / needleman_wunsch_* path, path-info,
// CIGAR and digest function to its traceback engine. Callers have converted
// the arguments, resolved the gap pair and passed the AVX2 gate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include "align/prepared/prepared_affine_cigar.h"
#include "align/traceback/affine_traceback.h"
#include "bindings/result_classes.h"

namespace quendril {

namespace nb = nanobind;

struct AlignmentPair;

// Linear-gap local routes (score-first striped for gap <= 0, full matrix above).
AlignmentResult sw_linear_path(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                               std::int64_t gap, std::int32_t width);
AlignmentPath sw_linear_path_info(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                                  std::int64_t gap, std::int32_t width);
// The local linear CIGAR of a prepared pair from the full score matrix.
std::string sw_linear_cigar_cells(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                  std::int64_t gap);
// The linear CIGARs of a prepared pair, for any sign of the gap score: the
// road of the one-shot CIGAR functions of this module.
std::string sw_linear_pair_cigar(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                 std::int64_t gap);
std::string nw_linear_pair_cigar(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                 std::int64_t gap);

// Full-matrix wrappers.
AlignmentPath profile_traceback_sw_path(nb::handle query, nb::handle target, std::int64_t match,
                                        std::int64_t mismatch, std::int64_t gap, std::int32_t width);
AlignmentPath profile_traceback_nw_path_info(nb::handle query, nb::handle target, std::int64_t match,
                                             std::int64_t mismatch, std::int64_t gap, std::int32_t width);
AlignmentResult profile_traceback_nw_path(nb::handle query, nb::handle target, std::int64_t match,
                                          std::int64_t mismatch, std::int64_t gap, std::int32_t width);
AlignmentResult needleman_wunsch_path_linear(nb::handle query, nb::handle target, std::int64_t match,
                                             std::int64_t mismatch, std::int64_t gap, std::int32_t width);

// CIGAR cores: equal open and extend scores take the linear routes.
std::string smith_waterman_cigar_core(nb::handle query, nb::handle target, std::int64_t match,
                                      std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                      std::int32_t width);
std::string nw_cigar(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                     std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);

// Affine routes. The *_by_width forms run the traceback dispatcher of the
// pair's lane width with an optional known score (the prepared CIGAR objects
// use them too); RuntimeError "unsupported profile traceback width" otherwise.
traceback::TracebackCigar sw_affine_traceback_by_width(const AlignmentPair& pair, std::int64_t match,
                                                       std::int64_t mismatch, std::int64_t gap_open,
                                                       std::int64_t gap_extend, std::optional<std::int64_t> score);
traceback::TracebackCigar nw_affine_traceback_by_width(const AlignmentPair& pair, std::int64_t match,
                                                       std::int64_t mismatch, std::int64_t gap_open,
                                                       std::int64_t gap_extend, std::optional<std::int64_t> score);
// CIGAR of a prepared affine record, in the mode it was prepared for (no
// processor test: the record holds converted tokens and a known score).
std::string prepared_affine_cigar_sw(const profile_traceback::PreparedAffineCigar& prepared);
std::string prepared_affine_cigar_nw(const profile_traceback::PreparedAffineCigar& prepared);
AlignmentPath sw_affine_path_info(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                                  std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);
std::string sw_affine_cigar(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                            std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);
AlignmentPath nw_affine_path_info(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                                  std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);
std::string nw_affine_cigar(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                            std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);
AlignmentResult sw_affine_path(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                               std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);
AlignmentResult nw_affine_path(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                               std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);

// Python functions, by registered name.
AlignmentResult smith_waterman_path(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                                    std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);
AlignmentPath smith_waterman_path_info(nb::handle query, nb::handle target, std::int64_t match,
                                       std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                       std::int32_t width);
std::uint64_t smith_waterman_cigar_digest(nb::handle query, nb::handle target, std::int64_t match,
                                          std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                          std::int32_t width);
AlignmentResult needleman_wunsch_path(nb::handle query, nb::handle target, std::int64_t match,
                                      std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                      std::int32_t width);
AlignmentPath needleman_wunsch_path_info(nb::handle query, nb::handle target, std::int64_t match,
                                        std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                        std::int32_t width);
std::uint64_t needleman_wunsch_cigar_digest(nb::handle query, nb::handle target, std::int64_t match,
                                            std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                            std::int32_t width);

}  // namespace quendril
