// The strip sweep of the checkpointed engines: one template over an
// operations policy and a byte-narrowing policy. Include only from the kernel
// translation unit of one instruction set.
#pragma once

#include <cstdint>
#include <limits>

#include "align/linear_space/checkpoint_strip_kernels.h"

namespace quendril::linear_space::checkpoint_strip {

template <class Ops, class Narrow, bool Local, bool Banded, bool Trace>
void sweep_strip(const CheckpointStrip<typename Ops::Lane>& in) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;
    const std::uint64_t n = in.n;
    const Vec zero = Ops::zero();
    const Vec ones = Ops::all_ones();
    const Vec v_min = Ops::splat(std::numeric_limits<Lane>::min());
    const Vec v_open = Ops::splat(in.gap_open);
    const Vec v_extend = Ops::splat(in.gap_extend);
    const Vec v_match = Ops::splat(in.match);
    const Vec v_mismatch = Ops::splat(in.mismatch);
    const Vec one = Ops::splat(1), three = Ops::splat(3);
    const Vec bit_e = Ops::splat(4), bit_f = Ops::splat(8);
    alignas(32) Lane index_lanes[lanes];
    alignas(32) Lane lane0_bits[lanes] = {};
    for (std::uint64_t k = 0; k < lanes; ++k) index_lanes[k] = Lane(k);
    lane0_bits[0] = Lane(-1);
    const Vec lane_index = Ops::load(index_lanes);
    const Vec lane0 = Ops::load(lane0_bits);
    const Vec real = Ops::cmpgt(Ops::splat(Lane(in.rows)), lane_index);
    const Vec query = Ops::load(in.query);
    // The strip's pointers in locals: the stores below could alias the
    // record's fields as far as the compiler knows, and would reload them.
    const Lane* const h_top = in.h_top;
    const Lane* const e_top = in.e_top;
    const Lane* const target_reversed = in.target_reversed;
    std::uint8_t* const trace = in.trace;
    Lane* const h_sweeps = in.h_sweeps;
    Lane* const e_sweeps = in.e_sweeps;
    Lane* const lane_best = in.lane_best;

