// Needleman-Wunsch kernel across targets: each lane of a vector holds a
// different target, and the query is walked symbol by symbol, so no striped
// correction pass is needed. One template over an operations policy; include
// only from the kernel translation unit of one instruction set.
#pragma once

#include <cstdint>

#include "align/kernels/nw_striped_common.h"
#include "align/kernels/sw_interleaved.h"

namespace quendril::interleaved {

// Global scores of up to Ops::lanes targets against one query (query_length
// >= 1), a gap of k symbols scoring gap_open + (k - 1) x gap_extend:
//   E(i, j) = max(E(i, j-1) + gap_extend, H(i, j-1) + gap_open)
//   F(i, j) = max(F(i-1, j) + gap_extend, H(i-1, j) + gap_open)
//   H(i, j) = max(H(i-1, j-1) + s(i, j), E(i, j), F(i, j))
// with H(-1, -1) = 0, H(i, -1) = gap_open + i x gap_extend and
// H(-1, j) = gap_open + j x gap_extend. s(i, j) comes from `substitution`
// (see sw_interleaved.h) for `columns` columns (lane l of column j is target
// l's position j; what lies past a target's end never reaches its score);
// `ends` holds each lane's last column (-1 for a lane without a target).
// `h` and `e` are work vectors of query_length x lanes entries. The score of
// lane l is written to scores[l] when its last column has been computed.
// Lanes never mix, so the values a lane takes after its last column (which
// may wrap) touch no other lane; the callers keep every real value, and one
// gap more on either side, inside the lane type.
template <class Ops, bool Linear, class Substitution>
void nw_interleaved_scores_body(Substitution& substitution, std::uint64_t query_length,
                                const typename Ops::Lane* ends, std::uint64_t columns, typename Ops::Lane gap_open,
                                typename Ops::Lane gap_extend, typename Ops::Lane* h, typename Ops::Lane* e,
                                std::int64_t* scores) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;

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
        const auto symbols = substitution.column(j);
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
            if constexpr (!decltype(first)::value && !Linear) {
                gap_left = Ops::max(Ops::add(Ops::load(e + i * lanes), vextend), left_open);
            }
            up = Ops::max(Ops::add(diagonal, substitution.at(symbols, i)), Ops::max(gap_left, f));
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

    // Columns j and j + 1 (j >= 1) in one walk down the query: cell
    // (i, j + 1) follows cell (i, j) at once, so the two vertical dependency
    // chains overlap and h and e are read and written once per two columns.
    auto column_pair = [&](std::uint64_t j) __attribute__((always_inline)) {
        const auto symbols_a = substitution.column(j);
        const auto symbols_b = substitution.column(j + 1);
        const Lane top_a = striped::lane_plus_times<Ops>(gap_open, gap_extend, j);
        const Lane top_b = striped::lane_plus_times<Ops>(gap_open, gap_extend, j + 1);
        Vec diagonal_a = Ops::splat(striped::lane_plus_times<Ops>(gap_open, gap_extend, j - 1));
        Vec diagonal_b = Ops::splat(top_a);
        auto opened = [&](Lane top) {
            return Ops::splat(static_cast<Lane>(static_cast<std::uint64_t>(std::int64_t{top}) +
                                                static_cast<std::uint64_t>(std::int64_t{gap_open})));
        };
        Vec f_a = opened(top_a);
        Vec f_b = opened(top_b);
        Vec up_a;
        Vec up_b;
        if constexpr (Linear) {
            // With a linear gap E and F are one gap below their neighbour
            // (E(i, j - 1) <= H(i, j - 1)): one gap on the larger of the two,
            // and no e. Row 0's upper neighbours are the top border.
            up_a = Ops::splat(top_a);
            up_b = Ops::splat(top_b);
#pragma GCC unroll 2
            for (std::uint64_t i = 0; i < query_length; ++i) {
                const Vec left = Ops::load(h + i * lanes);
                up_a = Ops::max(Ops::add(diagonal_a, substitution.at(symbols_a, i)),
                                Ops::add(Ops::max(left, up_a), vopen));
                diagonal_a = left;
                up_b = Ops::max(Ops::add(diagonal_b, substitution.at(symbols_b, i)),
                                Ops::add(Ops::max(up_a, up_b), vopen));
                diagonal_b = up_a;
                Ops::store(h + i * lanes, up_b);
            }
        } else {
            auto cells = [&](std::uint64_t i) __attribute__((always_inline)) {
                const Vec left = Ops::load(h + i * lanes);
                const Vec gap_a = Ops::max(Ops::add(Ops::load(e + i * lanes), vextend), Ops::add(left, vopen));
                up_a = Ops::max(Ops::add(diagonal_a, substitution.at(symbols_a, i)), Ops::max(gap_a, f_a));
                diagonal_a = left;
                const Vec gap_b = Ops::max(Ops::add(gap_a, vextend), Ops::add(up_a, vopen));
                up_b = Ops::max(Ops::add(diagonal_b, substitution.at(symbols_b, i)), Ops::max(gap_b, f_b));
                diagonal_b = up_a;
                Ops::store(h + i * lanes, up_b);
                Ops::store(e + i * lanes, gap_b);
            };
            cells(0);
#pragma GCC unroll 2
            for (std::uint64_t i = 1; i < query_length; ++i) {
                f_a = Ops::max(Ops::add(f_a, vextend), Ops::add(up_a, vopen));
                f_b = Ops::max(Ops::add(f_b, vextend), Ops::add(up_b, vopen));
                cells(i);
            }
        }
        result = Ops::select(Ops::cmpeq(end_columns, Ops::splat(static_cast<Lane>(j))), up_a, result);
        result = Ops::select(Ops::cmpeq(end_columns, Ops::splat(static_cast<Lane>(j + 1))), up_b, result);
    };

    if (columns > 0) column(0, std::true_type{});
    std::uint64_t j = 1;
    for (; j + 1 < columns; j += 2) column_pair(j);
    if (j < columns) column(j, std::false_type{});

    alignas(32) Lane out[lanes];
    Ops::store(out, result);
    for (std::uint64_t l = 0; l < lanes; ++l) scores[l] = std::int64_t{out[l]};
}

template <class Ops, class Substitution>
void nw_interleaved_dispatch(Substitution& substitution, std::uint64_t query_length, const typename Ops::Lane* ends,
                             std::uint64_t columns, typename Ops::Lane gap_open, typename Ops::Lane gap_extend,
                             typename Ops::Lane* h, typename Ops::Lane* e, std::int64_t* scores) {
    if (gap_open == gap_extend) {
        nw_interleaved_scores_body<Ops, true>(substitution, query_length, ends, columns, gap_open, gap_extend, h, e,
                                              scores);
    } else {
        nw_interleaved_scores_body<Ops, false>(substitution, query_length, ends, columns, gap_open, gap_extend, h, e,
                                               scores);
    }
}

template <class Ops>
void nw_interleaved_scores(const typename Ops::Lane* query, std::uint64_t query_length,
                           const typename Ops::Lane* targets, const typename Ops::Lane* ends, std::uint64_t columns,
                           typename Ops::Lane match, typename Ops::Lane mismatch, typename Ops::Lane gap_open,
                           typename Ops::Lane gap_extend, typename Ops::Lane* h, typename Ops::Lane* e,
                           std::int64_t* scores) {
    TokenSubstitution<Ops> substitution{query, targets, Ops::splat(match), Ops::splat(mismatch)};
    nw_interleaved_dispatch<Ops>(substitution, query_length, ends, columns, gap_open, gap_extend, h, e, scores);
}

}  // namespace quendril::interleaved
