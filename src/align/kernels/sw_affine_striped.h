// Smith-Waterman affine-gap striped (Farrar) kernel, one template over an
// operations policy. Include only from the kernel translation unit of one
// instruction set.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "align/context/affine_context.h"
#include "align/kernels/sw_kernels.h"
#include "align/kernels/striped_common.h"

namespace quendril::striped {

// Runs the columns `first` .. `count` - 1 of `offsets` (profile row starts)
// from the state after column `first` - 1 (the H column in h_prev, E in e;
// the borders when `first` is 0), adding every real H to `best`, until
// `stop` is reached after a column. Returns the number of columns done; the
// H of the last one is then in h_prev (when it may stop). A gap of k
// symbols scores gap_open + (k - 1) x gap_extend. Padding lanes never enter
// the maximum.
template <class Ops, class Stop>
std::uint64_t sw_affine_columns(AffinePairContext<typename Ops::Lane>& context, const std::uint64_t* offsets,
                                std::uint64_t first, std::uint64_t count, const RealLaneMasks<Ops>& real_masks,
                                const LocalFloor<Ops>& lane_floor, SegmentMaxima<Ops>& maxima,
                                const Stop& stop_rule) {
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
    const Lane open_score = context.gap_open;
    const Lane extend_score = context.gap_extend;
    const bool positive_gaps = open_score > 0 || extend_score > 0;
    const PositiveGapBorder<Ops> border(open_score);

    const Vec zero = floor.value;
    const Vec open = Ops::splat(open_score);
    const Vec extend = Ops::splat(extend_score);
    const Vec f_step = Ops::splat(open_score > extend_score ? open_score : extend_score);
    const Vec f_floor = extend_score <= 0 ? zero : Ops::splat(std::numeric_limits<Lane>::min());
    const bool prefix_scan = open_score <= 0 && extend_score <= 0 && open_score <= extend_score;
    ScanStep<Ops> scan_step[6];
    if (prefix_scan) {
        int step = 0;
        for (std::uint64_t d = 1; d < lanes; d *= 2) scan_step[step++] = ScanStep<Ops>(d, segments, extend_score);
    }

    Lane* prev = context.h_prev.data();
    Lane* cur = context.h_cur.data();
    Lane* e = context.e.data();
    const Lane* profile = context.profile.data();
    // Runs `step`(s, running maximum of its kind) over the segments from 0
    // while it returns true; true when it ran to the end. The two kinds take
    // two loops so that both maxima stay in registers.
    auto over_segments = [&](auto step) __attribute__((always_inline)) {
        std::uint64_t s = 0;
        for (; s < real.split; ++s) {
            if (!step(s, best.head)) return false;
        }
        for (; s < segments; ++s) {
            if (!step(s, best.tail)) return false;
        }
        return true;
    };

    // One correction pass from segment 0 with the incoming vertical-gap
    // values `f`. It stops at the first segment that F leaves unchanged and
    // whose outgoing F is its own H + gap_open: that value, and everything it
    // leads to, was already carried when the segment got its H. With a
    // non-positive extension an outgoing F of 0 or less is as good as carried
    // too: it and its extensions can never raise an H, which is never
    // negative. Returns true when it stopped early; otherwise `f` leaves the
    // last segment.
    auto correct = [&](Vec& f) __attribute__((always_inline)) {
        return !over_segments([&](std::uint64_t s, Vec& best_here) __attribute__((always_inline)) {
            const Vec h = Ops::load(cur + s * lanes);
            const Vec f_extended = Ops::add(f, extend);
            if (Ops::any(Ops::cmpgt(f, h))) {
                const Vec raised = Ops::max(h, f);
                const Vec raised_open = Ops::add(raised, open);
                Ops::store(cur + s * lanes, raised);
                Ops::store(e + s * lanes, Ops::max(Ops::load(e + s * lanes), raised_open));
                best_here = Ops::max(best_here, raised);
                f = Ops::max(f_extended, raised_open);
            } else {
                const Vec h_open = Ops::add(h, open);
                if (!Ops::any(Ops::cmpgt(f_extended, Ops::max(h_open, f_floor)))) return false;
                f = Ops::max(f_extended, h_open);
            }
            return true;
        });
    };

    // The pass after the prefix scan (gap_open <= gap_extend <= 0). F enters
    // segment s of a lane as the carry plus s extensions: a gap reopened from
    // a cell on the way, raised or not, never beats extending the one that
    // raised it (open <= extend), and what opens from an unraised cell the
    // main loop already carried. E is left as the main loop made it: an E
    // opened from a raised cell continues a vertical gap with a horizontal
    // one, and the same two gaps the other way round (horizontal from where
    // the vertical one started, then vertical in a later column) score the
    // same and are found by that column's F. The pass ends at a segment
    // where, in every lane, F + gap_extend beats neither H + gap_open (which
    // the main loop carried on) nor 0 (H is never negative). A raised H never
    // passes the H its gap started from, which the maximum already holds.
    auto correct_scanned = [&](Vec f) __attribute__((always_inline)) {
        over_segments([&](std::uint64_t s, Vec&) __attribute__((always_inline)) {
            const Vec h = Ops::load(cur + s * lanes);
            const Vec raised = Ops::max(h, f);
            Ops::store(cur + s * lanes, raised);
            f = floor.descend(f, extend);
            return Ops::any(Ops::cmpgt(f, floor.clamp(Ops::add(h, open))));
        });
    };
    bool long_gaps = false;  // a lazy-F pass has run through every segment

    std::uint64_t j = first;
    while (j < count) {
        const Lane* row = profile + offsets[j];
        Vec diagonal = floor.shift_1(Ops::load(prev + (segments - 1) * lanes));
        Vec f = positive_gaps ? border.open : zero;
        // H = max(D + P, E, F, 0) = max(Y, F); E(next column) and F(next
        // position) extend their own gap or open one from H. With
        // H + open = max(Y + open, F + open), F's step is
        // max(F + max(extend, open), Y + open): one add and one max on the
        // chain from segment to segment.
        //
        // With gap scores of 0 or less E opens from Y, not H: where F makes
        // H, a horizontal gap after the vertical one scores what the same
        // two gaps the other way round score (horizontal first, from where
        // the vertical one started, then vertical in a later column), and
        // that later column's F finds them. Y + open is F's own step, so E
        // takes no addition of its own.
        auto cell = [&](std::uint64_t s, Vec& best_here, auto from_y) __attribute__((always_inline)) {
            const Vec e_s = Ops::load(e + s * lanes);
            const Vec y = cell_floor<Ops>(diagonal, Ops::load(row + s * lanes), e_s, floor);
            const Vec y_open = Ops::add(y, open);
            const Vec h = Ops::max(y, f);
            Ops::store(cur + s * lanes, h);
            best_here = Ops::max(best_here, h);
            const Vec opened = decltype(from_y)::value ? y_open : Ops::add(h, open);
            Ops::store(e + s * lanes, Ops::max(Ops::add(e_s, extend), opened));
            f = Ops::max(Ops::add(f, f_step), y_open);
            diagonal = Ops::load(prev + s * lanes);
        };
        auto main_pass = [&](auto from_y) __attribute__((always_inline)) {
#pragma GCC unroll 4
            for (std::uint64_t s = 0; s < real.split; ++s) cell(s, best.head, from_y);
#pragma GCC unroll 4
            for (std::uint64_t s = real.split; s < segments; ++s) cell(s, best.tail, from_y);
        };
        if (positive_gaps) {
            main_pass(std::false_type{});
        } else {
            main_pass(std::true_type{});
        }

        // On narrow lanes one lazy-F pass comes first: where F dies soon
        // (unrelated pairs, steep extensions) it stops within a segment or
        // two, and only a pass that runs through every segment goes on to
        // the scan, which may start from the F that leaves each lane after
        // it. F that lives that long once (high scores, or an extension far
        // above the opening) does so again, so from then on the scan comes
        // first (measured: the pass then costs more than it saves).
        bool scanned = prefix_scan;
        if constexpr (NarrowOps<Ops>) {
            if (prefix_scan && !long_gaps) {
                f = floor.keep(floor.shift_1(f), real.head);
                scanned = !correct(f);
                long_gaps = scanned;
            }
        }
        if (scanned) {
            // Lane k receives max(0, F leaving lane i < k + (k - 1 - i) whole
            // lanes of extension); with open <= extend one pass then suffices.
            Vec carry = scan_lanes<Ops>(floor.clamp(f), floor, scan_step);
            carry = floor.keep(floor.shift_1(floor.clamp(carry)), real.head);
            if (Ops::any(Ops::cmpgt(carry, zero))) correct_scanned(carry);
        } else if (!prefix_scan) {
            // Lazy-F: one lane boundary per pass, at most `lanes` passes.
            // F leaves the lanes that hold nothing but padding at the floor
            // (or below the border's value): there it could only keep the
            // passes going.
            for (std::uint64_t pass = 0; pass < lanes; ++pass) {
                f = floor.keep(positive_gaps ? border.shift(f) : floor.shift_1(f), real.head);
                if (correct(f)) break;
            }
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

// Borders of a local affine run: H 0 before the first column, E 0 (or
// gap_open, a lower bound of every E, when a gap score is positive).
template <class Ops>
void sw_affine_borders(AffinePairContext<typename Ops::Lane>& context, const LocalFloor<Ops>& floor) {
    floor_entries<Ops>(context.h_prev.data(), context.h_prev.size(), floor);
    floor_entries<Ops>(context.h_cur.data(), context.h_cur.size(), floor);
    if (context.gap_open > 0 || context.gap_extend > 0) {
        fill_entries<Ops>(context.e.data(), context.e.size(), context.gap_open);
    } else {
        floor_entries<Ops>(context.e.data(), context.e.size(), floor);
    }
}

// Best local affine score of the context's query against the target positions
// of `offsets` (profile row starts).
template <class Ops>
std::int64_t sw_affine_striped_score(AffinePairContext<typename Ops::Lane>& context, const std::uint64_t* offsets,
                                     std::uint64_t count) {
    const std::uint64_t segments = context.segment_count;
    if (segments == 0 || count == 0) return 0;
    const LocalFloor<Ops> floor;
    sw_affine_borders<Ops>(context, floor);
    const RealLaneMasks<Ops> real = real_lane_masks<Ops>(context.query_length, segments);
    SegmentMaxima<Ops> best(floor);
    sw_affine_columns<Ops>(context, offsets, 0, count, real, floor, best, NoStop{});
    return best.reduce(real, floor);
}

// The best H of the columns from `first` on, from the state that a run of
// the columns before it left (the H column in h_prev, E in e, at this
// kernel's lanes); 0 when no column is left.
template <class Ops>
std::int64_t sw_affine_striped_resume(AffinePairContext<typename Ops::Lane>& context, const std::uint64_t* offsets,
                                      std::uint64_t count, std::uint64_t first) {
    const std::uint64_t segments = context.segment_count;
    if (segments == 0 || first >= count) return 0;
    const LocalFloor<Ops> floor;
    const RealLaneMasks<Ops> real = real_lane_masks<Ops>(context.query_length, segments);
    SegmentMaxima<Ops> best(floor);
    sw_affine_columns<Ops>(context, offsets, first, count, real, floor, best, NoStop{});
    return best.reduce(real, floor);
}

// The room that headroom lanes need for a local affine context with gap
// scores of 0 or less (see HeadroomOps): the most negative profile entry
// (a diagonal step from H = 0) and gap_open + gap_extend (E and F open at
// H + gap_open from H >= 0 and extend once more before a maximum lifts
// them). 0 when neither goes below 0.
template <class Ops>
std::int64_t sw_affine_headroom(const AffinePairContext<typename Ops::Lane>& context) {
    // Profile rows are whole vectors: one minimum per vector, then across
    // the lanes as the largest complement (~x = -x - 1 has no overflow).
    typename Ops::Vec low = Ops::zero();
    for (std::size_t i = 0; i < context.profile.size(); i += Ops::lanes) {
        low = Ops::min(low, Ops::load(context.profile.data() + i));
    }
    const std::int64_t smallest = -std::int64_t(Ops::hmax(Ops::bit_xor(low, Ops::all_ones()))) - 1;
    const std::int64_t gaps = std::int64_t(context.gap_open) + std::int64_t(context.gap_extend);
    return -(smallest < gaps ? smallest : gaps);
}

// The narrow pass of a local affine score on 8-bit lanes (offset or
// headroom lanes, `room` the headroom, see sw_affine_headroom): runs the
// columns while the next one cannot pass the top of the lanes (`limit`: the
// top less the largest profile entry, see NarrowStop), and reports the best
// H of the columns done, exact, and how many they are. When it stops early,
// h_prev and e hold the state as H - 128, an E below 0 as 0 (neither can
// raise an H).
template <class Ops>
NarrowRun sw_affine_striped_narrow(AffinePairContext<typename Ops::Lane>& context, const std::uint64_t* offsets,
                                   std::uint64_t count, typename Ops::Lane limit, typename Ops::Lane room = 0) {
    using Lane = typename Ops::Lane;
    const std::uint64_t segments = context.segment_count;
    if (segments == 0 || count == 0) return {0, count};
    const LocalFloor<Ops> floor(room);
    sw_affine_borders<Ops>(context, floor);
    const RealLaneMasks<Ops> real = real_lane_masks<Ops>(context.query_length, segments);
    SegmentMaxima<Ops> best(floor);
    const std::uint64_t done =
        sw_affine_columns<Ops>(context, offsets, 0, count, real, floor, best, NarrowStop<Ops>(real, limit));
    if constexpr (HeadroomOps<Ops>) {
        if (done < count && room != 0) {
            const typename Ops::Vec down = Ops::splat(Lane(-room));
            for (Lane* v : {context.h_prev.data(), context.e.data()}) {
                for (std::uint64_t s = 0; s < segments; ++s) {
                    Ops::store(v + s * Ops::lanes, Ops::adds(Ops::load(v + s * Ops::lanes), down));
                }
            }
        }
    }
    return {best.reduce(real, floor), done};
}

}  // namespace quendril::striped
