// First-column set-up of the global affine striped kernels.
#include "align/context/nw_affine_boundary.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "align/context/striped_profile.h"

namespace quendril {

namespace {

// Sizes both columns to segment_count × lanes entries before anything else, so the kernels can
// read a full striped column even on the copy path; the stored boundary vectors are only read,
// never modified.
template <class T>
void nw_affine_boundary_init(AffinePairContext<T>& context) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    const std::uint64_t segments = context.segment_count;
    const std::size_t n = static_cast<std::size_t>(segments * lanes);
    if (context.h_prev.size() != n) context.h_prev.resize(n);
    if (context.e.size() != n) context.e.resize(n);
    // Both stored boundaries must have exactly n entries; if either has another length, for
    // example one built for a different segment count, both columns are recomputed from the gap
    // scores.
    if (context.nw_h_boundary.size() == n && context.nw_e_boundary.size() == n) {
        std::copy(context.nw_h_boundary.begin(), context.nw_h_boundary.end(), context.h_prev.begin());
        std::copy(context.nw_e_boundary.begin(), context.nw_e_boundary.end(), context.e.begin());
        return;
    }
    // Two's-complement arithmetic in an unsigned type, truncated to the lane:
    // signed overflow would be undefined, and the width choice keeps real
    // values from wrapping anyway.
    using U = std::uint64_t;
    const U open = static_cast<U>(static_cast<std::int64_t>(context.gap_open));
    const U extend = static_cast<U>(static_cast<std::int64_t>(context.gap_extend));
    // Setting only the sign bit of the unsigned lane type gives the most negative lane value: for
    // int8_t that is 0x80, which is -128.
    const T lane_min = static_cast<T>(std::make_unsigned_t<T>(1) << (sizeof(T) * 8 - 1));
    T* h = context.h_prev.data();
    T* e = context.e.data();
    for (std::uint64_t s = 0; s < segments; ++s) {
        for (std::uint64_t l = 0; l < lanes; ++l) {
            // Striped order: with 3 segments, the entry at s = 1, l = 2 is query position 1 + 2 ×
            // 3 = 7, stored at index 1 × lanes + 2.
            const std::uint64_t p = s + l * segments;
            const std::size_t at = static_cast<std::size_t>(s * lanes + l);
            if (p < context.query_length) {
                // With gap_open -10 and gap_extend -1, position 2 gets H = -12 and E = -22.
                const U gap_of_p = open + p * extend;  // a gap of p + 1 query symbols
                h[at] = static_cast<T>(gap_of_p);
                e[at] = static_cast<T>(gap_of_p + open);
            } else {
                h[at] = lane_min;
                e[at] = lane_min;
            }
        }
    }
}

}  // namespace

void nw_affine_boundary_init_i8(AffinePairContext<std::int8_t>& context) { nw_affine_boundary_init(context); }
void nw_affine_boundary_init_i16(AffinePairContext<std::int16_t>& context) { nw_affine_boundary_init(context); }
void nw_affine_boundary_init_i32(AffinePairContext<std::int32_t>& context) { nw_affine_boundary_init(context); }
void nw_affine_boundary_init_i64(AffinePairContext<std::int64_t>& context) { nw_affine_boundary_init(context); }

}  // namespace quendril
