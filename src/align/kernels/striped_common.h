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

// Lane policies whose saturating signed 8-bit lanes hold H - 128 (`offset`):
// the unsigned range 0..255 on one byte, twice that of plain signed lanes.
// A saturating addition of a signed score to H - 128 is max(H + score, 0) -
// 128 while H + score stays at most 255, so the lanes floor every step at
// local alignment's own floor, 0, without a maximum, and a value that clamps
// at the top shows as 255. Every value of the kernels is a lower bound of
// the exact one and is exact while no sum has passed 255.
template <class Ops>
concept OffsetOps = requires { requires Ops::offset; };

// Lane policies whose signed 8-bit lanes hold H - 128 + room (`headroom`)
// and add with wrap-around: H = 0 sits `room` above the lane minimum, so a
// step that goes at most `room` below it cannot wrap, and the kernels floor
// H with a maximum, as on plain lanes. Wrapping additions and logic issue on
// more vector ports than saturating ones on many cores, and the maximum that
// floors H is one operation where saturating lanes need none: fewer of the
// operations that contend for the narrower set of ports. The room must hold
// the most negative profile entry and a gap opened below H = 0 and extended
// once; `adds` is the saturating addition for steps of any length (the
// prefix scan's). The range of H shrinks to 0..255 - room.
template <class Ops>
concept HeadroomOps = requires { requires Ops::headroom; };

// Either form of 8-bit lanes whose floor is not 0.
template <class Ops>
concept NarrowOps = OffsetOps<Ops> || HeadroomOps<Ops>;

// Local alignment's floor, 0, as the lanes of a policy hold it, with the
// operations that must know it: on narrow lanes it is the lane minimum plus
// the room (none on offset lanes), and lane shifts and padding masks, which
// bring in zero bits, must bring in the floor instead. On every other policy
// these are the plain operations.
template <class Ops>
struct LocalFloor {
    using Vec = typename Ops::Vec;
    using Lane = typename Ops::Lane;
    static constexpr bool offset = OffsetOps<Ops>;
    static constexpr bool narrow = NarrowOps<Ops>;
    Lane lane;  // the floor in one lane
    Vec value;
    // fill[k]: the floor in lanes 0 .. 2^k - 1, zero bits above (narrow only).
    Vec fill[6];

    // `room`: the headroom of HeadroomOps lanes; 0 on every other policy.
    explicit LocalFloor(Lane room = 0)
        : lane(narrow ? Lane(std::numeric_limits<Lane>::min() + room) : Lane(0)), value(Ops::splat(lane)) {
        if constexpr (narrow) {
            // Read at lanes - n: n lanes of ones, then zeros.
            alignas(64) static constexpr Lane low_ones[2 * Ops::lanes] = {
                Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1),
                Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1),
                Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1),
                Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1), Lane(-1)};
            static_assert(Ops::lanes == 32, "narrow lanes are bytes of 256 bits");
            for (std::size_t k = 0, n = 1; n <= Ops::lanes && k < 6; ++k, n *= 2) {
                fill[k] = Ops::bit_and(value, Ops::loadu(low_ones + Ops::lanes - n));
            }
        }
    }

    // max(v, 0); offset lanes never hold less.
    Vec clamp(Vec v) const {
        if constexpr (offset) {
            return v;
        } else {
            return Ops::max(v, value);
        }
    }
    // v moved up 2^K lanes, the lowest lanes taking the floor.
    template <int K>
    Vec shift(Vec v) const {
        if constexpr (narrow) {
            return Ops::bit_or(Ops::template shift_up<(1 << K)>(v), fill[K]);
        } else {
            return Ops::template shift_up<(1 << K)>(v);
        }
    }
    Vec shift_1(Vec v) const {
        if constexpr (narrow) {
            return Ops::bit_or(Ops::shift_up_1(v), fill[0]);
        } else {
            return Ops::shift_up_1(v);
        }
    }
    // v in the lanes set in `mask`, at most the floor elsewhere (narrow
    // lanes: no value there is below it but F, which stays in range). One
    // minimum with the lane maximum where the mask is set and the floor where
    // it is clear, a bound that loops hoist; on offset lanes it is mask ^
    // floor.
    Vec keep(Vec v, Vec mask) const {
        if constexpr (offset) {
            return Ops::min(v, Ops::bit_xor(mask, value));
        } else if constexpr (narrow) {
            return Ops::min(v, Ops::select(mask, Ops::splat(std::numeric_limits<Lane>::max()), value));
        } else {
            return Ops::bit_and(v, mask);
        }
    }
    // v + step for a step of 0 or less that may go any distance below the
    // floor: headroom lanes saturate at the lane minimum instead of wrapping.
    static Vec descend(Vec v, Vec step) {
        if constexpr (HeadroomOps<Ops>) {
            return Ops::adds(v, step);
        } else {
            return Ops::add(v, step);
        }
    }
    // The score of a lane value (never negative).
    std::int64_t score(Lane v) const {
        if constexpr (narrow) {
            return std::int64_t(v) - std::int64_t(lane);
        } else {
            return v < 0 ? 0 : std::int64_t(v);
        }
    }
};

