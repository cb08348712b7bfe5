// Needleman-Wunsch linear-gap striped (Farrar) kernel, one template over an
// operations policy. Include only from the kernel translation unit of one
// instruction set.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "align/context/linear_context.h"
#include "align/kernels/nw_striped_common.h"

namespace quendril::striped {

// Global score of the context's query against the target positions of its
// column offsets: H(i, j) = max(H(i-1, j-1) + s, H(i, j-1) + gap, H(i-1, j) + gap)
// from the boundary H(i, -1) = gap x (i + 1), H(-1, j) = gap x (j + 1).
// Writes only h_prev and h_cur; returns the known score when solved.
template <class Ops>
std::int64_t nw_linear_striped_score(SwLinearContext<typename Ops::Lane>& context) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;
    constexpr Lane lane_min = std::numeric_limits<Lane>::min();

    if (context.solved) return context.known_score;
    const Lane gap = context.gap;
    const std::uint64_t len_q = context.query_length;
    if (len_q == 0 || context.target_length == 0) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(std::int64_t{gap}) *
                                         (len_q + context.target_length));
    }
    const std::uint64_t segments = context.segment_count;

    // First column H(p, -1); padding slots start at minus infinity.
    Lane* prev = context.h_prev.data();
    Lane* cur = context.h_cur.data();
    for (std::uint64_t s = 0; s < segments; ++s) {
        for (std::uint64_t l = 0; l < lanes; ++l) {
            const std::uint64_t p = s + l * segments;
            prev[s * lanes + l] = p < len_q ? lane_times<Ops>(gap, p + 1) : lane_min;
        }
    }
    fill_entries<Ops>(cur, context.h_cur.size(), lane_min);

    const NwLaneVectors<Ops> v;
    const Vec vgap = Ops::splat(gap);
    const Lane* profile = context.profile.data();
    const std::uint64_t columns = context.column_offsets.size();
    // F crossing k whole lanes carries k x segments gap steps (gap <= 0 only).
    const std::uint64_t lane_step = static_cast<std::uint64_t>(std::int64_t{gap}) * segments;
    const NwPrefixScan<Ops> prefix_scan(v, lane_step);

    for (std::uint64_t j = 0; j < columns; ++j) {
        const Lane* row = profile + context.column_offsets[j];
        // Diagonal of segment 0: the last segment moved up one lane, lane 0
        // from the row above the matrix, H(-1, j - 1) = gap x j.
        Vec diagonal = v.with_lane0(Ops::template shift_up<1>(Ops::load(prev + (segments - 1) * lanes)),
                                    lane_times<Ops>(gap, j));
        // F entering lane 0 is H(-1, j) + gap; the other lanes wait for the correction.
        Vec f = v.lane0_else_min(lane_times<Ops>(gap, j + 2));
#pragma GCC unroll 4
        for (std::uint64_t s = 0; s < segments; ++s) {
            const Vec up = Ops::load(prev + s * lanes);
            const Vec h = Ops::max(Ops::max(Ops::add(diagonal, Ops::load(row + s * lanes)), Ops::add(up, vgap)), f);
            Ops::store(cur + s * lanes, h);
            f = Ops::add(h, vgap);
            diagonal = up;
        }

        if (gap > 0) {
            // Lazy-F: each pass carries F across one more lane boundary.
            for (std::uint64_t pass = 0; pass < lanes; ++pass) {
                f = v.shift_in_min(f);
                bool raised = false;
                for (std::uint64_t s = 0; s < segments; ++s) {
                    Vec h = Ops::load(cur + s * lanes);
                    if (!raised) raised = Ops::any(Ops::cmpgt(f, h));
                    h = Ops::max(h, f);
                    Ops::store(cur + s * lanes, h);
                    f = Ops::add(h, vgap);
                }
                if (!raised) break;
            }
        } else {
            // Prefix scan: lane l receives the best F that left any lower
            // lane, carried across the whole lanes in between; one pass then
            // runs it down the segments. A segment that F does not raise ends
            // the pass: the main pass left every later segment at least this
            // one's value plus the gap, which is all F would carry on.
            // The raised H is a real value in every lane that holds a query
            // position, so its plain sum with the gap is too.
            Vec x = prefix_scan(v, v.shift_in_min(f));
            for (std::uint64_t s = 0; s < segments; ++s) {
                Vec h = Ops::load(cur + s * lanes);
                if (!Ops::any(Ops::cmpgt(x, h))) break;
                h = Ops::max(h, x);
                Ops::store(cur + s * lanes, h);
                x = Ops::add(h, vgap);
            }
        }
        std::swap(prev, cur);
    }
    // `prev` holds the last column (the first-column boundary without columns).
    const std::uint64_t last = len_q - 1;
    return static_cast<std::int64_t>(prev[(last % segments) * lanes + last / segments]);
}

}  // namespace quendril::striped
