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
template <class Ops>
void sw_interleaved_scores(const typename Ops::Lane* query, std::uint64_t query_length,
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

    for (std::uint64_t j = 0; j < columns; ++j) {
        if (next_end < count && lengths[next_end] == j) {
            while (next_end < count && lengths[next_end] == j) active[next_end++] = 0;
            active_mask = Ops::load(active);
        }
        const Vec symbols = Ops::load(targets + j * lanes);
        Vec diagonal = zero;
        Vec f = zero;
        Vec up = zero;
        Vec column_best = zero;
#pragma GCC unroll 4
        for (std::uint64_t i = 0; i < query_length; ++i) {
            const Vec left = Ops::load(h + i * lanes);
            const Vec gap_left = Ops::max(Ops::add(Ops::load(e + i * lanes), vextend), Ops::add(left, vopen));
            f = Ops::max(Ops::add(f, vextend), Ops::add(up, vopen));
            const Vec substitution = Ops::select(Ops::cmpeq(Ops::load(query + i * lanes), symbols), vmatch, vmismatch);
            up = Ops::max(Ops::max(Ops::add(diagonal, substitution), zero), Ops::max(gap_left, f));
            column_best = Ops::max(column_best, up);
            diagonal = left;
            Ops::store(h + i * lanes, up);
            Ops::store(e + i * lanes, gap_left);
        }
        best = Ops::max(best, Ops::bit_and(column_best, active_mask));
    }

    alignas(32) Lane out[lanes];
    Ops::store(out, best);
    for (std::uint64_t l = 0; l < count; ++l) scores[l] = std::int64_t{out[l]};
}

}  // namespace quendril::interleaved
