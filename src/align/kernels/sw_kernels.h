// Smith-Waterman striped score kernels per lane width, their one-shot pair
// scores and the pair dispatchers.
#pragma once

#include <cstdint>

#include "align/context/affine_context.h"
#include "align/context/linear_context.h"

namespace quendril {

struct AlignmentPair;

// Linear-gap kernel: the context's known score when solved, 0 without query
// or target positions, else the best local score (never negative). Rewrites
// only h_prev, h_cur and e. A 1024-symbol query with a non-positive gap is
// handed to the fixed-length kernel of the width (8, 16, 32 bits).
std::int64_t sw_linear_striped_score_i8(SwLinearContext<std::int8_t>& context);
std::int64_t sw_linear_striped_score_i16(SwLinearContext<std::int16_t>& context);
std::int64_t sw_linear_striped_score_i32(SwLinearContext<std::int32_t>& context);
std::int64_t sw_linear_striped_score_i64(SwLinearContext<std::int64_t>& context);

// Fixed-length kernels: 32, 64 or 128 segments (1024 symbols), gap <= 0.
std::int64_t sw_linear_striped_score_i8_seg32(SwLinearContext<std::int8_t>& context);
std::int64_t sw_linear_striped_score_i16_seg64(SwLinearContext<std::int16_t>& context);
std::int64_t sw_linear_striped_score_i32_seg128(SwLinearContext<std::int32_t>& context);

// Affine-gap kernel over the target positions of `offsets` (profile row
// starts, `count` of them): the best local score, 0 without positions.
std::int64_t sw_affine_striped_score_i8(AffinePairContext<std::int8_t>& context, const std::uint64_t* offsets,
                                        std::uint64_t count);
std::int64_t sw_affine_striped_score_i16(AffinePairContext<std::int16_t>& context, const std::uint64_t* offsets,
                                         std::uint64_t count);
std::int64_t sw_affine_striped_score_i32(AffinePairContext<std::int32_t>& context, const std::uint64_t* offsets,
                                         std::uint64_t count);
std::int64_t sw_affine_striped_score_i64(AffinePairContext<std::int64_t>& context, const std::uint64_t* offsets,
                                         std::uint64_t count);

// One-shot pair scores: build the context of the width, score it, release it.
std::int64_t sw_linear_pair_score_i8(const AlignmentPair& pair, std::int64_t match_score,
                                     std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t sw_linear_pair_score_i16(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t sw_linear_pair_score_i32(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t sw_linear_pair_score_i64(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t sw_affine_pair_score_i8(const AlignmentPair& pair, std::int64_t match_score,
                                     std::int64_t mismatch_score, std::int32_t gap_open, std::int32_t gap_extend);
std::int64_t sw_affine_pair_score_i16(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int32_t gap_open, std::int32_t gap_extend);
std::int64_t sw_affine_pair_score_i32(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int32_t gap_open, std::int32_t gap_extend);
std::int64_t sw_affine_pair_score_i64(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend);

// Dispatch on the pair's lane width; any other width raises RuntimeError
// "unsupported Farrar score width" / "unsupported affine Farrar score width".
std::int64_t sw_linear_pair_score(const AlignmentPair& pair, std::int64_t match_score, std::int64_t mismatch_score,
                                  std::int64_t gap_score);
std::int64_t sw_affine_pair_score(const AlignmentPair& pair, std::int64_t match_score, std::int64_t mismatch_score,
                                  std::int64_t gap_open, std::int64_t gap_extend);

}  // namespace quendril
