// Smith-Waterman kernel across targets: each lane of a vector holds a
// different target, and the query is walked symbol by symbol, so no striped
// correction pass is needed. One template over an operations policy; include
// only from the kernel translation unit of one instruction set.
#pragma once

#include <cstdint>

namespace quendril::interleaved {

// Best local scores of `count` targets (at most Ops::lanes, in ascending
// order of length, lengths >= 1) against one query (query_length >= 1; `query`
// holds each query token splatted over the lanes, query_length x lanes
// entries), with gap scores of 0 or less:
//   E(i, j) = max(E(i, j-1) + gap_extend, H(i, j-1) + gap_open)
//   F(i, j) = max(F(i-1, j) + gap_extend, H(i-1, j) + gap_open)
//   H(i, j) = max(H(i-1, j-1) + s(i, j), E(i, j), F(i, j), 0)
// H is 0 outside the matrix; E and F start at 0 there, which changes no H
// since a gap value of 0 or less never beats H's floor of 0. `targets` holds
// columns x lanes tokens, column after column (lane l of column j is token j
// of target l; what lies past a target's end is never counted). `h` and `e`
// are work vectors of query_length x lanes entries. scores[l] is the best H
// of lane l up to its last column.
template <class Ops, bool Linear>
void sw_interleaved_scores_body(const typename Ops::Lane* query, std::uint64_t query_length,
                           const typename Ops::Lane* targets, const std::uint64_t* lengths, std::uint64_t count,
                           typename Ops::Lane match, typename Ops::Lane mismatch, typename Ops::Lane gap_open,
                           typename Ops::Lane gap_extend, typename Ops::Lane* h, typename Ops::Lane* e,
                           std::int64_t* scores) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;

    const Vec zero = Ops::zero();
    const Vec vmatch = Ops::splat(match);
    const Vec vmismatch = Ops::splat(mismatch);
    const Vec vopen = Ops::splat(gap_open);
    const Vec vextend = Ops::splat(gap_extend);
    for (std::uint64_t i = 0; i < query_length * lanes; i += lanes) {
        Ops::store(h + i, zero);
        Ops::store(e + i, zero);
    }

    // Lanes still inside their target; a column's maxima count only there.
    alignas(32) Lane active[lanes];
    for (std::uint64_t l = 0; l < lanes; ++l) active[l] = l < count ? Lane(-1) : Lane(0);
    Vec active_mask = Ops::load(active);
    std::uint64_t next_end = 0;  // lanes below it have ended
    Vec best = zero;
    const std::uint64_t columns = count == 0 ? 0 : lengths[count - 1];

    // The mask of the lanes still inside their target at column j.
    auto mask_at = [&](std::uint64_t j) __attribute__((always_inline)) {
        if (next_end < count && lengths[next_end] == j) {
            while (next_end < count && lengths[next_end] == j) active[next_end++] = 0;
            active_mask = Ops::load(active);
        }
        return active_mask;
    };

    // One column alone (the last of an odd count).
    auto column = [&](std::uint64_t j) __attribute__((always_inline)) {
        const Vec mask = mask_at(j);
        const Vec symbols = Ops::load(targets + j * lanes);
        Vec diagonal = zero;
        Vec f = zero;
        Vec up = zero;
        Vec column_best = zero;
#pragma GCC unroll 4
        for (std::uint64_t i = 0; i < query_length; ++i) {
            const Vec left = Ops::load(h + i * lanes);
            const Vec gap_left = Linear ? Ops::add(left, vopen)
                                        : Ops::max(Ops::add(Ops::load(e + i * lanes), vextend), Ops::add(left, vopen));
            f = Ops::max(Ops::add(f, vextend), Ops::add(up, vopen));
            const Vec substitution = Ops::select(Ops::cmpeq(Ops::load(query + i * lanes), symbols), vmatch, vmismatch);
            up = Ops::max(Ops::max(Ops::add(diagonal, substitution), zero), Ops::max(gap_left, f));
            column_best = Ops::max(column_best, up);
            diagonal = left;
            Ops::store(h + i * lanes, up);
            Ops::store(e + i * lanes, gap_left);
        }
        best = Ops::max(best, Ops::bit_and(column_best, mask));
    };

