// Needleman-Wunsch affine-gap striped (Farrar) kernel, one template over an
// operations policy and the three forms of the query layout. Include only
// from the kernel translation unit of one instruction set.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>

#include "align/context/affine_context.h"
#include "align/context/nw_affine_boundary.h"
#include "align/kernels/nw_striped_common.h"

namespace quendril::striped {

// filled_square: no padding slots and len_q == len_t; filled: no padding
// slots; padded: any context, empty sides included.
enum class NwAffineForm { filled_square, filled, padded };

template <class Ops>
void nw_affine_boundary_init(AffinePairContext<typename Ops::Lane>& context) {
    using Lane = typename Ops::Lane;
    if constexpr (sizeof(Lane) == 1) nw_affine_boundary_init_i8(context);
    else if constexpr (sizeof(Lane) == 2) nw_affine_boundary_init_i16(context);
    else if constexpr (sizeof(Lane) == 4) nw_affine_boundary_init_i32(context);
    else nw_affine_boundary_init_i64(context);
}

// Global affine score, a gap of k symbols scoring gap_open + (k - 1) x gap_extend:
//   H(i, j) = max(H(i-1, j-1) + s(i, j), E(i, j), F(i, j))
//   E(i, j+1) = max(E(i, j) + gap_extend, H(i, j) + gap_open)   (carried across columns)
//   F(i+1, j) = max(F(i, j) + gap_extend, H(i, j) + gap_open)   (within a column)
// from the first column set up by nw_affine_boundary_init and the row above
// the matrix H(-1, j) = gap_open + j x gap_extend. Overwrites h_prev, h_cur, e.
template <class Ops, NwAffineForm Form>
std::int64_t nw_affine_striped_score(AffinePairContext<typename Ops::Lane>& context) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;
    constexpr Lane lane_min = std::numeric_limits<Lane>::min();
    // Padding slots start at minus infinity in h_prev and e, so every
    // addition that can meet them must keep it; without padding no H, E or
    // diagonal value is ever minus infinity and plain additions serve.
    constexpr bool padded = Form == NwAffineForm::padded;

    const Lane open = context.gap_open;
    const Lane extend = context.gap_extend;
    const std::uint64_t len_q = context.query_length;
    const std::uint64_t len_t = context.target_length;
    if constexpr (Form != NwAffineForm::filled_square) {
        if (len_q == 0 && len_t == 0) return 0;
        if (len_q == 0) return std::int64_t{lane_plus_times<Ops>(open, extend, len_t - 1)};
        if (len_t == 0) return std::int64_t{lane_plus_times<Ops>(open, extend, len_q - 1)};
    }

    nw_affine_boundary_init<Ops>(context);
    fill_entries<Ops>(context.h_cur.data(), context.h_cur.size(), lane_min);

    const std::uint64_t segments = context.segment_count;
    const NwLaneVectors<Ops> v;
    const Vec vopen = Ops::splat(open);
    const Vec vextend = Ops::splat(extend);
    auto add_maybe_min = [&](Vec x, Vec d) __attribute__((always_inline)) {
        if constexpr (padded) return v.sentinel_add(x, d);
        else return Ops::add(x, d);
    };

    Lane* prev = context.h_prev.data();
    Lane* cur = context.h_cur.data();
    Lane* e = context.e.data();
    const Lane* profile = context.profile.data();

    // One correction pass with the incoming F: raise H where F beats it and
    // E where the raised H opens a better gap; F runs on down the segments.
    // With `may_stop` the pass ends at a segment that F does not raise and
    // whose next F is the main pass's own, h + gap_open: from there on F
    // stays at or below the main pass's F, which every later H already holds.
    auto correct = [&](Vec f, bool may_stop) __attribute__((always_inline)) {
        for (std::uint64_t s = 0; s < segments; ++s) {
            Vec h = Ops::load(cur + s * lanes);
            const bool raised = Ops::any(Ops::cmpgt(f, h));
            if (raised) {
                h = Ops::max(h, f);
                Ops::store(cur + s * lanes, h);
                Ops::store(e + s * lanes, Ops::max(Ops::load(e + s * lanes), add_maybe_min(h, vopen)));
            }
            const Vec f_extended = v.sentinel_add(f, vextend);
            const Vec h_open = add_maybe_min(h, vopen);
            if (may_stop && !raised && !Ops::any(Ops::cmpgt(f_extended, h_open))) break;
            f = Ops::max(f_extended, h_open);
        }
        return f;
    };
    // open <= extend <= 0: F never gains from reopening inside a lane, so F
    // crossing whole lanes is F + segments x extend per lane and a prefix
    // scan settles every lane at once. Otherwise one pass per lane boundary.
    const bool scan = open <= extend && extend <= 0;
    const std::uint64_t lane_step = static_cast<std::uint64_t>(std::int64_t{extend}) * segments;

    const std::uint64_t columns = context.column_offsets.size();
    for (std::uint64_t j = 0; j < columns; ++j) {
        const Lane* row = profile + context.column_offsets[j];
        // Diagonal entering lane 0: H(-1, j - 1), 0 in the corner.
        const Lane corner = j == 0 ? Lane{0} : lane_plus_times<Ops>(open, extend, j - 1);
        Vec diagonal = v.with_lane0(Ops::template shift_up<1>(Ops::load(prev + (segments - 1) * lanes)), corner);
        // F entering lane 0: H(-1, j) + gap_open.
        Vec f = v.lane0_else_min(lane_plus_times<Ops>(lane_plus_times<Ops>(open, open, 1), extend, j));
#pragma GCC unroll 4
        for (std::uint64_t s = 0; s < segments; ++s) {
            const Vec e_s = Ops::load(e + s * lanes);
            const Vec h = Ops::max(Ops::max(add_maybe_min(diagonal, Ops::load(row + s * lanes)), e_s), f);
            Ops::store(cur + s * lanes, h);
            const Vec h_open = add_maybe_min(h, vopen);
            Ops::store(e + s * lanes, Ops::max(add_maybe_min(e_s, vextend), h_open));
            f = Ops::max(v.sentinel_add(f, vextend), h_open);
            diagonal = Ops::load(prev + s * lanes);
        }

        if (scan) {
            correct(nw_prefix_scan<Ops>(v, v.shift_in_min(f), lane_step), true);
        } else {
            // A positive extension or a cheaper reopening can carry F past a
            // segment that does not take it, so every pass runs to the end.
            for (std::uint64_t pass = 0; pass < lanes; ++pass) f = correct(v.shift_in_min(f), false);
        }
        std::swap(prev, cur);
    }
    if constexpr (Form == NwAffineForm::filled_square) {
        return std::int64_t{prev[segments * lanes - 1]};
    } else {
        const std::uint64_t last = len_q - 1;
        return std::int64_t{prev[(last % segments) * lanes + last / segments]};
    }
}

}  // namespace quendril::striped
