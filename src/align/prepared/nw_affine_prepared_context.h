// Global affine pair contexts for prepared objects: the pair context plus the
// cached first-column templates that every global scoring run copies.
#pragma once

#include <cstdint>

#include "align/context/affine_context.h"

namespace quendril {

struct AlignmentPair;

// affine_pair_context, then, when both sides are non-empty, nw_h_boundary and
// nw_e_boundary at segment_count x lanes entries: for query position k below
// query_length H = gap_open + k x gap_extend and E = gap_open + H (lane
// arithmetic); the lane minimum in padding entries. On failure everything
// built is released.
void nw_affine_prepared_context_i8(AffinePairContext<std::int8_t>& context, const AlignmentPair& pair,
                                   std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                   std::int64_t gap_extend);
void nw_affine_prepared_context_i16(AffinePairContext<std::int16_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                    std::int64_t gap_extend);
void nw_affine_prepared_context_i32(AffinePairContext<std::int32_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                    std::int64_t gap_extend);
void nw_affine_prepared_context_i64(AffinePairContext<std::int64_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                    std::int64_t gap_extend);

}  // namespace quendril