// Running maxima of H, one for the segments below the split and one for the
// others, taken over every lane. Padding lanes are masked out once, when the
// maxima are reduced, instead of in every segment: a maximum of masked
// values is the masked maximum.
template <class Ops>
struct SegmentMaxima {
    typename Ops::Vec head;
    typename Ops::Vec tail;

    explicit SegmentMaxima(const LocalFloor<Ops>& floor) : head(floor.value), tail(floor.value) {}

    // Largest H of a real lane, as a score.
    std::int64_t reduce(const RealLaneMasks<Ops>& real, const LocalFloor<Ops>& floor) const {
        return floor.score(Ops::hmax(Ops::max(floor.keep(head, real.head), floor.keep(tail, real.tail))));
    }
};

// Where a run of columns stops early: never, or (`NarrowStop`) after the
// first column whose running maximum may let the next column pass the top
// of the lanes.
struct NoStop {
    template <class Ops>
    bool reached(const SegmentMaxima<Ops>&) const {
        return false;
    }
};

// No H of a column exceeds the largest H of the columns before it plus the
// largest substitution score: E comes from an earlier column and F from a
// cell above in this one, each at least one gap step of 0 or less below it.
// So while the running maximum of the real lanes stays at most `limit` =
// top - that score, the next column sums nothing past the top. Padding
// lanes may clamp; they feed only padding lanes, and their limit is the top
// itself.
template <class Ops>
struct NarrowStop {
    typename Ops::Vec head;
    typename Ops::Vec tail;

    NarrowStop(const RealLaneMasks<Ops>& real, typename Ops::Lane limit) {
        const auto top = Ops::splat(std::numeric_limits<typename Ops::Lane>::max());
        const auto at = Ops::splat(limit);
        head = Ops::select(real.head, at, top);
        tail = Ops::select(real.tail, at, top);
    }
    bool reached(const SegmentMaxima<Ops>& best) const {
        return Ops::any(Ops::bit_or(Ops::cmpgt(best.head, head), Ops::cmpgt(best.tail, tail)));
    }
};

// max(diagonal + profile, e, 0): the part of a local cell that does not wait
// for the vertical gap F of the segment before. On headroom lanes the floor
// goes on e, which comes from memory early, so that it stays off the chain
// from the diagonal (the H that the column before stored last) to F; the
// wide lanes keep the floor last (measured: moving it made their resume
// after a narrow pass slower).
template <class Ops>
inline __attribute__((always_inline)) typename Ops::Vec cell_floor(typename Ops::Vec diagonal,
                                                                   typename Ops::Vec profile, typename Ops::Vec e,
                                                                   const LocalFloor<Ops>& floor) {
    if constexpr (HeadroomOps<Ops>) {
        return Ops::max(Ops::add(diagonal, profile), floor.clamp(e));
    } else {
        return floor.clamp(Ops::max(Ops::add(diagonal, profile), e));
    }
}

// Sets `count` entries of a work vector to 0. Every helper here is a
// template over the policy, so no instance is shared between instruction sets.
template <class Ops>
void zero_entries(typename Ops::Lane* data, std::size_t count) {
    if (count != 0) std::memset(data, 0, count * sizeof(typename Ops::Lane));
}

// Sets `count` entries of a work vector to the floor of local scores.
template <class Ops>
void floor_entries(typename Ops::Lane* data, std::size_t count) {
    if constexpr (OffsetOps<Ops>) {
        if (count != 0) std::memset(data, 0x80, count * sizeof(typename Ops::Lane));
    } else {
        zero_entries<Ops>(data, count);
    }
}

