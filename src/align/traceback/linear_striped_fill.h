// The striped global linear fill with direction bytes: one template over an
// operations policy and a byte-narrowing policy. Include only from the
// kernel translation unit of one instruction set.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>

#include "align/traceback/linear_striped_buffers.h"

namespace quendril::traceback::linear_striped {

// Direction codes, as the walk reads them: 1 diagonal, 2 up ('D'), 3 left ('I').
template <class Ops, class Narrow>
std::int64_t nw_fill(const LinearStripedFill<typename Ops::Lane>& in) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;
    const std::uint64_t segments = in.segments;
    const std::uint64_t column_size = segments * lanes;
    const Lane lane_min = std::numeric_limits<Lane>::min();

    const Vec v_gap = Ops::splat(in.gap);
    const Vec v_min = Ops::splat(lane_min);
    const Vec one = Ops::splat(1), two = Ops::splat(2), three = Ops::splat(3);
    alignas(32) Lane lane0_bits[lanes] = {};
    lane0_bits[0] = Lane(-1);
    const Vec lane0 = Ops::load(lane0_bits);

    Lane* h_prev = in.h_prev;
    Lane* h_cur = in.h_cur;
    Lane* sources = in.sources;
    const Lane* valid = in.valid;

    // Only lanes past the query end ever hold the lane minimum or a sum
    // that left the lane type, and they feed only such lanes: F moves up
    // one lane per pass and the diagonal of segment 0 comes from the lane
    // below. So the real cells need no guard against minus infinity.
    for (std::uint64_t j = 0; j < in.len_t; ++j) {
        const Lane* row = in.profile + in.offsets[j];
        std::uint8_t* column = in.trace + (j + 1) * column_size;
        // H(0, j) = j x gap on the diagonal of the first row; F entering the
        // first row is H(0, j + 1) + gap.
        Vec diagonal = Ops::select(lane0, Ops::splat(Lane(std::int64_t(j) * in.gap)),
                                   Ops::shift_up_1(Ops::load(h_prev + (segments - 1) * lanes)));
        Vec f = Ops::select(lane0, Ops::splat(Lane(std::int64_t(j + 2) * in.gap)), v_min);
        for (std::uint64_t s = 0; s < segments; ++s) {
            const std::uint64_t at = s * lanes;
            const Vec d = Ops::add(diagonal, Ops::load(row + at));
            const Vec e = Ops::add(Ops::load(h_prev + at), v_gap);
            const Vec x = Ops::max(d, f);
            const Vec h = Ops::max(x, e);
            Ops::store(h_cur + at, h);
            // Left when E beats both, up when F beats the diagonal, else diagonal.
            const Vec source = Ops::select(Ops::cmpgt(e, x), three, Ops::select(Ops::cmpgt(f, d), two, one));
            Ops::store(sources + at, source);
            Narrow::store(column + at, source);
            f = Ops::add(h, v_gap);
            diagonal = Ops::load(h_prev + at);
        }
        // Lazy correction: F crosses one lane boundary per pass. A cell whose
        // H the arriving F beats takes it, and so does a left cell that F
        // only ties (up wins ties against left); F then leaves from the new H.
        bool done = false;
        for (std::uint64_t pass = 0; pass < lanes && !done; ++pass) {
            f = Ops::select(lane0, v_min, Ops::shift_up_1(f));
            for (std::uint64_t s = 0; s < segments; ++s) {
                const std::uint64_t at = s * lanes;
                const Vec h_old = Ops::load(h_cur + at);
                const Vec src = Ops::load(sources + at);
                const Vec raise = Ops::cmpgt(f, h_old);
                const Vec take = Ops::bit_and(
                    Ops::bit_or(raise, Ops::bit_and(Ops::cmpeq(f, h_old), Ops::cmpeq(src, three))),
                    Ops::load(valid + at));
                if (!Ops::any(take)) {
                    done = true;
                    break;
                }
                const Vec h = Ops::max(h_old, f);
                Ops::store(h_cur + at, h);
                const Vec updated = Ops::select(take, two, src);
                Ops::store(sources + at, updated);
                Narrow::store(column + at, updated);
                f = Ops::add(h, v_gap);
            }
        }
        std::swap(h_prev, h_cur);
    }
    const std::uint64_t p = in.len_q - 1;
    return h_prev[(p % segments) * lanes + p / segments];
}

}  // namespace quendril::traceback::linear_striped
