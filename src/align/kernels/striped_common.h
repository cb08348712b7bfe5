// Pieces shared by the striped Smith-Waterman kernels, written over an
// operations policy. Include only from kernel translation units of one
// instruction set (the templates are instantiated per policy).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace quendril::striped {

// Which lanes of a segment hold a query position. Padding positions are the
// highest ones, so segments 0 .. split - 1 have `head` real lanes and the
// others one lane fewer (`tail`).
template <class Ops>
struct RealLaneMasks {
    typename Ops::Vec head;
    typename Ops::Vec tail;
    std::uint64_t split;
};

template <class Ops>
RealLaneMasks<Ops> real_lane_masks(std::uint64_t query_length, std::uint64_t segment_count) {
    using Lane = typename Ops::Lane;
    constexpr std::size_t lanes = Ops::lanes;
    // Lane l of segment 0 holds position l x segment_count.
    const std::uint64_t head_lanes = (query_length + segment_count - 1) / segment_count;
    alignas(32) Lane head[lanes];
    alignas(32) Lane tail[lanes];
    for (std::size_t l = 0; l < lanes; ++l) {
        head[l] = l < head_lanes ? Lane(-1) : Lane(0);
        tail[l] = l + 1 < head_lanes ? Lane(-1) : Lane(0);
    }
    return {Ops::load(head), Ops::load(tail), query_length - (head_lanes - 1) * segment_count};
}

// Running maxima of H, one for the segments below the split and one for the
// others, taken over every lane. Padding lanes are masked out once, when the
// maxima are reduced, instead of in every segment: a maximum of masked
// values is the masked maximum.
template <class Ops>
struct SegmentMaxima {
    typename Ops::Vec head = Ops::zero();
    typename Ops::Vec tail = Ops::zero();

    // Largest H of a real lane, or 0.
    typename Ops::Lane reduce(const RealLaneMasks<Ops>& real) const {
        return Ops::hmax(Ops::max(Ops::bit_and(head, real.head), Ops::bit_and(tail, real.tail)));
    }
};

// max(diagonal + profile, e, 0): the part of a local cell that does not wait
// for the vertical gap F of the segment before.
template <class Ops>
inline __attribute__((always_inline)) typename Ops::Vec cell_floor(typename Ops::Vec diagonal,
                                                                   typename Ops::Vec profile, typename Ops::Vec e) {
    return Ops::max(Ops::max(Ops::add(diagonal, profile), e), Ops::zero());
}

// Sets `count` entries of a work vector to 0. Every helper here is a
// template over the policy, so no instance is shared between instruction sets.
template <class Ops>
void zero_entries(typename Ops::Lane* data, std::size_t count) {
    if (count != 0) std::memset(data, 0, count * sizeof(typename Ops::Lane));
}

// Sets `count` entries of a work vector to `value`.
template <class Ops>
void fill_entries(typename Ops::Lane* data, std::size_t count, typename Ops::Lane value) {
    for (std::size_t i = 0; i < count; ++i) data[i] = value;
}

// Borders of a local alignment with positive gap scores. H is 0 before the
// first query and target positions, so a gap that starts there pays
// gap_open like any other: E and F enter at gap_open (0 + gap_open), not at
// 0, which would count the gap as already open. Since H is never negative,
// gap_open is also a lower bound of every E and F, so it may seed all lanes.
// With gap scores of 0 or less the borders make no difference (H is floored
// at 0), and the kernels keep their zero start there.
template <class Ops>
struct PositiveGapBorder {
    typename Ops::Vec open;        // gap_open in every lane
    typename Ops::Vec lane0_fill;  // what a lane shift feeds lane 0 of segment 0

    explicit PositiveGapBorder(typename Ops::Lane gap_open) : open(Ops::splat(gap_open)) {
        // The shift feeds lane 0 a 0; below a negative gap_open that would be
        // a gap from the border at no opening cost, so lane 0 gets gap_open.
        alignas(64) typename Ops::Lane first[Ops::lanes] = {};
        first[0] = gap_open < 0 ? gap_open : 0;
        lane0_fill = Ops::load(first);
    }

    // F carried up by one lane, lane 0 taking the border's value.
    typename Ops::Vec shift(typename Ops::Vec f) const { return Ops::bit_or(Ops::shift_up_1(f), lane0_fill); }
};

// Value of a prefix-scan step, d whole lanes of `segment_count` positions at
// `gap_extend` each, clamped at the lane minimum instead of wrapping: the
// scanned values are never negative, so adding the step stays in range.
template <class Ops, class Lane = typename Ops::Lane>
Lane scan_step_value(std::uint64_t lanes_crossed, std::uint64_t segment_count, Lane gap_extend) {
    if (gap_extend >= 0) return 0;  // only non-positive gaps are scanned
    const Lane lane_min = std::numeric_limits<Lane>::min();
    const std::uint64_t min_magnitude = std::uint64_t(1) << (sizeof(Lane) * 8 - 1);
    const std::uint64_t gap_magnitude = std::uint64_t(0) - std::uint64_t(std::int64_t(gap_extend));
    const std::uint64_t limit = min_magnitude / gap_magnitude;  // most positions whose cost fits
    if (lanes_crossed > limit || segment_count > limit / lanes_crossed) return lane_min;
    return Lane(std::int64_t(lanes_crossed * segment_count) * std::int64_t(gap_extend));
}

}  // namespace quendril::striped
