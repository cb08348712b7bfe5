// Portable SWAR instances of the Smith-Waterman kernels on saturating 8-bit
// lanes, the first, narrow pass of the local batch roads.
#include "backend_swar/swar_ops.h"
#include "align/kernels/batch_scores.h"
#include "align/kernels/sw_affine_striped.h"
#include "align/kernels/sw_interleaved.h"
#include "align/kernels/sw_linear_striped.h"

namespace quendril {

namespace {

using SatOps8 = backend_swar::SwarSaturatingOps8;

std::int64_t sw_linear_fixed_score_i8_saturated(SwLinearContext<std::int8_t>& context) {
    return striped::sw_linear_fixed_score<SatOps8, 32>(context);
}

}  // namespace

std::int64_t sw_linear_striped_score_i8_saturated(SwLinearContext<std::int8_t>& context) {
    return striped::sw_linear_striped_score<SatOps8, 32, sw_linear_fixed_score_i8_saturated>(context);
}

std::int64_t sw_affine_striped_score_i8_saturated(AffinePairContext<std::int8_t>& context,
                                                  const std::uint64_t* offsets, std::uint64_t count) {
    return striped::sw_affine_striped_score<SatOps8>(context, offsets, count);
}

void sw_interleaved_scores_i8_saturated(const std::int8_t* query, std::uint64_t query_length,
                                        const std::int8_t* targets, const std::uint64_t* lengths, std::uint64_t count,
                                        std::int8_t match, std::int8_t mismatch, std::int8_t gap_open,
                                        std::int8_t gap_extend, std::int8_t* h, std::int8_t* e, std::int64_t* scores) {
    interleaved::sw_interleaved_scores<SatOps8>(query, query_length, targets, lengths, count, match, mismatch, gap_open,
                                                gap_extend, h, e, scores);
}

}  // namespace quendril
