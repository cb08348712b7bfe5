// The striped affine fill with trace bytes: one template over an operations
// policy and a byte-narrowing policy, local and global. Include only from the
// kernel translation unit of one instruction set.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>

#include "align/traceback/affine_striped_buffers.h"

namespace quendril::traceback::affine_striped {

// The earliest cell of greatest H: smaller query end, then smaller target end.
struct BestCell {
    std::int64_t score = 0;
    std::uint64_t query_end = 0;
    std::uint64_t target_end = 0;

    void offer(std::int64_t v, std::uint64_t query_end_here, std::uint64_t target_end_here) {
        if (v > score || (v == score && v > 0 &&
                          (query_end_here < query_end ||
                           (query_end_here == query_end && target_end_here < target_end)))) {
            score = v;
            query_end = query_end_here;
            target_end = target_end_here;
        }
    }
};

template <class Ops, class Narrow, bool Local>
AffineStripedEnd fill(const AffineStripedFill<typename Ops::Lane>& in) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;
    const std::uint64_t segments = in.segments;
    const std::uint64_t column_size = segments * lanes;
    const Lane lane_min = std::numeric_limits<Lane>::min();
    const bool guarded = in.guarded;
    const bool prefix_scan = in.gap_open <= in.gap_extend && in.gap_extend <= 0;
    // A gap carried through a whole lane crosses S query positions.
    const Lane whole_lane = Lane(std::int64_t(segments) * in.gap_extend);

    const Vec zero = Ops::zero();
    const Vec ones = Ops::all_ones();
    const Vec v_min = Ops::splat(lane_min);
    const Vec v_open = Ops::splat(in.gap_open);
    const Vec v_extend = Ops::splat(in.gap_extend);
    const Vec one = Ops::splat(1), two = Ops::splat(2), three = Ops::splat(3);
    const Vec bit2 = Ops::splat(4), bit3 = Ops::splat(8);
    alignas(32) Lane lane0_bits[lanes] = {};
    lane0_bits[0] = Lane(-1);
    const Vec lane0 = Ops::load(lane0_bits);

    // Minus infinity absorbs every addition when it is in play.
    auto add = [&](Vec x, Vec score) __attribute__((always_inline)) {
        const Vec sum = Ops::add(x, score);
        return guarded ? Ops::select(Ops::cmpeq(x, v_min), v_min, sum) : sum;
    };
    auto not_greater = [&](Vec a, Vec b) __attribute__((always_inline)) {  // a <= b as a mask
        return Ops::bit_andnot(Ops::cmpgt(a, b), ones);
    };

    Lane* h_prev = in.h_prev;
    Lane* h_cur = in.h_cur;
    Lane* e = in.e;
    Lane* h_flags = in.h_flags;
    Lane* f_seen = in.f_seen;
    Lane* bytes = in.column_bytes;
    const Lane* valid = in.valid;
    BestCell best;
    alignas(32) Lane spill[lanes];

    // Offers the lanes of `candidates` (H of segment s in column j) in query order.
    auto offer = [&](Vec h, Vec candidates, std::uint64_t s, std::uint64_t j) {
        alignas(32) Lane mask[lanes];
        Ops::store(spill, h);
        Ops::store(mask, candidates);
        for (std::uint64_t k = 0; k < lanes; ++k) {
            if (mask[k] != 0) best.offer(spill[k], k * segments + s + 1, j + 1);
        }
    };
    auto candidates_of = [&](Vec h, Vec where) __attribute__((always_inline)) {
        const Vec best_v = Ops::splat(Lane(best.score));
        const Vec above = Ops::bit_or(Ops::cmpgt(h, best_v), Ops::bit_and(Ops::cmpeq(h, best_v), Ops::cmpgt(h, zero)));
        return Ops::bit_and(above, where);
    };

