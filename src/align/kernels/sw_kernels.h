// Smith-Waterman striped score kernels per lane width: neutral names that every
// backend defines.
#pragma once

#include <cstdint>

#include "align/context/affine_context.h"
#include "align/context/linear_context.h"

namespace quendril {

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

}  // namespace quendril
