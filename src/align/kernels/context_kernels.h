// The striped score kernels of every lane width as overloads on their
// contexts: `sw_striped_score` and `nw_striped_score` take a linear or an
// affine context of any width, with its whole column offsets, and the global
// affine one picks its form from the query layout.
#pragma once

#include <cstdint>

#include "align/context/affine_context.h"
#include "align/context/linear_context.h"
#include "align/context/striped_profile.h"
#include "align/kernels/nw_kernels.h"
#include "align/kernels/sw_kernels.h"

namespace quendril {

// Linear local overloads hand the kernel the context alone. The affine overloads further down also
// pass the context's column offsets and their count.
inline std::int64_t sw_striped_score(SwLinearContext<std::int8_t>& c) { return sw_linear_striped_score_i8(c); }
inline std::int64_t sw_striped_score(SwLinearContext<std::int16_t>& c) { return sw_linear_striped_score_i16(c); }
inline std::int64_t sw_striped_score(SwLinearContext<std::int32_t>& c) { return sw_linear_striped_score_i32(c); }
inline std::int64_t sw_striped_score(SwLinearContext<std::int64_t>& c) { return sw_linear_striped_score_i64(c); }

// The global linear kernels take the same SwLinearContext type as the local ones. Only the
// overload name, sw_ or nw_, decides which recurrence runs on it.
inline std::int64_t nw_striped_score(SwLinearContext<std::int8_t>& c) { return nw_linear_striped_score_i8(c); }
inline std::int64_t nw_striped_score(SwLinearContext<std::int16_t>& c) { return nw_linear_striped_score_i16(c); }
inline std::int64_t nw_striped_score(SwLinearContext<std::int32_t>& c) { return nw_linear_striped_score_i32(c); }
inline std::int64_t nw_striped_score(SwLinearContext<std::int64_t>& c) { return nw_linear_striped_score_i64(c); }

// The kernel receives the full column_offsets array and its size. Every column the context lists
// is therefore scored, in order from the first entry.
inline std::int64_t sw_striped_score(AffinePairContext<std::int8_t>& c) {
    return sw_affine_striped_score_i8(c, c.column_offsets.data(), c.column_offsets.size());
}
inline std::int64_t sw_striped_score(AffinePairContext<std::int16_t>& c) {
    return sw_affine_striped_score_i16(c, c.column_offsets.data(), c.column_offsets.size());
}
inline std::int64_t sw_striped_score(AffinePairContext<std::int32_t>& c) {
    return sw_affine_striped_score_i32(c, c.column_offsets.data(), c.column_offsets.size());
}
inline std::int64_t sw_striped_score(AffinePairContext<std::int64_t>& c) {
    return sw_affine_striped_score_i64(c, c.column_offsets.data(), c.column_offsets.size());
}

// The narrow pass and the resume of a local score (sw_kernels.h) on a
// context's whole column offsets.
inline NarrowRun sw_striped_narrow(SwLinearContext<std::int8_t>& c, std::int8_t limit) {
    // A narrow pass exists only for 8-bit contexts, and `limit` is handed on unchanged. Linear
    // contexts pass no offsets, while the affine overload below passes the context's whole
    // offsets.
    return sw_linear_striped_narrow_u8(c, limit);
}
inline NarrowRun sw_striped_narrow(AffinePairContext<std::int8_t>& c, std::int8_t limit) {
    return sw_affine_striped_narrow_u8(c, c.column_offsets.data(), c.column_offsets.size(), limit);
}
// Resume overloads exist only for 16-, 32- and 64-bit contexts, so there is no 8-bit resume.
// `first` is passed through untouched; its meaning is set by the resume kernels.
inline std::int64_t sw_striped_resume(SwLinearContext<std::int16_t>& c, std::uint64_t first) {
    return sw_linear_striped_resume_i16(c, first);
}
inline std::int64_t sw_striped_resume(SwLinearContext<std::int32_t>& c, std::uint64_t first) {
    return sw_linear_striped_resume_i32(c, first);
}
inline std::int64_t sw_striped_resume(SwLinearContext<std::int64_t>& c, std::uint64_t first) {
    return sw_linear_striped_resume_i64(c, first);
}
// As with the affine score, the affine resume walks the context's whole column offsets.
inline std::int64_t sw_striped_resume(AffinePairContext<std::int16_t>& c, std::uint64_t first) {
    return sw_affine_striped_resume_i16(c, c.column_offsets.data(), c.column_offsets.size(), first);
}
inline std::int64_t sw_striped_resume(AffinePairContext<std::int32_t>& c, std::uint64_t first) {
    return sw_affine_striped_resume_i32(c, c.column_offsets.data(), c.column_offsets.size(), first);
}
inline std::int64_t sw_striped_resume(AffinePairContext<std::int64_t>& c, std::uint64_t first) {
    return sw_affine_striped_resume_i64(c, c.column_offsets.data(), c.column_offsets.size(), first);
}

// The three global forms of one width give one score; the form follows the
// query layout.
template <class T>
std::int64_t nw_affine_pick(AffinePairContext<T>& c, std::int64_t (*square)(AffinePairContext<T>&),
                            std::int64_t (*filled)(AffinePairContext<T>&),
                            std::int64_t (*padded)(AffinePairContext<T>&)) {
    // The form depends on the lengths, the segment count and the lane count of this width. A
    // result of 0 selects the square form and 1 the filled form. Any other value falls to the
    // padded form, the only one that accepts padding slots and empty sides.
    switch (nw_affine_form_for(c.query_length, c.target_length, c.segment_count, kStripedLanes<T>)) {
        case 0: return square(c);
        case 1: return filled(c);
        default: return padded(c);
    }
}
// The three function arguments must stay in the order square, filled, padded to line up with cases
// 0, 1 and default. Swapping them could run the square form on unequal lengths, or a filled form
// on a layout with padding slots.
inline std::int64_t nw_striped_score(AffinePairContext<std::int8_t>& c) {
    return nw_affine_pick(c, nw_affine_striped_score_i8_filled_square, nw_affine_striped_score_i8_filled,
                          nw_affine_striped_score_i8_padded);
}
inline std::int64_t nw_striped_score(AffinePairContext<std::int16_t>& c) {
    return nw_affine_pick(c, nw_affine_striped_score_i16_filled_square, nw_affine_striped_score_i16_filled,
                          nw_affine_striped_score_i16_padded);
}
inline std::int64_t nw_striped_score(AffinePairContext<std::int32_t>& c) {
    return nw_affine_pick(c, nw_affine_striped_score_i32_filled_square, nw_affine_striped_score_i32_filled,
                          nw_affine_striped_score_i32_padded);
}
// The 64-bit width follows the same pattern as the narrower ones. Its three instances differ only
// in lane type and in the form each implements.
inline std::int64_t nw_striped_score(AffinePairContext<std::int64_t>& c) {
    return nw_affine_pick(c, nw_affine_striped_score_i64_filled_square, nw_affine_striped_score_i64_filled,
                          nw_affine_striped_score_i64_padded);
}

}  // namespace quendril
