// Striped last row of the linear-gap global recurrence, one template over an
// operations policy: the Hirschberg passes on long spans. Include only from
// the kernel translation unit of one instruction set.
#pragma once

#include <cstdint>
#include <utility>

#include "align/kernels/aligned_storage.h"
#include "align/kernels/nw_striped_common.h"

namespace quendril::linear_space {

// out[k] = global score of rows[0 .. m) against cols[0 .. k), k = 0..n, for a
// gap score of 0 or less. The columns are the striped dimension and the rows
// the outer loop, so after the last row the striped vector holds the whole
// answer. Symbols are compared for equality in the lane type, so no profile
// is built; n >= 1.
template <class Ops>
void nw_last_row_striped(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                         typename Ops::Lane match, typename Ops::Lane mismatch, typename Ops::Lane gap,
                         typename Ops::Lane* out) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    using striped::lane_times;
    constexpr std::uint64_t lanes = Ops::lanes;
    constexpr Lane lane_min = striped::NwLaneVectors<Ops>::lane_min;

    const std::uint64_t segments = (n + lanes - 1) / lanes;
    const std::size_t size = static_cast<std::size_t>(segments * lanes);
    AlignedVector<Lane> prev_store(size), cur_store(size), symbols(size);
    Lane* prev = prev_store.data();
    Lane* cur = cur_store.data();
    // Row 0, H(0, p + 1) = (p + 1) x gap; padding slots (positions n and on,
    // the top lanes of the last segments) never feed a real position.
    for (std::uint64_t s = 0; s < segments; ++s) {
        for (std::uint64_t l = 0; l < lanes; ++l) {
            const std::uint64_t p = s + l * segments;
            prev[s * lanes + l] = p < n ? lane_times<Ops>(gap, p + 1) : lane_min;
            symbols[s * lanes + l] = p < n ? static_cast<Lane>(cols[p]) : Lane{0};
        }
    }

    const striped::NwLaneVectors<Ops> v;
    const Vec vgap = Ops::splat(gap);
    const Vec vmatch = Ops::splat(match);
    const Vec vmismatch = Ops::splat(mismatch);
    const striped::NwPrefixScan<Ops> prefix_scan(
        v, static_cast<std::uint64_t>(std::int64_t{gap}) * segments);

    for (std::uint64_t i = 1; i <= m; ++i) {
        const Vec symbol = Ops::splat(static_cast<Lane>(rows[i - 1]));
        // Diagonal of segment 0: the last segment moved up one lane, lane 0
        // from column 0, H(i - 1, 0) = (i - 1) x gap.
        Vec diagonal = v.with_lane0(Ops::template shift_up<1>(Ops::load(prev + (segments - 1) * lanes)),
                                    lane_times<Ops>(gap, i - 1));
        // F entering position 0 is H(i, 0) + gap; later lanes wait for the scan.
        Vec f = v.lane0_else_min(lane_times<Ops>(gap, i + 1));
#pragma GCC unroll 4
        for (std::uint64_t s = 0; s < segments; ++s) {
            const Vec up = Ops::load(prev + s * lanes);
            const Vec score = Ops::select(Ops::cmpeq(Ops::load(symbols.data() + s * lanes), symbol), vmatch, vmismatch);
            const Vec h = Ops::max(Ops::max(Ops::add(diagonal, score), Ops::add(up, vgap)), f);
            Ops::store(cur + s * lanes, h);
            f = Ops::add(h, vgap);
            diagonal = up;
        }
        // F across lane boundaries: the prefix scan hands each lane the best
        // F of the lower lanes, and one pass runs it down the segments until
        // a segment is left unchanged (every later one already holds at
        // least that segment's value plus the gap).
        Vec x = prefix_scan(v, v.shift_in_min(f));
        for (std::uint64_t s = 0; s < segments; ++s) {
            Vec h = Ops::load(cur + s * lanes);
            if (!Ops::any(Ops::cmpgt(x, h))) break;
            h = Ops::max(h, x);
            Ops::store(cur + s * lanes, h);
            x = Ops::add(h, vgap);
        }
        std::swap(prev, cur);
    }
    out[0] = lane_times<Ops>(gap, m);
    for (std::uint64_t p = 0; p < n; ++p) out[p + 1] = prev[(p % segments) * lanes + p / segments];
}

}  // namespace quendril::linear_space
