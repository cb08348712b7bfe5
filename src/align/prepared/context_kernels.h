// The striped score kernels of each lane width as overloads on their
// contexts, for the prepared objects that hold a context of any width.
#pragma once

#include <cstdint>

#include "align/context/affine_context.h"
#include "align/context/linear_context.h"
#include "align/kernels/nw_kernels.h"
#include "align/kernels/sw_kernels.h"

namespace quendril::context_kernels {

// Each overload forwards to the striped local linear kernel whose lane type matches the context.
// Code that holds a context of any width can call this one name, and overload resolution picks the
// i8, i16, i32 or i64 kernel at compile time. The score comes back as int64 whatever the lane
// width.
inline std::int64_t sw_linear_kernel(SwLinearContext<std::int8_t>& c) { return sw_linear_striped_score_i8(c); }
inline std::int64_t sw_linear_kernel(SwLinearContext<std::int16_t>& c) { return sw_linear_striped_score_i16(c); }
inline std::int64_t sw_linear_kernel(SwLinearContext<std::int32_t>& c) { return sw_linear_striped_score_i32(c); }
inline std::int64_t sw_linear_kernel(SwLinearContext<std::int64_t>& c) { return sw_linear_striped_score_i64(c); }

// The local affine overloads pass o and n straight to the kernel of the matching width; this layer
// neither reads nor checks them.
inline std::int64_t sw_affine_kernel(AffinePairContext<std::int8_t>& c, const std::uint64_t* o, std::uint64_t n) {
    return sw_affine_striped_score_i8(c, o, n);
}
inline std::int64_t sw_affine_kernel(AffinePairContext<std::int16_t>& c, const std::uint64_t* o, std::uint64_t n) {
    return sw_affine_striped_score_i16(c, o, n);
}
inline std::int64_t sw_affine_kernel(AffinePairContext<std::int32_t>& c, const std::uint64_t* o, std::uint64_t n) {
    return sw_affine_striped_score_i32(c, o, n);
}
inline std::int64_t sw_affine_kernel(AffinePairContext<std::int64_t>& c, const std::uint64_t* o, std::uint64_t n) {
    return sw_affine_striped_score_i64(c, o, n);
}

// The three global forms of one width, picked as every global caller does.
template <class T>
std::int64_t nw_affine_pick(AffinePairContext<T>& c, std::int64_t (*square)(AffinePairContext<T>&),
                            std::int64_t (*filled)(AffinePairContext<T>&),
                            std::int64_t (*padded)(AffinePairContext<T>&)) {
    // nw_affine_form_for chooses the global kernel form from the two lengths, the segment count
    // and the lane count of T. Code 0 runs the filled-square form and 1 the filled form. Every
    // other value falls to the padded form, so an unexpected code still runs a kernel and the
    // switch always returns.
    switch (nw_affine_form_for(c.query_length, c.target_length, c.segment_count, kStripedLanes<T>)) {
        case 0: return square(c);
        case 1: return filled(c);
        default: return padded(c);
    }
}
// The four global overloads differ only in which width's trio of kernels they hand to
// nw_affine_pick, so every width follows one selection rule.
inline std::int64_t nw_affine_kernel(AffinePairContext<std::int8_t>& c) {
    return nw_affine_pick(c, nw_affine_striped_score_i8_filled_square, nw_affine_striped_score_i8_filled,
                          nw_affine_striped_score_i8_padded);
}
inline std::int64_t nw_affine_kernel(AffinePairContext<std::int16_t>& c) {
    return nw_affine_pick(c, nw_affine_striped_score_i16_filled_square, nw_affine_striped_score_i16_filled,
                          nw_affine_striped_score_i16_padded);
}
inline std::int64_t nw_affine_kernel(AffinePairContext<std::int32_t>& c) {
    return nw_affine_pick(c, nw_affine_striped_score_i32_filled_square, nw_affine_striped_score_i32_filled,
                          nw_affine_striped_score_i32_padded);
}
inline std::int64_t nw_affine_kernel(AffinePairContext<std::int64_t>& c) {
    return nw_affine_pick(c, nw_affine_striped_score_i64_filled_square, nw_affine_striped_score_i64_filled,
                          nw_affine_striped_score_i64_padded);
}

}  // namespace quendril::context_kernels
