// Smith-Waterman striped score kernels per lane width: neutral names that every
// backend defines.
#pragma once

#include <cstdint>

#include "align/context/affine_context.h"
#include "align/context/linear_context.h"

namespace quendril {

// How far a narrow pass of a local score got: the best H of the columns it
// ran (exact) and their count; when that is every column, `best` is the score.
struct NarrowRun {
    std::int64_t best = 0;
    std::uint64_t columns = 0;
};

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

// Narrow passes on 8-bit lanes that hold H - 128 (scores 0..255; the affine
// one holds H - 128 + a small room while it runs, scores 0..255 - room, see
// striped::HeadroomOps): the columns run while the best H so far, as the
// lanes hold it, is at most `limit` (127 less the largest profile entry, so
// that no sum of the next column passes the top of the lanes). They take
// contexts of 8-bit lanes whose scores are the exact ones and whose gap
// scores are 0 or less; on return h_prev and e hold the state after the last
// column run, as H - 128, for a resume at wider lanes. The linear one
// answers a solved context with its known score.
NarrowRun sw_linear_striped_narrow_u8(SwLinearContext<std::int8_t>& context, std::int8_t limit);
NarrowRun sw_affine_striped_narrow_u8(AffinePairContext<std::int8_t>& context, const std::uint64_t* offsets,
                                      std::uint64_t count, std::int8_t limit);

// Widens `columns` striped columns of 8-bit lanes (`segments` vectors each,
// 64-byte aligned) into 16-bit lanes with twice the segments, each value
// plus `offset`: narrow vector s, lane l becomes wide vector
// s + (l mod 2) x segments, lane l div 2, the same query position.
void sw_narrow_widen_i16(const std::int8_t* narrow, std::uint64_t segments, std::uint64_t columns, std::int16_t offset,
                         std::int16_t* wide);

// Resumes a local score at column `first` from the state in h_prev and e
// (the columns before it done elsewhere): the best H of the columns from
// `first` on, 0 when none is left. Gap scores of 0 or less.
std::int64_t sw_linear_striped_resume_i16(SwLinearContext<std::int16_t>& context, std::uint64_t first);
std::int64_t sw_linear_striped_resume_i32(SwLinearContext<std::int32_t>& context, std::uint64_t first);
std::int64_t sw_linear_striped_resume_i64(SwLinearContext<std::int64_t>& context, std::uint64_t first);
std::int64_t sw_affine_striped_resume_i16(AffinePairContext<std::int16_t>& context, const std::uint64_t* offsets,
                                          std::uint64_t count, std::uint64_t first);
std::int64_t sw_affine_striped_resume_i32(AffinePairContext<std::int32_t>& context, const std::uint64_t* offsets,
                                          std::uint64_t count, std::uint64_t first);
std::int64_t sw_affine_striped_resume_i64(AffinePairContext<std::int64_t>& context, const std::uint64_t* offsets,
                                          std::uint64_t count, std::uint64_t first);

}  // namespace quendril
