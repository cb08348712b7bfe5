// Smith-Waterman linear-gap striped (Farrar) kernel and its fixed-length
// 1024-symbol form, one template each over an operations policy. Include only
// from the kernel translation unit of one instruction set.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "align/context/linear_context.h"
#include "align/kernels/sw_kernels.h"
#include "align/kernels/striped_common.h"

namespace quendril::striped {

// Fixed-length kernel: a query of exactly Segments x lanes = 1024 symbols and
// a non-positive gap. The carry of F across lanes is settled by a prefix scan
// and one correction pass instead of repeated lazy-F passes.
template <class Ops, std::uint64_t Segments>
std::int64_t sw_linear_fixed_score(SwLinearContext<typename Ops::Lane>& context) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;

    if (context.solved) return context.known_score;
    if (context.segment_count != Segments || context.column_offsets.empty()) return 0;
    if (context.gap > 0 || context.query_length != Segments * lanes) return 0;

    zero_entries<Ops>(context.h_prev.data(), context.h_prev.size());
    zero_entries<Ops>(context.h_cur.data(), context.h_cur.size());
    zero_entries<Ops>(context.e.data(), context.e.size());

    static_assert(!OffsetOps<Ops>, "the fixed-length kernel keeps 0 as its floor");
    const LocalFloor<Ops> floor;
    const Vec zero = Ops::zero();
    const Vec gap = Ops::splat(context.gap);
    // Crossing d whole lanes passes d x Segments query positions; the values
    // stay above the lane minimum because the score bound holds 1025 gaps.
    Vec scan_step[6];
    int scan_steps = 0;
    for (std::uint64_t d = 1; d < lanes; d *= 2) {
        scan_step[scan_steps++] = Ops::splat(scan_step_value<Ops>(d, Segments, context.gap));
    }

    Lane* prev = context.h_prev.data();
    Lane* cur = context.h_cur.data();
    Lane* e = context.e.data();
    const Lane* profile = context.profile.data();
    Vec best = zero;

    for (const std::uint64_t offset : context.column_offsets) {
        const Lane* row = profile + offset;
        Vec diagonal = Ops::shift_up_1(Ops::load(prev + (Segments - 1) * lanes));
        Vec f = zero;
#pragma GCC unroll 4
        for (std::uint64_t s = 0; s < Segments; ++s) {
            const Vec h = Ops::max(cell_floor<Ops>(diagonal, Ops::load(row + s * lanes), Ops::load(e + s * lanes),
                                                   floor),
                                   f);
            Ops::store(cur + s * lanes, h);
            best = Ops::max(best, h);
            f = Ops::add(h, gap);
            Ops::store(e + s * lanes, f);
            diagonal = Ops::load(prev + s * lanes);
        }

        // Prefix scan: lane k receives the best F leaving any lower lane,
        // carried across the whole lanes in between.
        Vec carry = Ops::max(Ops::shift_up_1(f), zero);
        int step = 0;
        if constexpr (lanes > 1) carry = Ops::max(carry, Ops::max(Ops::add(Ops::template shift_up<1>(carry), scan_step[step++]), zero));
        if constexpr (lanes > 2) carry = Ops::max(carry, Ops::max(Ops::add(Ops::template shift_up<2>(carry), scan_step[step++]), zero));
        if constexpr (lanes > 4) carry = Ops::max(carry, Ops::max(Ops::add(Ops::template shift_up<4>(carry), scan_step[step++]), zero));
        if constexpr (lanes > 8) carry = Ops::max(carry, Ops::max(Ops::add(Ops::template shift_up<8>(carry), scan_step[step++]), zero));
        if constexpr (lanes > 16) carry = Ops::max(carry, Ops::max(Ops::add(Ops::template shift_up<16>(carry), scan_step[step++]), zero));

        // One correction pass. Each segment already holds at least the value
        // of the segment before it plus the gap, so once the carry raises no
        // lane it cannot raise any later segment either.
        if (Ops::any(Ops::cmpgt(carry, zero))) {
            for (std::uint64_t s = 0; s < Segments; ++s) {
                const Vec h = Ops::load(cur + s * lanes);
                if (!Ops::any(Ops::cmpgt(carry, h))) break;
                const Vec raised = Ops::max(h, carry);
                Ops::store(cur + s * lanes, raised);
                best = Ops::max(best, raised);
                carry = Ops::add(carry, gap);
            }
        }
        std::swap(prev, cur);
    }
    const Lane top = Ops::hmax(best);
    return top < 0 ? 0 : std::int64_t(top);
}

