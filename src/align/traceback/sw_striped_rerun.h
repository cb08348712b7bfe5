// Masked re-run of the striped Smith-Waterman linear recurrence that stores
// two direction bits per cell and takes the end cell on the way. One template
// over an operations policy and a lane-bits policy; include only from the
// kernel translation unit of one instruction set.
#pragma once

#include <cstdint>
#include <utility>

#include "align/traceback/sw_score_first.h"

namespace quendril::traceback::striped_rerun {

// The earliest candidate by query end, then target end.
struct EndCell {
    bool taken = false;
    std::uint64_t query_end = 0;
    std::uint64_t target_end = 0;

    void offer(std::uint64_t lanes_set, std::uint64_t s, std::uint64_t segments, std::uint64_t j) {
        // The lowest lane holds the smallest query position of the segment.
        const std::uint64_t p = s + std::uint64_t(__builtin_ctzll(lanes_set)) * segments;
        if (!taken || p + 1 < query_end || (p + 1 == query_end && j + 1 < target_end)) {
            taken = true;
            query_end = p + 1;
            target_end = j + 1;
        }
    }
};

// Bits::of(mask) turns a comparison mask into one bit per lane (bit l = lane l);
// Bits::pair does so for two masks at once.
// The planes and lane masks come from the caller (baseline code owns every
// allocation); the end cell goes back to it.
template <class Ops, class Bits>
RerunEnd sw_linear_rerun(SwLinearContext<typename Ops::Lane>& context, std::uint64_t len_t, std::int64_t best_score,
                         std::uint64_t* column_bits, std::uint64_t* gap_bits, const std::uint64_t* lane_mask) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;
    const std::uint64_t segments = context.segment_count;

    Lane* prev = context.h_prev.data();
    Lane* cur = context.h_cur.data();
    Lane* e = context.e.data();
    const std::size_t cells = segments * lanes;
    for (std::size_t i = 0; i < cells; ++i) prev[i] = cur[i] = e[i] = 0;

    const Vec zero = Ops::zero();
    const Vec gap = Ops::splat(context.gap);
    const Vec best = Ops::splat(Lane(best_score));
    const Lane* profile = context.profile.data();
    EndCell end;

    for (std::uint64_t j = 0; j < len_t; ++j) {
        const Lane* row = profile + context.column_offsets[j];
        std::uint64_t* column_word = column_bits + j * segments;
        std::uint64_t* gap_word = gap_bits + j * segments;
        Vec v = Ops::shift_up_1(Ops::load(prev + (segments - 1) * lanes));
        Vec f = zero;
        for (std::uint64_t s = 0; s < segments; ++s) {
            const Vec d = Ops::add(v, Ops::load(row + s * lanes));
            const Vec x = Ops::max(d, f);
            const Vec e_s = Ops::load(e + s * lanes);
            const Vec h = Ops::max(Ops::max(x, e_s), zero);
            Ops::store(cur + s * lanes, h);
            // Ties: diagonal, then up, then left; cells of value 0 stop.
            const Vec positive = Ops::cmpgt(h, zero);
            const Vec left = Ops::cmpgt(e_s, x);
            const Vec up = Ops::bit_andnot(left, Ops::cmpgt(f, d));
            std::uint64_t column = 0, gap_step = 0;
            Bits::pair(Ops::bit_andnot(up, positive), Ops::bit_and(positive, Ops::bit_or(up, left)), column,
                       gap_step);
            column_word[s] = column & lane_mask[s];
            gap_word[s] = gap_step & lane_mask[s];
            const Vec at_best = Ops::bit_and(Ops::cmpeq(h, best), positive);
            if (Ops::any(at_best)) {
                const std::uint64_t lanes_at_best = Bits::of(at_best) & lane_mask[s];
                if (lanes_at_best != 0) end.offer(lanes_at_best, s, segments, j);
            }
            // H is at least E and F, so both extend from H.
            const Vec next = Ops::add(h, gap);
            Ops::store(e + s * lanes, next);
            f = next;
            v = Ops::load(prev + s * lanes);
        }

        // Lazy-F: carry F across one lane boundary per pass. A segment that F
        // raises in no real lane ends the correction: the F it passes on was
        // already offered to every later cell. Ties of F with H still turn a
        // left step into up (up wins over left).
        bool done = false;
        for (std::uint64_t pass = 0; pass < lanes && !done; ++pass) {
            f = Ops::shift_up_1(f);
            for (std::uint64_t s = 0; s < segments; ++s) {
                const Vec c = Ops::load(cur + s * lanes);
                const Vec n = Ops::max(c, f);
                Ops::store(cur + s * lanes, n);
                const std::uint64_t raised = Bits::of(Ops::cmpgt(f, c)) & lane_mask[s];
                const std::uint64_t tied =
                    Bits::of(Ops::bit_and(Ops::cmpeq(f, c), Ops::cmpgt(f, zero))) & lane_mask[s];
                if ((raised | tied) != 0) {
                    const std::uint64_t diagonal = column_word[s] & ~gap_word[s];
                    const std::uint64_t to_up = raised | (tied & ~diagonal);
                    gap_word[s] |= to_up;
                    column_word[s] &= ~to_up;
                    const std::uint64_t at_best = Bits::of(Ops::cmpeq(n, best)) & raised;
                    if (at_best != 0) end.offer(at_best, s, segments, j);
                }
                if (raised == 0) {
                    done = true;
                    break;
                }
                f = Ops::add(n, gap);
            }
        }
        std::swap(prev, cur);
    }
    return {end.taken, end.query_end, end.target_end};
}

}  // namespace quendril::traceback::striped_rerun
