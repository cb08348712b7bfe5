// Needleman-Wunsch striped score kernels per lane width: neutral names that every
// backend defines.
#pragma once

#include <cstdint>

#include "align/context/affine_context.h"
#include "align/context/linear_context.h"

namespace quendril {

// Linear-gap kernel: the known score when solved; gap x (len_q + len_t) when a
// side is empty; else the global score of the query against the target
// positions of column_offsets. Writes only h_prev and h_cur.
std::int64_t nw_linear_striped_score_i8(SwLinearContext<std::int8_t>& context);
std::int64_t nw_linear_striped_score_i16(SwLinearContext<std::int16_t>& context);
std::int64_t nw_linear_striped_score_i32(SwLinearContext<std::int32_t>& context);
std::int64_t nw_linear_striped_score_i64(SwLinearContext<std::int64_t>& context);

// Affine-gap kernel in three forms that return the same score; pick one with
// nw_affine_form_for. filled_square needs len_q == len_t and no padding slots,
// filled no padding slots; padded takes any context, empty sides included.
// Overwrites h_prev, h_cur and e (resizing h_prev and e to the striped size).
std::int64_t nw_affine_striped_score_i8_filled_square(AffinePairContext<std::int8_t>& context);
std::int64_t nw_affine_striped_score_i8_filled(AffinePairContext<std::int8_t>& context);
std::int64_t nw_affine_striped_score_i8_padded(AffinePairContext<std::int8_t>& context);
std::int64_t nw_affine_striped_score_i16_filled_square(AffinePairContext<std::int16_t>& context);
std::int64_t nw_affine_striped_score_i16_filled(AffinePairContext<std::int16_t>& context);
std::int64_t nw_affine_striped_score_i16_padded(AffinePairContext<std::int16_t>& context);
std::int64_t nw_affine_striped_score_i32_filled_square(AffinePairContext<std::int32_t>& context);
std::int64_t nw_affine_striped_score_i32_filled(AffinePairContext<std::int32_t>& context);
std::int64_t nw_affine_striped_score_i32_padded(AffinePairContext<std::int32_t>& context);
std::int64_t nw_affine_striped_score_i64_filled_square(AffinePairContext<std::int64_t>& context);
std::int64_t nw_affine_striped_score_i64_filled(AffinePairContext<std::int64_t>& context);
std::int64_t nw_affine_striped_score_i64_padded(AffinePairContext<std::int64_t>& context);

// The form every caller runs on a context with `lanes` lanes: padded when
// len_q is 0 or not a multiple of the lanes, else filled_square when
// len_q == len_t, else filled. 0, 1, 2 stand for filled_square, filled, padded.
int nw_affine_form_for(std::uint64_t query_length, std::uint64_t target_length, std::uint64_t segment_count,
                       std::uint64_t lanes);

}  // namespace quendril