// Runs the columns `first`, `first` + 1, ... of the context's column
// offsets from the state after column `first` - 1 (the H column in h_prev,
// E in e; the borders when `first` is 0), adding every H to `best`, until
// `stop` is reached after a column. Returns the number of columns done; the
// H of the last one is then in h_prev (when it may stop). Padding lanes are computed like the
// others but never enter the running maximum; they only ever feed padding
// lanes.
template <class Ops, class Stop>
std::uint64_t sw_linear_columns(SwLinearContext<typename Ops::Lane>& context, std::uint64_t first,
                                const RealLaneMasks<Ops>& real_masks, const LocalFloor<Ops>& lane_floor,
                                SegmentMaxima<Ops>& maxima, const Stop& stop_rule) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;
    // Local copies: vector types may alias any store of the lanes, so values
    // behind references would be reloaded after every store.
    const RealLaneMasks<Ops> real = real_masks;
    const LocalFloor<Ops> floor = lane_floor;
    const Stop stop = stop_rule;
    SegmentMaxima<Ops> best = maxima;

    const std::uint64_t segments = context.segment_count;
    const bool positive_gap = context.gap > 0;
    const Vec gap = Ops::splat(context.gap);
    const Vec f_start = positive_gap ? gap : floor.value;
    Lane* prev = context.h_prev.data();
    Lane* cur = context.h_cur.data();
    Lane* e = context.e.data();
    const Lane* profile = context.profile.data();
    const std::uint64_t* offsets = context.column_offsets.data();
    const std::uint64_t count = context.column_offsets.size();
    ScanStep<Ops> scan_step[6];
    if constexpr (OffsetOps<Ops>) {
        int step = 0;
        for (std::uint64_t d = 1; d < lanes; d *= 2) scan_step[step++] = ScanStep<Ops>(d, segments, context.gap);
    }
    bool long_gaps = false;  // the last column met a long vertical gap
    std::uint64_t j = first;

    while (j < count) {
        const Lane* row = profile + offsets[j];
        Vec diagonal = floor.shift_1(Ops::load(prev + (segments - 1) * lanes));
        Vec f = f_start;
        // H = max(D + P, E, F, 0). H is at least E and F, so extending them
        // (E + gap, F + gap) never beats H + gap: both become H + gap, and
        // the chain from one segment to the next is one max and one add.
        auto cell = [&](std::uint64_t s, Vec& best_here) __attribute__((always_inline)) {
            const Vec h = Ops::max(cell_floor<Ops>(diagonal, Ops::load(row + s * lanes), Ops::load(e + s * lanes),
                                                   floor),
                                   f);
            Ops::store(cur + s * lanes, h);
            best_here = Ops::max(best_here, h);
            f = Ops::add(h, gap);
            Ops::store(e + s * lanes, f);
            diagonal = Ops::load(prev + s * lanes);
        };
#pragma GCC unroll 4
        for (std::uint64_t s = 0; s < real.split; ++s) cell(s, best.head);
#pragma GCC unroll 4
        for (std::uint64_t s = real.split; s < segments; ++s) cell(s, best.tail);

        // Lazy-F: carry F across lane boundaries, one boundary per pass.
        // Every segment already holds at least the one before it plus the
        // gap, so a segment that F leaves alone ends the correction, and one
        // more segment after it changes nothing: the test runs on every
        // second segment only. With a gap of 0 or less a raised value never
        // passes the H its gap started from, which the maximum already
        // holds; only positive gaps take the maximum here too.
        auto passes = [&](auto positive_gap) __attribute__((always_inline)) {
            // Raises segment s with F and moves F on; with `check`, false
            // when F raised no lane of it.
            auto raise = [&](std::uint64_t s, Vec& best_here, bool check) __attribute__((always_inline)) {
                const Vec h = Ops::load(cur + s * lanes);
                const bool changed = !check || Ops::any(Ops::cmpgt(f, h));
                const Vec raised = Ops::max(h, f);
                Ops::store(cur + s * lanes, raised);
                if constexpr (decltype(positive_gap)::value) best_here = Ops::max(best_here, raised);
                f = Ops::add(f, gap);
                return changed;
            };
            auto pass_over = [&](std::uint64_t begin, std::uint64_t end, Vec& best_here)
                                 __attribute__((always_inline)) {
                std::uint64_t s = begin;
                for (; s + 1 < end; s += 2) {
                    raise(s, best_here, false);
                    if (!raise(s + 1, best_here, true)) return false;
                }
                return s == end || raise(s, best_here, true);
            };
            // A pass that runs through every segment meets a long vertical
            // gap, which would take a pass per lane it crosses: on offset
            // lanes a prefix scan then carries F over all of them at once,
            // and one pass finishes. The scan may start from the F that
            // leaves each lane after any pass, as it starts from the main
            // pass's in the fixed-length kernel: every segment still holds
            // at least the one before it plus the gap. Long gaps come in
            // runs of columns, so after one the scan comes first.
            auto scan_and_finish = [&]() __attribute__((always_inline)) {
                Vec carry = scan_lanes<Ops>(floor.shift_1(f), floor, scan_step);
                carry = floor.keep(carry, real.head);
                std::uint64_t s = 0;
                for (; s < segments; ++s) {
                    const Vec h = Ops::load(cur + s * lanes);
                    if (!Ops::any(Ops::cmpgt(carry, h))) break;
                    Ops::store(cur + s * lanes, Ops::max(h, carry));
                    carry = Ops::add(carry, gap);
                }
                long_gaps = 2 * s >= segments;
            };
            if constexpr (OffsetOps<Ops> && !decltype(positive_gap)::value) {
                if (long_gaps) {
                    scan_and_finish();
                    return;
                }
            }
            for (std::uint64_t pass = 0; pass < lanes; ++pass) {
                f = floor.keep(floor.shift_1(f), real.head);
                if (!pass_over(0, real.split, best.head)) break;
                if (!pass_over(real.split, segments, best.tail)) break;
                if constexpr (OffsetOps<Ops> && !decltype(positive_gap)::value) {
                    scan_and_finish();
                    break;
                }
            }
        };
        // The shift feeds lane 0 a 0, below the gap that enters from the
        // border: a lower bound, which is all a correction needs. F leaves
        // the lanes that hold nothing but padding at the floor: there it
        // could only keep the passes going.
        if (positive_gap) {
            passes(std::true_type{});
        } else {
            passes(std::false_type{});
        }
        std::swap(prev, cur);
        ++j;
        if (stop.reached(best)) break;
    }
    if constexpr (!std::is_same_v<Stop, NoStop>) {
        if (prev != context.h_prev.data()) std::swap(context.h_prev, context.h_cur);
    }
    maxima = best;
    return j;
}

