// Python-facing bodies of the prepared-object functions and the class
// registrations of subsystem 6. Argument conversion of the alignment builders
// (scores, width, gap pair, AVX2 gate) happens in the registration table.
#pragma once

#include <cstdint>

#include <nanobind/nanobind.h>

#include "align/prepared/prepared_affine_cigar.h"
#include "align/prepared/prepared_batch.h"
#include "align/prepared/prepared_farrar.h"
#include "align/prepared/prepared_levenshtein.h"
#include "bindings/ndarray.h"

namespace quendril::prepared {

namespace nb = nanobind;
using farrar_fixed_kernel::detail::PreparedAffineScoreAvx2;
using farrar_fixed_kernel::detail::PreparedAffineScoreBatchAvx2;
using farrar_fixed_kernel::detail::PreparedScoreBatchAvx2;
using farrar_fixed_kernel::detail::PreparedScoreAvx2;
using levenshtein::PreparedLevenshteinScoreU8;
using profile_traceback::PreparedAffineCigar;

// Builders, entered after the gap pair is resolved and the AVX2 gate passed.
// The linear one refuses different open and extend scores first.
PreparedScoreAvx2 prepare_smith_waterman_farrar_score(nb::handle query, nb::handle target, std::int64_t match,
                                                      std::int64_t mismatch, std::int64_t gap_open,
                                                      std::int64_t gap_extend, std::int32_t width);
PreparedAffineScoreAvx2 prepare_smith_waterman_affine_score(nb::handle query, nb::handle target,
                                                            std::int64_t match, std::int64_t mismatch,
                                                            std::int64_t gap_open, std::int64_t gap_extend,
                                                            std::int32_t width);
PreparedAffineScoreAvx2 prepare_needleman_wunsch_affine_score(nb::handle query, nb::handle target,
                                                              std::int64_t match, std::int64_t mismatch,
                                                              std::int64_t gap_open, std::int64_t gap_extend,
                                                              std::int32_t width);

// Batch builders: `targets` read once as a sequence; the linear ones refuse
// different open and extend scores first.
PreparedScoreBatchAvx2 prepare_smith_waterman_scores(nb::handle query, nb::handle targets, std::int64_t match,
                                                     std::int64_t mismatch, std::int64_t gap_open,
                                                     std::int64_t gap_extend, std::int32_t width);
PreparedScoreBatchAvx2 prepare_needleman_wunsch_scores(nb::handle query, nb::handle targets, std::int64_t match,
                                                       std::int64_t mismatch, std::int64_t gap_open,
                                                       std::int64_t gap_extend, std::int32_t width);
PreparedAffineScoreBatchAvx2 prepare_smith_waterman_affine_scores(nb::handle query, nb::handle targets,
                                                                  std::int64_t match, std::int64_t mismatch,
                                                                  std::int64_t gap_open, std::int64_t gap_extend,
                                                                  std::int32_t width);
PreparedAffineScoreBatchAvx2 prepare_needleman_wunsch_affine_scores(nb::handle query, nb::handle targets,
                                                                    std::int64_t match, std::int64_t mismatch,
                                                                    std::int64_t gap_open, std::int64_t gap_extend,
                                                                    std::int32_t width);

// Batch scoring: the scores of the one-shot batch function of the same name
// (smith_waterman_scores, smith_waterman_farrar_scores,
// needleman_wunsch_scores), positive gap scores included. The linear class
// refuses the other mode's functions with TypeError.
Int64Array smith_waterman_scores_prepared(PreparedScoreBatchAvx2& prepared);
Int64Array smith_waterman_farrar_scores_prepared(PreparedScoreBatchAvx2& prepared);
Int64Array needleman_wunsch_scores_prepared(PreparedScoreBatchAvx2& prepared);
Int64Array smith_waterman_affine_scores_prepared(PreparedAffineScoreBatchAvx2& prepared);
Int64Array smith_waterman_affine_farrar_scores_prepared(PreparedAffineScoreBatchAvx2& prepared);
Int64Array needleman_wunsch_affine_scores_prepared(PreparedAffineScoreBatchAvx2& prepared);

// Scoring functions; each tests AVX2 first.
std::int64_t smith_waterman_farrar_score_prepared(PreparedScoreAvx2& prepared);
// As smith_waterman_score: positive gap scores take the scalar road.
std::int64_t smith_waterman_affine_score_prepared(PreparedAffineScoreAvx2& prepared);
// As smith_waterman_farrar_score: always the striped kernel.
std::int64_t smith_waterman_affine_farrar_score_prepared(PreparedAffineScoreAvx2& prepared);
std::int64_t needleman_wunsch_affine_score_prepared(PreparedAffineScoreAvx2& prepared);

// None for anything but bytes or a one-byte str; no AVX2 test.
nb::object prepare_levenshtein_score(nb::handle query);
// None for a target that is not bytes or a one-byte str (score_cutoff then
// unread); score_cutoff as levenshtein_score reads it. No AVX2 test.
nb::object levenshtein_score_prepared(const PreparedLevenshteinScoreU8& prepared, nb::handle target,
                                      nb::handle score_cutoff);

// Class registrations, each at its place in the module body.
void register_prepared_affine_cigar_class(nb::module_& m);
void register_prepared_score_class(nb::module_& m);
void register_prepared_affine_score_class(nb::module_& m);
void register_prepared_levenshtein_class(nb::module_& m);
// Only in modules that register the batch prepared entries.
void register_prepared_score_batch_class(nb::module_& m);
void register_prepared_affine_score_batch_class(nb::module_& m);

}  // namespace quendril::prepared
