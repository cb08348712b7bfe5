// Drivers of the alignment batch functions (smith_waterman_scores,
// needleman_wunsch_scores, smith_waterman_farrar_scores), of
// smith_waterman_top_k and of the pinned striped score
// smith_waterman_farrar_score.
#pragma once

#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril {

namespace nb = nanobind;

// Score entry points, once `width` and the gap pair are read: gap scores of 0
// or less take the batch road (AVX2 test, then one alphabet and one profile
// for all targets); a positive one scores target by target with the pair
// function (AVX2 test per target). `targets` is read exactly once. One score
// per target, in order.
std::vector<std::int64_t> smith_waterman_scores(nb::handle query, nb::handle targets, std::int64_t match_score,
                                                std::int64_t mismatch_score, std::int64_t gap_open,
                                                std::int64_t gap_extend, std::int32_t width);
std::vector<std::int64_t> smith_waterman_farrar_scores(nb::handle query, nb::handle targets,
                                                       std::int64_t match_score, std::int64_t mismatch_score,
                                                       std::int64_t gap_open, std::int64_t gap_extend,
                                                       std::int32_t width);
std::vector<std::int64_t> needleman_wunsch_scores(nb::handle query, nb::handle targets, std::int64_t match_score,
                                                  std::int64_t mismatch_score, std::int64_t gap_open,
                                                  std::int64_t gap_extend, std::int32_t width);

// The k best local scores as (target, score, index) tuples in the selection
// heap's order. Reads `targets` first, then `width` and the gap pair.
nb::list smith_waterman_top_k(nb::handle query, nb::handle targets, std::uint64_t k, std::int64_t match_score,
                              std::int64_t mismatch_score, std::int64_t gap_score, nb::handle gap_open_score,
                              nb::handle gap_extend_score, nb::handle width);

// One pair on the 8-bit-token striped kernel of the pair's lane width alone,
// whatever the gap signs. Callers have passed the AVX2 gate.
std::int64_t sw_linear_farrar_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                    std::int64_t mismatch_score, std::int64_t gap_score, std::int32_t width);
std::int64_t sw_affine_farrar_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                    std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend,
                                    std::int32_t width);
// Equal gap scores: the linear one; different: the affine one.
std::int64_t smith_waterman_farrar_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                         std::int64_t mismatch_score, std::int64_t gap_open,
                                         std::int64_t gap_extend, std::int32_t width);

}  // namespace quendril
