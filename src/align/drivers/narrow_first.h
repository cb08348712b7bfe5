// Local pair scores that start on 8-bit lanes: the lane width that the score
// bound picks is wider, but most local scores of unrelated sequences stay
// far below it. The narrow pass (lanes holding H - 128, scores 0..255) runs
// the columns while the next one cannot pass 255; when it stops, its state
// moves into a context of the wider lanes, which resumes at the next column.
// No column is scored twice, so a pair that leaves 8 bits costs the wide
// pass of the columns left and the narrow pass of those before, which cost
// less than their wide pass. Baseline code: the kernels are the backend's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "align/context/striped_profile.h"
#include "align/kernels/sw_kernels.h"

namespace quendril::narrow_first {

// Whether scores and gaps fit the narrow pass: every substitution score a
// signed byte, and gap scores from -128 to 0, whose steps the lanes floor
// at 0 exactly as local alignment does.
inline bool fits(std::int64_t smallest, std::int64_t largest, std::int64_t gap_open, std::int64_t gap_extend) {
    return smallest >= -128 && largest <= 127 && gap_open >= -128 && gap_open <= 0 && gap_extend >= -128 &&
           gap_extend <= 0;
}

// The narrow pass's stopping point for a largest substitution score
// (see sw_linear_striped_narrow_u8): 127 less its positive part.
inline std::int8_t lane_limit(std::int64_t largest) { return static_cast<std::int8_t>(127 - std::max<std::int64_t>(largest, 0)); }

// Moves the state that a narrow pass left (H and E of one column as
// H - 128, striped over 32 lanes) into `wide`, a context of the same query
// at wider lanes, position by position; padding slots take 0. Both contexts
// have one query and at least one segment.
template <class Narrow, class Wide>
void hand_over(const Narrow& narrow, Wide& wide) {
    using T = std::remove_reference_t<decltype(*wide.h_prev.data())>;
    constexpr std::uint64_t narrow_lanes = kStripedLanes<std::int8_t>;
    constexpr std::uint64_t wide_lanes = kStripedLanes<T>;
    const std::uint64_t n = narrow.query_length;
    const std::uint64_t narrow_segments = narrow.segment_count;
    const std::uint64_t wide_segments = wide.segment_count;
    std::fill(wide.h_prev.begin(), wide.h_prev.end(), T{0});
    std::fill(wide.e.begin(), wide.e.end(), T{0});
    // Position p sits in segment p mod segments, lane p div segments of
    // either layout; both are counted along instead of divided out.
    std::uint64_t from_segment = 0, from_lane = 0, to_segment = 0, to_lane = 0;
    for (std::uint64_t p = 0; p < n; ++p) {
        const std::uint64_t from = from_segment * narrow_lanes + from_lane;
        const std::uint64_t to = to_segment * wide_lanes + to_lane;
        wide.h_prev[to] = static_cast<T>(std::int32_t{narrow.h_prev[from]} + 128);
        wide.e[to] = static_cast<T>(std::int32_t{narrow.e[from]} + 128);
        if (++from_segment == narrow_segments) from_segment = 0, ++from_lane;
        if (++to_segment == wide_segments) to_segment = 0, ++to_lane;
    }
}

}  // namespace quendril::narrow_first