    for (std::uint64_t j = 0; j < in.len_t; ++j) {
        const Lane* row = in.profile + in.offsets[j];
        // F entering the first row and H(0, j) of the diagonal, by mode.
        Vec f;
        Vec diagonal = Ops::shift_up_1(Ops::load(h_prev + (segments - 1) * lanes));
        if constexpr (Local) {
            f = guarded ? Ops::select(lane0, v_open, v_min) : zero;
        } else {
            const std::int64_t top = std::int64_t(in.gap_open) + std::int64_t(j) * in.gap_extend;
            f = Ops::select(lane0, Ops::splat(Lane(top + in.gap_open)), v_min);
            const Lane corner = j == 0 ? Lane(0) : Lane(std::int64_t(in.gap_open) + std::int64_t(j - 1) * in.gap_extend);
            diagonal = Ops::select(lane0, Ops::splat(corner), diagonal);
        }
        Vec v_flag = zero;

        for (std::uint64_t s = 0; s < segments; ++s) {
            const std::uint64_t at = s * lanes;
            const Vec d = add(diagonal, Ops::load(row + at));
            const Vec e_s = Ops::load(e + at);
            const Vec x = Ops::max(d, f);
            Vec h = Ops::max(x, e_s);
            if constexpr (Local) h = Ops::max(h, zero);
            Ops::store(h_cur + at, h);
            // Source: horizontal when E beats both, vertical when F beats the
            // diagonal, else diagonal; a local cell of 0 stops.
            const Vec from_e = Ops::cmpgt(e_s, x);
            const Vec from_f = Ops::cmpgt(f, d);
            Vec source = Ops::select(from_e, three, Ops::select(from_f, two, one));
            if constexpr (Local) source = Ops::bit_and(source, Ops::cmpgt(h, zero));
            const Vec flags = Ops::bit_or(Ops::bit_and(v_flag, bit2), Ops::bit_and(Ops::load(h_flags + at), bit3));
            Ops::store(bytes + at, Ops::bit_or(source, flags));
            Ops::store(f_seen + at, f);
            if constexpr (Local) {
                const Vec c = candidates_of(h, Ops::load(valid + at));
                if (Ops::any(c)) offer(h, c, s, j);
            }
            const Vec h_open = add(h, v_open);
            const Vec e_extend = add(e_s, v_extend);
            Ops::store(e + at, Ops::max(e_extend, h_open));
            Ops::store(h_flags + at, not_greater(h_open, e_extend));
            const Vec f_extend = add(f, v_extend);
            v_flag = not_greater(h_open, f_extend);
            f = Ops::max(f_extend, h_open);
            diagonal = Ops::load(h_prev + at);
        }

        // F correction. A pass takes an entering F with its flags and runs
        // down the segments. A segment where no real cell gets a greater F,
        // or an equal F that extends where the cell's did not, ends the
        // correction: everything after it already holds what this F would give.
        auto correction_pass = [&]() -> bool {  // false when the correction is complete
            for (std::uint64_t s = 0; s < segments; ++s) {
                const std::uint64_t at = s * lanes;
                const Vec real = Ops::load(valid + at);
                const Vec h_old = Ops::load(h_cur + at);
                const Vec seen = Ops::load(f_seen + at);
                Vec b = Ops::load(bytes + at);
                const Vec greater = Ops::bit_and(Ops::cmpgt(f, seen), real);
                const Vec old_flag = Ops::cmpeq(Ops::bit_and(b, bit2), bit2);
                // An equal F extends when any of its arrivals extends: the
                // final F of the cell above is at least the one each carried.
                const Vec newly_extends =
                    Ops::bit_and(Ops::bit_and(Ops::cmpeq(f, seen), real), Ops::bit_andnot(old_flag, v_flag));
                const Vec changed = Ops::bit_or(greater, newly_extends);
                if (!Ops::any(changed)) return false;
                const Vec h = Ops::max(h_old, f);
                Ops::store(h_cur + at, h);
                // A raised cell takes the vertical source, and so does a
                // horizontal one whose F now ties it: the vertical gap wins
                // ties against the horizontal one.
                const Vec from_e = Ops::cmpeq(Ops::bit_and(b, three), three);
                const Vec raise = Ops::bit_and(
                    Ops::bit_or(Ops::cmpgt(f, h_old), Ops::bit_and(Ops::cmpeq(f, h_old), from_e)), real);
                b = Ops::select(raise, Ops::bit_or(Ops::bit_andnot(three, b), two), b);
                b = Ops::select(changed, Ops::bit_or(Ops::bit_andnot(bit2, b), Ops::bit_and(v_flag, bit2)), b);
                Ops::store(bytes + at, b);
                Ops::store(f_seen + at, Ops::max(seen, f));
                if constexpr (Local) {
                    if (Ops::any(raise)) {
                        const Vec c = candidates_of(h, raise);
                        if (Ops::any(c)) offer(h, c, s, j);
                    }
                }
                const Vec h_open = add(h, v_open);
                const Vec e_s = Ops::load(e + at);
                const Vec opens = Ops::cmpgt(h_open, e_s);
                Ops::store(e + at, Ops::max(e_s, h_open));
                Ops::store(h_flags + at, Ops::bit_andnot(opens, Ops::load(h_flags + at)));
                const Vec f_extend = add(f, v_extend);
                v_flag = not_greater(h_open, f_extend);
                f = Ops::max(f_extend, h_open);
            }
            return true;
        };
        const Vec f_floor = Local && !guarded ? zero : v_min;
        if (prefix_scan) {
            // With gap_open <= gap_extend <= 0 a raised H never reopens a gap
            // better than the carried one extends, so the F entering each
            // lane is the best F leaving any lower lane, carried down whole
            // lanes at S x gap_extend each; one pass settles the column.
            alignas(32) Lane leaving[lanes], leaving_flag[lanes], entering[lanes], entering_flag[lanes];
            Ops::store(leaving, f);
            Ops::store(leaving_flag, v_flag);
            Lane carry = leaving[0];
            Lane carry_flag = leaving_flag[0];
            entering[0] = Local && !guarded ? Lane(0) : lane_min;
            entering_flag[0] = 0;
            for (std::uint64_t k = 1; k < lanes; ++k) {
                entering[k] = carry;
                entering_flag[k] = carry_flag;
                // A carry that would fall below the lane type only feeds
                // lanes past the query end: it ends there like minus infinity.
                Lane through = lane_min;
                if (carry != lane_min && __builtin_add_overflow(carry, whole_lane, &through)) through = lane_min;
                if (through != lane_min && through >= leaving[k]) {
                    carry = through;
                    carry_flag = Lane(-1);
                } else {
                    carry = leaving[k];
                    carry_flag = leaving_flag[k];
                }
            }
            f = Ops::load(entering);
            v_flag = Ops::load(entering_flag);
            correction_pass();
        } else {
            // Lazy passes: F crosses one lane boundary per pass.
            for (std::uint64_t pass = 0; pass < lanes; ++pass) {
                f = Ops::select(lane0, f_floor, Ops::shift_up_1(f));
                v_flag = Ops::shift_up_1(v_flag);
                if (!correction_pass()) break;
            }
        }

        std::uint8_t* column = in.trace + (j + 1) * column_size;
        for (std::uint64_t s = 0; s < segments; ++s) {
            const std::uint64_t at = s * lanes;
            Narrow::store(column + at, Ops::bit_and(Ops::load(bytes + at), Ops::load(valid + at)));
        }
        std::swap(h_prev, h_cur);
    }

    AffineStripedEnd end;
    if constexpr (Local) {
        end.score = best.score;
        end.query_end = best.query_end;
        end.target_end = best.target_end;
    } else {
        const std::uint64_t p = in.len_q - 1;
        end.score = h_prev[(p % segments) * lanes + p / segments];
        end.query_end = in.len_q;
        end.target_end = in.len_t;
    }
    return end;
}

}  // namespace quendril::traceback::affine_striped
