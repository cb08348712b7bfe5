// Needleman-Wunsch kernel across targets: each lane of a vector holds a
// different target, and the query is walked symbol by symbol, so no striped
// correction pass is needed. One template over an operations policy; include
// only from the kernel translation unit of one instruction set.
#pragma once

#include <cstdint>

#include "align/kernels/nw_striped_common.h"

namespace quendril::interleaved {

// Global scores of up to Ops::lanes targets against one query (query_length
// >= 1; `query` holds each query token splatted over the lanes, query_length
// x lanes entries), a gap of k symbols scoring gap_open + (k - 1) x gap_extend:
//   E(i, j) = max(E(i, j-1) + gap_extend, H(i, j-1) + gap_open)
//   F(i, j) = max(F(i-1, j) + gap_extend, H(i-1, j) + gap_open)
//   H(i, j) = max(H(i-1, j-1) + s(i, j), E(i, j), F(i, j))
// with H(-1, -1) = 0, H(i, -1) = gap_open + i x gap_extend and
// H(-1, j) = gap_open + j x gap_extend. `targets` holds `columns` x lanes
// tokens, column after column (lane l of column j is token j of target l;
// tokens at or past a target's end are -1, which no query token equals);
// `ends` holds each lane's last column (-1 for a lane without a target).
// `h` and `e` are work vectors of query_length x lanes entries. The score of
// lane l is written to scores[l] when its last column has been computed.
// Lanes never mix, so the values a lane takes after its last column (which
// may wrap) touch no other lane; the callers keep every real value, and one
// gap more on either side, inside the lane type.
template <class Ops>
void nw_interleaved_scores(const typename Ops::Lane* query, std::uint64_t query_length,
                           const typename Ops::Lane* targets, const typename Ops::Lane* ends, std::uint64_t columns,
                           typename Ops::Lane match, typename Ops::Lane mismatch, typename Ops::Lane gap_open,
                           typename Ops::Lane gap_extend, typename Ops::Lane* h, typename Ops::Lane* e,
                           std::int64_t* scores) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;

    const Vec vmatch = Ops::splat(match);
    const Vec vmismatch = Ops::splat(mismatch);
    const Vec vopen = Ops::splat(gap_open);
    const Vec vextend = Ops::splat(gap_extend);
    const Vec end_columns = Ops::load(ends);
    Vec result = Ops::zero();

    // First column H(i, -1) in every lane.
    for (std::uint64_t i = 0; i < query_length; ++i) {
        Ops::store(h + i * lanes, Ops::splat(striped::lane_plus_times<Ops>(gap_open, gap_extend, i)));
    }

    // One column: `first` has no E to extend yet (E(i, 0) = H(i, -1) + gap_open).
    auto column = [&](std::uint64_t j, auto first) __attribute__((always_inline)) {
        const Vec symbols = Ops::load(targets + j * lanes);
        // H(-1, j - 1) enters row 0 diagonally; F(0, j) opens from H(-1, j).
        Vec diagonal = Ops::splat(j == 0 ? Lane{0} : striped::lane_plus_times<Ops>(gap_open, gap_extend, j - 1));
        const Lane top = striped::lane_plus_times<Ops>(gap_open, gap_extend, j);
        Vec f = Ops::splat(static_cast<Lane>(static_cast<std::uint64_t>(std::int64_t{top}) +
                                             static_cast<std::uint64_t>(std::int64_t{gap_open})));
        Vec up;
        // Cell (i, j); F(i, j) is in `f`, H(i - 1, j - 1) in `diagonal`.
        auto cell = [&](std::uint64_t i) __attribute__((always_inline)) {
            const Vec left = Ops::load(h + i * lanes);
            const Vec left_open = Ops::add(left, vopen);
            Vec gap_left = left_open;
            if constexpr (!decltype(first)::value) {
                gap_left = Ops::max(Ops::add(Ops::load(e + i * lanes), vextend), left_open);
            }
            const Vec substitution = Ops::select(Ops::cmpeq(Ops::load(query + i * lanes), symbols), vmatch, vmismatch);
            up = Ops::max(Ops::add(diagonal, substitution), Ops::max(gap_left, f));
            diagonal = left;
            Ops::store(h + i * lanes, up);
            Ops::store(e + i * lanes, gap_left);
        };
        cell(0);
#pragma GCC unroll 4
        for (std::uint64_t i = 1; i < query_length; ++i) {
            f = Ops::max(Ops::add(f, vextend), Ops::add(up, vopen));
            cell(i);
        }
        // `up` is H(query_length - 1, j): the score of lanes that end here.
        result = Ops::select(Ops::cmpeq(end_columns, Ops::splat(static_cast<Lane>(j))), up, result);
    };

    if (columns > 0) column(0, std::true_type{});
    for (std::uint64_t j = 1; j < columns; ++j) column(j, std::false_type{});

    alignas(32) Lane out[lanes];
    Ops::store(out, result);
    for (std::uint64_t l = 0; l < lanes; ++l) scores[l] = std::int64_t{out[l]};
}

}  // namespace quendril::interleaved
