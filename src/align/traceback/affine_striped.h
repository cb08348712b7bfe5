// Striped affine traceback: a Farrar affine kernel that also stores one
// AffineTraceByte per cell, and the walk of that byte matrix. Serves the
// affine smith_waterman_path and needleman_wunsch_path.
#pragma once

#include <cstdint>

#include "align/context/affine_context.h"
#include "align/traceback/affine_striped_buffers.h"
#include "bindings/result_classes.h"

namespace quendril::traceback {

// Kernels: the alignment of the context's pair (built from the same tokens).
AlignmentPath sw_affine_striped_trace_i8(AffinePairContext<std::int8_t>& context, const std::uint8_t* query,
                                         std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t);
AlignmentPath sw_affine_striped_trace_i16(AffinePairContext<std::int16_t>& context, const std::uint8_t* query,
                                          std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t);
AlignmentPath sw_affine_striped_trace_i32(AffinePairContext<std::int32_t>& context, const std::uint8_t* query,
                                          std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t);
AlignmentPath sw_affine_striped_trace_i64(AffinePairContext<std::int64_t>& context, const std::uint8_t* query,
                                          std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t);
AlignmentPath nw_affine_striped_trace_i8(AffinePairContext<std::int8_t>& context, const std::uint8_t* query,
                                         std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t);
AlignmentPath nw_affine_striped_trace_i16(AffinePairContext<std::int16_t>& context, const std::uint8_t* query,
                                          std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t);
AlignmentPath nw_affine_striped_trace_i32(AffinePairContext<std::int32_t>& context, const std::uint8_t* query,
                                          std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t);
AlignmentPath nw_affine_striped_trace_i64(AffinePairContext<std::int64_t>& context, const std::uint8_t* query,
                                          std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t);

// Walk of a striped trace matrix from (query_end, target_end), 1-based.
AlignmentPath affine_striped_trace_walk(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                        std::uint64_t len_t, const std::uint8_t* trace, std::int64_t score,
                                        std::uint64_t query_end, std::uint64_t target_end, bool local,
                                        std::uint64_t segments, std::uint64_t lanes);

}  // namespace quendril::traceback
