// Global linear alignment from a striped fill with one direction byte per
// cell: the alignment of the full-matrix linear engine (diagonal, then up,
// then left on ties), a vector of query positions at a time.
#pragma once

#include <cstdint>
#include <string>

#include "input/alignment_pair.h"

namespace quendril::traceback {

// Operations of the global alignment of the pair's tokens, start to end, and
// its score. Both sides non-empty; the scores fit the pair's lane width.
struct LinearStripedAlignment {
    std::int64_t score = 0;
    std::string operations;
};
LinearStripedAlignment nw_linear_striped_alignment(const AlignmentPair& pair, std::int64_t match,
                                                   std::int64_t mismatch, std::int64_t gap);

}  // namespace quendril::traceback
