// Pairwise score drivers: from the two Python inputs of smith_waterman_score
// and needleman_wunsch_score to one kernel, by gap model, gap sign and width.
#pragma once

#include <cstdint>

#include <nanobind/nanobind.h>

namespace quendril {

namespace nb = nanobind;

// Score cores. Callers have passed the backend gate. `width` is the caller's
// width argument (0 automatic; values of 2^31 and above arrive negative).
std::int64_t smith_waterman_linear_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                         std::int64_t mismatch_score, std::int64_t gap_score, std::int32_t width);
std::int64_t smith_waterman_affine_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                         std::int64_t mismatch_score, std::int64_t gap_open_score,
                                         std::int64_t gap_extend_score, std::int32_t width);
std::int64_t needleman_wunsch_linear_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                           std::int64_t mismatch_score, std::int64_t gap_score, std::int32_t width);
std::int64_t needleman_wunsch_affine_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                           std::int64_t mismatch_score, std::int64_t gap_open_score,
                                           std::int64_t gap_extend_score, std::int32_t width);

// Local affine score of two Python inputs through the scalar Gotoh kernel:
// builds their alignment pair (with its input errors and width rules) and runs
// the kernel of its lane width. Does not test the CPU; callers do.
std::int64_t profile_traceback_affine_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                            std::int64_t mismatch_score, std::int64_t gap_open_score,
                                            std::int64_t gap_extend_score, std::int32_t width);

// Entry roads of smith_waterman_score and needleman_wunsch_score once their
// arguments are converted and the CPU tested: equal open and extend scores
// take the linear core, different ones the affine core.
std::int64_t smith_waterman_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                  std::int64_t mismatch_score, std::int64_t gap_open_score,
                                  std::int64_t gap_extend_score, std::int32_t width);
std::int64_t needleman_wunsch_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                    std::int64_t mismatch_score, std::int64_t gap_open_score,
                                    std::int64_t gap_extend_score, std::int32_t width);

}  // namespace quendril