// Sets `count` entries of a work vector to the floor that `floor` holds.
template <class Ops>
void floor_entries(typename Ops::Lane* data, std::size_t count, const LocalFloor<Ops>& floor) {
    if constexpr (sizeof(typename Ops::Lane) == 1) {
        if (count != 0) std::memset(data, static_cast<unsigned char>(floor.lane), count);
    } else {
        for (std::size_t i = 0; i < count; ++i) data[i] = floor.lane;
    }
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

// One prefix-scan step, `lanes_crossed` whole lanes of `segment_count`
// positions at `gap_extend` each. On narrow lanes the lane minimum is no
// minus infinity (it is H = 128 or less below H = 0), so a step beyond it is
// applied as two saturating additions of at most -128 each (the floor
// commutes with steps of 0 or less), and a step of -255 or less, which takes
// every value of the lanes to the lane minimum, does nothing at all
// (`active` false).
template <class Ops>
struct ScanStep {
    using Vec = typename Ops::Vec;
    using Lane = typename Ops::Lane;
    Vec first;
    Vec second;
    bool active = true;
    bool twice = false;

    ScanStep() = default;
    ScanStep(std::uint64_t lanes_crossed, std::uint64_t segment_count, Lane gap_extend) {
        if constexpr (NarrowOps<Ops>) {
            const std::int64_t lane_min = std::numeric_limits<Lane>::min();
            // At most 32 x segment_count x 128: no overflow in 64 bits.
            const std::int64_t step = std::int64_t(lanes_crossed * segment_count) * std::int64_t(gap_extend);
            active = step > 2 * lane_min + 1;
            twice = step < lane_min;
            first = Ops::splat(Lane(twice ? lane_min : step));
            second = Ops::splat(Lane(twice ? step - lane_min : 0));
        } else {
            first = Ops::splat(scan_step_value<Ops>(lanes_crossed, segment_count, gap_extend));
        }
    }
    Vec apply(Vec x) const {
        if constexpr (NarrowOps<Ops>) {
            x = LocalFloor<Ops>::descend(x, first);
            return twice ? LocalFloor<Ops>::descend(x, second) : x;
        } else {
            return Ops::add(x, first);
        }
    }
};

// The prefix scan of F across the lanes: step k carries `carry` 2^k whole
// lanes up at their gap cost. A step that does nothing ends the scan: the
// later ones are longer.
template <class Ops, class Floor>
[[gnu::always_inline]] inline typename Ops::Vec scan_lanes(typename Ops::Vec carry, const Floor& floor,
                                                           const ScanStep<Ops>* steps) {
    auto scan = [&](auto shift) __attribute__((always_inline)) {
        constexpr int k = decltype(shift)::value;
        if constexpr ((std::uint64_t(1) << k) < Ops::lanes) {
            if (!steps[k].active) return false;
            carry = Ops::max(carry, steps[k].apply(floor.template shift<k>(carry)));
            return true;
        }
        return false;
    };
    scan(std::integral_constant<int, 0>{}) && scan(std::integral_constant<int, 1>{}) &&
        scan(std::integral_constant<int, 2>{}) && scan(std::integral_constant<int, 3>{}) &&
        scan(std::integral_constant<int, 4>{});
    return carry;
}

// Widens `columns` striped columns of 8-bit lanes (`segments` vectors each)
// into 16-bit lanes with twice the segments, so that a column keeps its
// length in entries: narrow vector s, lane l (query position s + l x
// segments) becomes wide vector s + (l mod 2) x segments, lane l div 2; each
// value sign-extended, `offset` added.
template <class Ops16>
void widen_columns(const std::int8_t* narrow, std::uint64_t segments, std::uint64_t columns, std::int16_t offset,
                   std::int16_t* wide) {
    using Vec = typename Ops16::Vec;
    const Vec add = Ops16::splat(offset);
    const std::uint64_t column_length = segments * 32;
    for (std::uint64_t c = 0; c < columns; ++c) {
        const std::int8_t* in = narrow + c * column_length;
        std::int16_t* out = wide + c * column_length;
        for (std::uint64_t s = 0; s < segments; ++s) {
            const Vec v = Ops16::load(reinterpret_cast<const std::int16_t*>(in + s * 32));
            Ops16::store(out + s * 16, Ops16::add(Ops16::widen_even_bytes(v), add));
            Ops16::store(out + (s + segments) * 16, Ops16::add(Ops16::widen_odd_bytes(v), add));
        }
    }
}

}  // namespace quendril::striped
