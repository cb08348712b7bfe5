// First column of global affine scoring: the H column before target position
// 0 and the E values entering it, in the striped layout.
#pragma once

#include <cstdint>

#include "align/context/affine_context.h"

namespace quendril {

// Brings h_prev and e to segment_count x lanes entries and writes the first
// column: for query position p below query_length, H = gap_open + p x
// gap_extend and E = H + gap_open (wrap-around in the lane type); the lane
// minimum in padding slots. Copies nw_h_boundary / nw_e_boundary instead when
// both hold exactly that many entries. Leaves h_cur and the templates alone.
void nw_affine_boundary_init_i8(AffinePairContext<std::int8_t>& context);
void nw_affine_boundary_init_i16(AffinePairContext<std::int16_t>& context);
void nw_affine_boundary_init_i32(AffinePairContext<std::int32_t>& context);
void nw_affine_boundary_init_i64(AffinePairContext<std::int64_t>& context);

}  // namespace quendril
