// Batch loops of the striped kernels (one query, many targets, one context)
// and their lane-width dispatchers.
#pragma once

#include <cstdint>
#include <vector>

#include "align/context/batch_context.h"

namespace quendril {

struct AlignmentBatch;

// Loops: load each target into the context in turn, run the pair kernel of
// the width and kind, and return one score per target in target order.
std::vector<std::int64_t> sw_linear_batch_scores_i8(SwLinearBatchContext<std::int8_t>& context);
std::vector<std::int64_t> sw_linear_batch_scores_i16(SwLinearBatchContext<std::int16_t>& context);
std::vector<std::int64_t> sw_linear_batch_scores_i32(SwLinearBatchContext<std::int32_t>& context);
std::vector<std::int64_t> sw_linear_batch_scores_i64(SwLinearBatchContext<std::int64_t>& context);
std::vector<std::int64_t> nw_linear_batch_scores_i8(SwLinearBatchContext<std::int8_t>& context);
std::vector<std::int64_t> nw_linear_batch_scores_i16(SwLinearBatchContext<std::int16_t>& context);
std::vector<std::int64_t> nw_linear_batch_scores_i32(SwLinearBatchContext<std::int32_t>& context);
std::vector<std::int64_t> nw_linear_batch_scores_i64(SwLinearBatchContext<std::int64_t>& context);
std::vector<std::int64_t> sw_affine_batch_scores_i8(AffineBatchContext<std::int8_t>& context);
std::vector<std::int64_t> sw_affine_batch_scores_i16(AffineBatchContext<std::int16_t>& context);
std::vector<std::int64_t> sw_affine_batch_scores_i32(AffineBatchContext<std::int32_t>& context);
std::vector<std::int64_t> sw_affine_batch_scores_i64(AffineBatchContext<std::int64_t>& context);
std::vector<std::int64_t> nw_affine_batch_scores_i8(AffineBatchContext<std::int8_t>& context);
std::vector<std::int64_t> nw_affine_batch_scores_i16(AffineBatchContext<std::int16_t>& context);
std::vector<std::int64_t> nw_affine_batch_scores_i32(AffineBatchContext<std::int32_t>& context);
std::vector<std::int64_t> nw_affine_batch_scores_i64(AffineBatchContext<std::int64_t>& context);

// Local kernels on saturating 8-bit lanes (Avx2SaturatingOps8): the exact
// score when it is below 127, else 127.
std::int64_t sw_linear_striped_score_i8_saturated(SwLinearContext<std::int8_t>& context);
std::int64_t sw_affine_striped_score_i8_saturated(AffinePairContext<std::int8_t>& context,
                                                  const std::uint64_t* offsets, std::uint64_t count);

// Dispatchers: build the context of the batch's lane width, run its loop,
// release the context. Any other width raises RuntimeError "unsupported batch
// Farrar score width" (linear) or "unsupported batch affine Farrar score
// width" (affine).
std::vector<std::int64_t> sw_linear_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_score);
std::vector<std::int64_t> nw_linear_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_score);
std::vector<std::int64_t> sw_affine_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_open,
                                                 std::int64_t gap_extend);
std::vector<std::int64_t> nw_affine_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_open,
                                                 std::int64_t gap_extend);

// Local dispatchers that first score every target on saturating 8-bit lanes,
// twice as many per vector, and rescore at the batch's own width only the
// targets that reach 127 there. Batches of 8-bit width, or with a score
// beyond [-127, 127], go straight to the dispatchers above. Same results.
std::vector<std::int64_t> sw_linear_batch_scores_narrow_first(const AlignmentBatch& batch,
                                                              std::int64_t match_score,
                                                              std::int64_t mismatch_score, std::int64_t gap_score);
std::vector<std::int64_t> sw_affine_batch_scores_narrow_first(const AlignmentBatch& batch,
                                                              std::int64_t match_score,
                                                              std::int64_t mismatch_score, std::int64_t gap_open,
                                                              std::int64_t gap_extend);

}  // namespace quendril
