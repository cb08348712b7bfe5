// The wide-token route: the first route of every Smith-Waterman and
// Needleman-Wunsch score request, for inputs whose tokens need 16, 32 or 64
// bits (see input/wide_alignment.h). Lanes are as wide as the widest of the
// tokens, the score bound and the caller's `width`, so scores are exact.
// Callers have passed the backend gate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril {

namespace nb = nanobind;

// Score of one pair, or nothing when the pair is not wide. Equal open and
// extend scores take the linear kernels. OverflowError when the score bound
// needs more than 64 bits; the ValueErrors of a bad or too narrow `width`.
std::optional<std::int64_t> wide_pair_score(bool global, nb::handle query, nb::handle target, std::int64_t match,
                                            std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                            std::int32_t width);

// Scores of a batch with gap scores of 0 or less, one per target in order, or
// nothing when the batch is not wide. A `width` of 16, 32 or 64 widens the
// lanes; other values are not checked here.
std::optional<std::vector<std::int64_t>> wide_batch_scores(bool global, nb::handle query, PyObject* const* targets,
                                                           std::size_t count, std::int64_t match,
                                                           std::int64_t mismatch, std::int64_t gap_open,
                                                           std::int64_t gap_extend, std::int32_t width);

}  // namespace quendril