    // Columns j and j + 1 in one walk down the query: the second column's
    // cell (i, j + 1) follows cell (i, j) at once, so the two vertical
    // dependency chains overlap and h and e are read and written once per
    // two columns.
    auto column_pair = [&](std::uint64_t j) __attribute__((always_inline)) {
        const Vec mask_a = mask_at(j);
        const Vec mask_b = mask_at(j + 1);
        const Vec symbols_a = Ops::load(targets + j * lanes);
        const Vec symbols_b = Ops::load(targets + (j + 1) * lanes);
        Vec diagonal_a = zero;
        Vec diagonal_b = zero;
        Vec f_a = zero;
        Vec f_b = zero;
        Vec up_a = zero;
        Vec up_b = zero;
        Vec best_a = zero;
        Vec best_b = zero;
#pragma GCC unroll 2
        for (std::uint64_t i = 0; i < query_length; ++i) {
            const Vec symbol = Ops::load(query + i * lanes);
            const Vec left = Ops::load(h + i * lanes);
            // With a linear gap E and F are one gap below their neighbour
            // (E(i, j - 1) <= H(i, j - 1)), so e is neither read nor written.
            const Vec gap_a = Linear ? Ops::add(left, vopen)
                                     : Ops::max(Ops::add(Ops::load(e + i * lanes), vextend), Ops::add(left, vopen));
            f_a = Linear ? Ops::add(up_a, vopen) : Ops::max(Ops::add(f_a, vextend), Ops::add(up_a, vopen));
            const Vec substitution_a = Ops::select(Ops::cmpeq(symbol, symbols_a), vmatch, vmismatch);
            up_a = Ops::max(Ops::max(Ops::add(diagonal_a, substitution_a), zero), Ops::max(gap_a, f_a));
            best_a = Ops::max(best_a, up_a);
            diagonal_a = left;
            const Vec gap_b = Linear ? Ops::add(up_a, vopen) : Ops::max(Ops::add(gap_a, vextend), Ops::add(up_a, vopen));
            f_b = Linear ? Ops::add(up_b, vopen) : Ops::max(Ops::add(f_b, vextend), Ops::add(up_b, vopen));
            const Vec substitution_b = Ops::select(Ops::cmpeq(symbol, symbols_b), vmatch, vmismatch);
            up_b = Ops::max(Ops::max(Ops::add(diagonal_b, substitution_b), zero), Ops::max(gap_b, f_b));
            best_b = Ops::max(best_b, up_b);
            diagonal_b = up_a;
            Ops::store(h + i * lanes, up_b);
            if constexpr (!Linear) Ops::store(e + i * lanes, gap_b);
        }
        best = Ops::max(best, Ops::max(Ops::bit_and(best_a, mask_a), Ops::bit_and(best_b, mask_b)));
    };

    std::uint64_t j = 0;
    for (; j + 1 < columns; j += 2) column_pair(j);
    if (j < columns) column(j);

    alignas(32) Lane out[lanes];
    Ops::store(out, best);
    for (std::uint64_t l = 0; l < count; ++l) scores[l] = std::int64_t{out[l]};
}

template <class Ops>
void sw_interleaved_scores(const typename Ops::Lane* query, std::uint64_t query_length,
                           const typename Ops::Lane* targets, const std::uint64_t* lengths, std::uint64_t count,
                           typename Ops::Lane match, typename Ops::Lane mismatch, typename Ops::Lane gap_open,
                           typename Ops::Lane gap_extend, typename Ops::Lane* h, typename Ops::Lane* e,
                           std::int64_t* scores) {
    if (gap_open == gap_extend) {
        sw_interleaved_scores_body<Ops, true>(query, query_length, targets, lengths, count, match, mismatch, gap_open, gap_extend, h, e, scores);
    } else {
        sw_interleaved_scores_body<Ops, false>(query, query_length, targets, lengths, count, match, mismatch, gap_open, gap_extend, h, e, scores);
    }
}

}  // namespace quendril::interleaved
