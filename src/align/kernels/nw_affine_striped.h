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
// slots; padded: any context, empty sides included. The three share one body
// and differ in the empty-side answers and the slot the score is read from.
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
    // F's step from one segment to the next is max(F + gap_extend, H + gap_open)
    // with H = max(Y, F), that is max(F + max(gap_extend, gap_open), Y + gap_open):
    // one add and one max on the chain.
    const Vec f_step = Ops::splat(open > extend ? open : extend);

    Lane* prev = context.h_prev.data();
    Lane* cur = context.h_cur.data();
    Lane* e = context.e.data();
    const Lane* profile = context.profile.data();

    // Minus infinity only ever enters F: in every lane but 0 at the start of
    // a column, in lane 0 at the start of a correction pass. After one
    // segment F is at least H + gap_open, a real value in every lane that
    // holds a query position, so only the first segment of a pass needs the
    // sentinel-aware addition. Padding slots (the padded form) start at minus
    // infinity in h_prev and e and take plain additions too: whatever they
    // come to, they only ever feed padding slots (values move to higher
    // query positions only, and padding lies above every real position), so
    // no real slot and no score sees them.
    const bool scan = open <= extend && extend <= 0;
    const std::uint64_t lane_step = static_cast<std::uint64_t>(std::int64_t{extend}) * segments;
    const NwPrefixScan<Ops> prefix_scan(v, lane_step);

    const std::uint64_t columns = context.column_offsets.size();
    for (std::uint64_t j = 0; j < columns; ++j) {
        const Lane* row = profile + context.column_offsets[j];
        // Diagonal entering lane 0: H(-1, j - 1), 0 in the corner.
        const Lane corner = j == 0 ? Lane{0} : lane_plus_times<Ops>(open, extend, j - 1);
        Vec diagonal = v.with_lane0(Ops::template shift_up<1>(Ops::load(prev + (segments - 1) * lanes)), corner);
        // F entering lane 0: H(-1, j) + gap_open.
        Vec f = v.lane0_else_min(lane_plus_times<Ops>(lane_plus_times<Ops>(open, open, 1), extend, j));
        {
            const Vec e_s = Ops::load(e);
            const Vec h = Ops::max(Ops::max(Ops::add(diagonal, Ops::load(row)), e_s), f);
            Ops::store(cur, h);
            const Vec h_open = Ops::add(h, vopen);
            Ops::store(e, Ops::max(Ops::add(e_s, vextend), h_open));
            f = Ops::max(v.sentinel_add(f, vextend), h_open);
            diagonal = Ops::load(prev);
        }
#pragma GCC unroll 4
        for (std::uint64_t s = 1; s < segments; ++s) {
            const Vec e_s = Ops::load(e + s * lanes);
            const Vec y = Ops::max(Ops::add(diagonal, Ops::load(row + s * lanes)), e_s);
            const Vec h = Ops::max(y, f);
            Ops::store(cur + s * lanes, h);
            Ops::store(e + s * lanes, Ops::max(Ops::add(e_s, vextend), Ops::add(h, vopen)));
            f = Ops::max(Ops::add(f, f_step), Ops::add(y, vopen));
            diagonal = Ops::load(prev + s * lanes);
        }

        if (scan) {
            // open <= extend <= 0: F never gains from reopening inside a lane,
            // so F crossing whole lanes is F + segments x extend per lane and
            // a prefix scan settles every lane at once. One pass then runs the
            // carry down the segments: it enters segment s as the carry plus
            // s extensions (a gap reopened on the way never beats extending
            // the carried one, and what opens from an unraised cell the main
            // pass already carried). The pass ends at a segment where no lane
            // of F + extend beats H + open, which the main pass carried on.
            Vec x = prefix_scan(v, v.shift_in_min(f));
            // x (+) extend with extend <= 0: flooring at MIN - extend keeps
            // minus infinity where it is and changes no real value.
            const Vec x_floor = Ops::splat(static_cast<Lane>(lane_min - extend));
            for (std::uint64_t s = 0; s < segments; ++s) {
                const Vec h = Ops::load(cur + s * lanes);
                Ops::store(cur + s * lanes, Ops::max(h, x));
                x = Ops::add(Ops::max(x, x_floor), vextend);
                if (!Ops::any(Ops::cmpgt(x, Ops::add(h, vopen)))) break;
            }
        } else {
            // A positive extension or a cheaper reopening can carry F past a
            // segment that does not take it: `lanes` full passes, each taking
            // F one lane boundary further.
            for (std::uint64_t pass = 0; pass < lanes; ++pass) {
                f = v.shift_in_min(f);
                const Vec h0 = Ops::max(Ops::load(cur), f);
                Ops::store(cur, h0);
                f = Ops::max(v.sentinel_add(f, vextend), Ops::add(h0, vopen));
#pragma GCC unroll 4
                for (std::uint64_t s = 1; s < segments; ++s) {
                    const Vec h = Ops::load(cur + s * lanes);
                    Ops::store(cur + s * lanes, Ops::max(h, f));
                    f = Ops::max(Ops::add(f, f_step), Ops::add(h, vopen));
                }
            }
        }
        // E is left as the main pass made it: an E opened from a cell that a
        // correction raised continues a vertical gap with a horizontal one,
        // and the same two gaps the other way round (horizontal from where
        // the vertical one started, then vertical in a later column) score
        // the same and are found by that column's F.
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
