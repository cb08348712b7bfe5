// Input preparation of the Farrar alignment roads: one (query, target) call
// becomes an AlignmentPair of 8-bit tokens over one shared alphabet, with its
// score bound and the lane width of the striped kernels.
#pragma once

#include <cstdint>

#include <nanobind/nanobind.h>

#include "input/alignment_pair.h"

namespace quendril {

namespace nb = nanobind;

// Builds the pair. Errors, in the order they are checked: bytes against str,
// an unusable buffer, a buffer against a non-buffer, buffers of different
// element types (TypeError); no sequence, unhashable items (host errors);
// more than 256 distinct symbols (ValueError); a score bound of 2^63 or more
// (OverflowError); a bad or too narrow `width` (ValueError). width 0 means
// automatic.
AlignmentPair prepare_alignment_pair(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                                     std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width);

}  // namespace quendril