    // H and F of each lane's previous cell and E of
    // the previous sweep. A lane not yet started holds H(row, 0) and no F.
    Vec h1 = Ops::load(in.border);
    Vec e1 = v_min;
    Vec f1 = v_min;
    Vec best = zero;
    Vec best_sweep = zero;
    const std::uint64_t sweeps = Banded ? in.last_sweep : n + in.rows - 1;
    // Row 0 above the strip: its E is minus infinity throughout.
    const std::uint64_t stride = in.top_stride;
    const bool first_row = e_top[n * stride] == std::numeric_limits<Lane>::min();
    const std::uint64_t first = Banded ? in.first_sweep : 1;
    // H above-left of each lane: the previous sweep's H above, lane 0 from
    // the row above. Past column n lane 0 is done and any value serves.
    const std::uint64_t above_left = (first < n ? first : n) - 1;
    const Lane corner = above_left == 0 && in.corner != nullptr ? *in.corner : h_top[above_left * stride];
    Vec diag_h = Ops::bit_or(Ops::shift_up_1(h1), Ops::bit_and(lane0, Ops::splat(corner)));
    const Vec twice_index = Ops::add(lane_index, lane_index);
    // Lanes whose index (or twice it) lies within [low, high], the bounds
    // clamped into the lane type.
    auto clamp = [](std::int64_t x) { return Lane(x < -2 ? -2 : x > 2 * std::int64_t(lanes) ? 2 * std::int64_t(lanes) : x); };
    auto within = [&](Vec idx, std::int64_t low, std::int64_t high) __attribute__((always_inline)) {
        return Ops::bit_and(Ops::cmpgt(idx, Ops::splat(clamp(low - 1))), Ops::cmpgt(Ops::splat(clamp(high + 1)), idx));
    };
    // Minus infinity absorbs additions in the band form, where it is in play.
    auto add = [&](Vec x, Vec score) __attribute__((always_inline)) {
        const Vec sum = Ops::add(x, score);
        if constexpr (Banded) return Ops::select(Ops::cmpeq(x, v_min), v_min, sum);
        return sum;
    };
    // Early: one of the first L sweeps, or below row 0, where lanes may not
    // have started and minus infinity may come from above or the left. Past
    // them neither is possible, and the body drops those tests.
    auto body = [&]<bool Early>(std::uint64_t s) __attribute__((always_inline)) {
        const std::uint64_t top = s < n ? s : n;  // lane 0 is done past column n; any value serves
        // The shift leaves lane 0 zero for the row above to fill.
        const Vec up_h = Ops::bit_or(Ops::shift_up_1(h1), Ops::bit_and(lane0, Ops::splat(h_top[top * stride])));
        const Vec up_e = Ops::bit_or(Ops::shift_up_1(e1), Ops::bit_and(lane0, Ops::splat(e_top[top * stride])));
        const Vec symbols = Ops::loadu(target_reversed + lanes + n - s);
        const Vec score = Ops::select(Ops::cmpeq(query, symbols), v_match, v_mismatch);

        // E from the cell above: extends on a tie, never from minus infinity
        // (in the band form, also when the opening is minus infinity too).
        const Vec up_open = add(up_h, v_open);
        const Vec up_extend = add(up_e, v_extend);
        // Past the first L sweeps, below row 0, no E above and no F to the
        // left is minus infinity in the checkpointed form.
        const bool unguarded = Banded || !Early || (s > lanes && !first_row);
        const Vec no_extend_e = unguarded ? Ops::cmpgt(up_open, up_extend)
                                          : Ops::bit_or(Ops::cmpeq(up_e, v_min), Ops::cmpgt(up_open, up_extend));
        const Vec extends_e = Ops::bit_andnot(no_extend_e, ones);
        // The maxima carry H from sweep to sweep: each equals the select of
        // the flag beside it (a tie takes either side), and keeps that select
        // off the dependency chain. Only the guarded sweeps need the select.
        const Vec e = unguarded ? Ops::max(up_open, up_extend) : Ops::select(extends_e, up_extend, up_open);
        const Vec diagonal = add(diag_h, score);
        const Vec take_e = Ops::cmpgt(e, diagonal);
        const Vec m = Ops::max(e, diagonal);
        // F from the cell to the left, likewise.
        const Vec left_open = add(h1, v_open);
        const Vec left_extend = add(f1, v_extend);
        const Vec no_extend_f = unguarded ? Ops::cmpgt(left_open, left_extend)
                                          : Ops::bit_or(Ops::cmpeq(f1, v_min), Ops::cmpgt(left_open, left_extend));
        const Vec extends_f = Ops::bit_andnot(no_extend_f, ones);
        const Vec f = unguarded ? Ops::max(left_open, left_extend) : Ops::select(extends_f, left_extend, left_open);
        // max(e, max(diagonal, f)): the diagonal and F come before E, whose
        // shift is the longest link of the chain.
        Vec h = Ops::max(e, Ops::max(diagonal, f));
        // A local cell stops where H is not positive (before any band mask).
        const Vec positive = Local ? Ops::cmpgt(h, zero) : ones;
        if constexpr (Local) h = Ops::max(h, zero);
        Vec e_out = e, f_out = f;
        Vec in_band = ones;
        if constexpr (Banded) {
            // Row r0 + 1 + k, column s - k: |r - c| <= half, 1 <= c <= n.
            const std::int64_t offset = std::int64_t(s) - std::int64_t(in.band_row) - 1;
            const std::int64_t half = std::int64_t(in.half);
            in_band = Ops::bit_and(within(twice_index, offset - half, offset + half),
                                   within(lane_index, std::int64_t(s) - std::int64_t(n), std::int64_t(s) - 1));
            in_band = Ops::bit_and(in_band, real);
            h = Ops::select(in_band, h, v_min);
            e_out = Ops::select(in_band, e, v_min);
            f_out = Ops::select(in_band, f, v_min);
        }
        const std::uint64_t at = (s - first + 1) * lanes;
        if constexpr (Trace) {
            // 1 diagonal, 2 E, 3 F (0 where a local cell stops).
            const Vec take_f = Ops::cmpgt(f, m);
            Vec source = Ops::bit_or(Ops::sub(one, take_e), Ops::bit_and(take_f, three));
            if constexpr (Local) source = Ops::bit_and(source, positive);
            const Vec byte = Ops::bit_or(source, Ops::bit_or(Ops::bit_and(extends_e, bit_e), Ops::bit_and(extends_f, bit_f)));
            Narrow::store(trace + at, byte);
        }
        if (h_sweeps != nullptr) {
            Ops::store(h_sweeps + at, h);
            Ops::store(e_sweeps + at, e_out);
        }
        // Lanes k < s have started (all of them past the first L sweeps);
        // lanes k < s - n are done.
        const bool all_started = !Early || s >= lanes;
        const Vec started = all_started ? ones : Ops::cmpgt(Ops::splat(Lane(s)), lane_index);
        if constexpr (Local) {
            if (lane_best != nullptr) {
                Vec active = Ops::bit_and(started, real);
                if (s > n) active = Ops::bit_and(active, Ops::cmpgt(lane_index, Ops::splat(Lane(s - n - 1))));
                if constexpr (Banded) active = Ops::bit_and(active, in_band);
                // A strictly greater H moves the row's first maximum.
                const Vec seen = Ops::bit_and(h, active);
                const Vec improved = Ops::cmpgt(seen, best);
                best = Ops::select(improved, seen, best);
                best_sweep = Ops::select(improved, Ops::splat(Lane(std::int64_t(s) - std::int64_t(lanes))), best_sweep);
            }
        }
        diag_h = up_h;
        h1 = all_started ? h : Ops::select(started, h, h1);
        f1 = all_started ? f_out : Ops::select(started, f_out, f1);
        e1 = e_out;
    };
    const std::uint64_t early_end = first_row || sweeps < lanes ? sweeps : lanes;
    for (std::uint64_t s = first; s <= early_end; ++s) body.template operator()<true>(s);
    for (std::uint64_t s = first > early_end ? first : early_end + 1; s <= sweeps; ++s) {
        body.template operator()<false>(s);
    }
    if constexpr (Local) {
        if (lane_best != nullptr) {
            Ops::store(lane_best, best);
            Ops::store(in.lane_best_sweep, best_sweep);
        }
    }
}

template <class Ops, class Narrow, bool Local, bool Banded = false>
void sweep(const CheckpointStrip<typename Ops::Lane>& in) {
    if (in.trace != nullptr) {
        sweep_strip<Ops, Narrow, Local, Banded, true>(in);
    } else {
        sweep_strip<Ops, Narrow, Local, Banded, false>(in);
    }
}

}  // namespace quendril::linear_space::checkpoint_strip