// Borders of a local linear run: H 0 before the first column, E 0 (or the
// gap itself, a lower bound of every E, when it is positive: a gap from the
// border scores gap like any other gap step).
template <class Ops>
void sw_linear_borders(SwLinearContext<typename Ops::Lane>& context) {
    floor_entries<Ops>(context.h_prev.data(), context.h_prev.size());
    floor_entries<Ops>(context.h_cur.data(), context.h_cur.size());
    if (context.gap > 0) {
        fill_entries<Ops>(context.e.data(), context.e.size(), context.gap);
    } else {
        floor_entries<Ops>(context.e.data(), context.e.size());
    }
}

// General kernel: best local score of the context's query against the target
// positions of its column offsets.
template <class Ops, std::uint64_t FixedSegments, std::int64_t (*Fixed)(SwLinearContext<typename Ops::Lane>&)>
std::int64_t sw_linear_striped_score(SwLinearContext<typename Ops::Lane>& context) {
    constexpr std::uint64_t lanes = Ops::lanes;

    if (context.solved) return context.known_score;
    const std::uint64_t segments = context.segment_count;
    if (segments == 0 || context.column_offsets.empty()) return 0;
    if constexpr (FixedSegments != 0) {
        if (context.gap <= 0 && segments == FixedSegments && context.query_length == segments * lanes) {
            return Fixed(context);
        }
    }
    sw_linear_borders<Ops>(context);
    const LocalFloor<Ops> floor;
    const RealLaneMasks<Ops> real = real_lane_masks<Ops>(context.query_length, segments);
    SegmentMaxima<Ops> best(floor);
    sw_linear_columns<Ops>(context, 0, real, floor, best, NoStop{});
    return best.reduce(real, floor);
}

// The best H of the columns from `first` on, from the state that a run of
// the columns before it left (the H column in h_prev, E in e, at this
// kernel's lanes); 0 when no column is left.
template <class Ops>
std::int64_t sw_linear_striped_resume(SwLinearContext<typename Ops::Lane>& context, std::uint64_t first) {
    const std::uint64_t segments = context.segment_count;
    if (segments == 0 || first >= context.column_offsets.size()) return 0;
    const LocalFloor<Ops> floor;
    const RealLaneMasks<Ops> real = real_lane_masks<Ops>(context.query_length, segments);
    SegmentMaxima<Ops> best(floor);
    sw_linear_columns<Ops>(context, first, real, floor, best, NoStop{});
    return best.reduce(real, floor);
}

// The narrow pass of a local linear score on offset lanes: runs the columns
// while the next one cannot pass the top of the lanes (`limit`: the top
// less the largest profile entry, see NarrowStop), and reports the best H
// of the columns done, exact, and how many they are.
template <class Ops>
NarrowRun sw_linear_striped_narrow(SwLinearContext<typename Ops::Lane>& context, typename Ops::Lane limit) {
    const std::uint64_t count = context.column_offsets.size();
    if (context.solved) return {context.known_score, count};
    const std::uint64_t segments = context.segment_count;
    if (segments == 0 || count == 0) return {0, count};
    sw_linear_borders<Ops>(context);
    const LocalFloor<Ops> floor;
    const RealLaneMasks<Ops> real = real_lane_masks<Ops>(context.query_length, segments);
    SegmentMaxima<Ops> best(floor);
    const std::uint64_t done = sw_linear_columns<Ops>(context, 0, real, floor, best, NarrowStop<Ops>(real, limit));
    return {best.reduce(real, floor), done};
}

}  // namespace quendril::striped
