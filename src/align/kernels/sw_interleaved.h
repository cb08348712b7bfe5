// Smith-Waterman kernel across targets: each lane of a vector holds a
// different target, and the query is walked symbol by symbol, so no striped
// correction pass is needed. One template over an operations policy; include
// only from the kernel translation unit of one instruction set.
#pragma once

#include <cstdint>
#include <type_traits>

#include "align/kernels/batch_scores.h"

namespace quendril::interleaved {

// Lane policies whose gap steps floor at 0: gap scores are handed to them
// as magnitudes and subtracted with unsigned saturation (`sub_floor`).
template <class Ops>
concept FlooredOps = requires { requires Ops::floored; };

// Best local scores of `count` targets (at most Ops::lanes, in ascending
// order of length, lengths >= 1) against one query (query_length >= 1),
// with gap scores of 0 or less:
//   E(i, j) = max(E(i, j-1) + gap_extend, H(i, j-1) + gap_open)
//   F(i, j) = max(F(i-1, j) + gap_extend, H(i-1, j) + gap_open)
//   H(i, j) = max(H(i-1, j-1) + s(i, j), E(i, j), F(i, j), 0)
// H is 0 outside the matrix; E and F start at 0 there, which changes no H
// since a gap value of 0 or less never beats H's floor of 0. On floored
// lanes E and F are kept at 0 or more: the floor commutes with the gap
// steps and with the maximum, so no H changes, and since E and F are never
// negative H needs no separate maximum with 0. s(i, j) comes from
// `substitution`: column(j) once per column, in ascending order, then
// add(H, that column, i) for each query position, H plus s (lane l of
// column j is target l's position j; what lies past a target's end is never
// counted). `h` and `e` are work vectors of query_length x lanes entries.
// scores[l] is the best H of lane l up to its last column.
//
// A run may start at column `first` from the state that a run of the
// columns before it left in h and e (those of another lane width, moved
// lane by lane), and, on 8-bit lanes, stop early: with `stop` at 0 or more
// it ends after the first walk of columns whose running best, over the
// lanes still inside their target, passes `stop`. Returns the columns done;
// scores[l] is then the best H of lane l up to there.
template <class Ops, bool Linear, class Substitution>
std::uint64_t sw_interleaved_scores_body(Substitution& substitution, std::uint64_t query_length,
                                         const std::uint64_t* lengths, std::uint64_t count, std::int64_t gap_open,
                                         std::int64_t gap_extend, typename Ops::Lane* h, typename Ops::Lane* e,
                                         std::int64_t* scores, std::uint64_t first = 0, std::int64_t stop = -1) {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    constexpr std::uint64_t lanes = Ops::lanes;
    constexpr bool floored = FlooredOps<Ops>;

    const Vec zero = Ops::zero();
    const Vec vopen = Ops::splat(static_cast<Lane>(floored ? -gap_open : gap_open));
    const Vec vextend = Ops::splat(static_cast<Lane>(floored ? -gap_extend : gap_extend));
    if (first == 0) {
        for (std::uint64_t i = 0; i < query_length * lanes; i += lanes) {
            Ops::store(h + i, zero);
            Ops::store(e + i, zero);
        }
    }

    // One gap step: x plus a gap score.
    auto gap = [](Vec x, Vec g) __attribute__((always_inline)) {
        if constexpr (floored) {
            return Ops::sub_floor(x, g);
        } else {
            return Ops::add(x, g);
        }
    };
    // The diagonal term of H(i, j); on floored lanes the gap terms beside it
    // are never negative, so they carry H's floor.
    auto diagonal_term = [&](Vec diagonal, const auto& symbols, std::uint64_t i) __attribute__((always_inline)) {
        if constexpr (floored) {
            return substitution.add(diagonal, symbols, i);
        } else {
            return Ops::max(substitution.add(diagonal, symbols, i), zero);
        }
    };

    // Lanes still inside their target; a column's maxima count only there.
    alignas(32) Lane active[lanes];
    std::uint64_t next_end = 0;  // lanes below it have ended
    while (next_end < count && lengths[next_end] <= first) ++next_end;
    for (std::uint64_t l = 0; l < lanes; ++l) active[l] = l >= next_end && l < count ? Lane(-1) : Lane(0);
    Vec active_mask = Ops::load(active);
    Vec best = zero;
    const std::uint64_t columns = count == 0 ? 0 : lengths[count - 1];

    // Whether the running best of some lane passes `stop`: max(best, stop +
    // 1) is best there.
    const bool stops = sizeof(Lane) == 1 && stop >= 0;
    const Vec above = Ops::splat(static_cast<Lane>(stops ? stop + 1 : 0));
    auto stopped = [&]() __attribute__((always_inline)) {
        return stops && Ops::any(Ops::cmpeq(Ops::max(best, above), best));
    };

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
        const auto symbols = substitution.column(j);
        Vec diagonal = zero;
        Vec f = zero;
        Vec up = zero;
        Vec column_best = zero;
#pragma GCC unroll 4
        for (std::uint64_t i = 0; i < query_length; ++i) {
            const Vec left = Ops::load(h + i * lanes);
            const Vec gap_left = Linear ? gap(left, vopen)
                                        : Ops::max(gap(Ops::load(e + i * lanes), vextend), gap(left, vopen));
            f = Ops::max(gap(f, vextend), gap(up, vopen));
            up = Ops::max(diagonal_term(diagonal, symbols, i), Ops::max(gap_left, f));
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
        const auto symbols_a = substitution.column(j);
        const auto symbols_b = substitution.column(j + 1);
        Vec diagonal_a = zero;
        Vec diagonal_b = zero;
        Vec f_a = zero;
        Vec f_b = zero;
        Vec up_a = zero;
        Vec up_b = zero;
        Vec best_a = zero;
        Vec best_b = zero;
        Vec opened_a = gap(zero, vopen);  // H(-1, j) = 0, plus gap_open
#pragma GCC unroll 2
        for (std::uint64_t i = 0; i < query_length; ++i) {
            const Vec left = Ops::load(h + i * lanes);
            const Vec start_a = diagonal_term(diagonal_a, symbols_a, i);
            if constexpr (Linear) {
                // With a linear gap E and F are one gap below their neighbour
                // (E(i, j - 1) <= H(i, j - 1)): one gap on the larger of the
                // two, and no e.
                up_a = Ops::max(start_a, gap(Ops::max(left, up_a), vopen));
                best_a = Ops::max(best_a, up_a);
                diagonal_a = left;
                const Vec start_b = diagonal_term(diagonal_b, symbols_b, i);
                up_b = Ops::max(start_b, gap(Ops::max(up_a, up_b), vopen));
            } else {
                // H(i, j) + gap_open opens both F(i + 1, j) and E(i, j + 1):
                // one step for the two, carried to the next row in opened_a.
                const Vec gap_a = Ops::max(gap(Ops::load(e + i * lanes), vextend), gap(left, vopen));
                f_a = Ops::max(gap(f_a, vextend), opened_a);
                up_a = Ops::max(start_a, Ops::max(gap_a, f_a));
                best_a = Ops::max(best_a, up_a);
                diagonal_a = left;
                opened_a = gap(up_a, vopen);
                const Vec gap_b = Ops::max(gap(gap_a, vextend), opened_a);
                f_b = Ops::max(gap(f_b, vextend), gap(up_b, vopen));
                up_b = Ops::max(diagonal_term(diagonal_b, symbols_b, i), Ops::max(gap_b, f_b));
                Ops::store(e + i * lanes, gap_b);
            }
            best_b = Ops::max(best_b, up_b);
            diagonal_b = up_a;
            Ops::store(h + i * lanes, up_b);
        }
        best = Ops::max(best, Ops::max(Ops::bit_and(best_a, mask_a), Ops::bit_and(best_b, mask_b)));
    };

    // With a linear gap, kInterleavedColumnSlots columns in one walk: a
    // cell's chain of dependencies (the cell above and the cell to the left)
    // is three operations long, so a pair of columns waits on it; more
    // columns overlap more chains, and h is read and written once per walk.
    // A walk in which no target ends may fold its best from the maxima the
    // gap step takes anyway: max(H(i, j + k - 1), H(i - 1, j + k)) for odd k
    // holds two cells, so every other column needs no maximum of its own
    // (the last row of the odd columns is folded after the walk).
    constexpr std::uint64_t walk = kInterleavedColumnSlots;
    static_assert(walk % 2 == 0);
    auto linear_walk = [&](std::uint64_t j, auto folded) __attribute__((always_inline)) {
        constexpr bool fold = decltype(folded)::value;
        Vec masks[walk];
        decltype(substitution.column(j)) symbols[walk];
        for (std::uint64_t k = 0; k < walk; ++k) masks[k] = mask_at(j + k);
        for (std::uint64_t k = 0; k < walk; ++k) symbols[k] = substitution.column(j + k);
        Vec diagonals[walk];
        Vec ups[walk];
        Vec bests[walk];
        for (std::uint64_t k = 0; k < walk; ++k) diagonals[k] = ups[k] = bests[k] = zero;
        for (std::uint64_t i = 0; i < query_length; ++i) {
            Vec left = Ops::load(h + i * lanes);
#pragma GCC unroll 4
            for (std::uint64_t k = 0; k < walk; ++k) {
                const Vec larger = Ops::max(left, ups[k]);
                const Vec up = Ops::max(diagonal_term(diagonals[k], symbols[k], i), gap(larger, vopen));
                if constexpr (fold) {
                    if (k % 2 == 1) bests[k] = Ops::max(bests[k], larger);
                } else {
                    bests[k] = Ops::max(bests[k], up);
                }
                diagonals[k] = left;  // H(i, j + k - 1), the next row's diagonal
                left = up;
                ups[k] = up;
            }
            Ops::store(h + i * lanes, left);
        }
        Vec walk_best = zero;
        if constexpr (fold) {
            for (std::uint64_t k = 1; k < walk; k += 2) walk_best = Ops::max(walk_best, Ops::max(bests[k], ups[k]));
            walk_best = Ops::bit_and(walk_best, masks[0]);
        } else {
            for (std::uint64_t k = 0; k < walk; ++k) walk_best = Ops::max(walk_best, Ops::bit_and(bests[k], masks[k]));
        }
        best = Ops::max(best, walk_best);
    };

    std::uint64_t j = first;
    auto finish = [&]() {
        alignas(32) Lane out[lanes];
        Ops::store(out, best);
        for (std::uint64_t l = 0; l < count; ++l) scores[l] = std::int64_t{out[l]};
        return j;
    };
    // 8-bit lanes keep the plain walk: there the folded one slowed the
    // affine kernels built beside it (measured) more than it saved.
    if constexpr (Linear && sizeof(Lane) == 1) {
        while (j + walk <= columns) {
            linear_walk(j, std::false_type{});
            j += walk;
            if (stopped()) return finish();
        }
    } else if constexpr (Linear) {
        // Whether no target ends inside the walk from column j (past j).
        auto uniform = [&](std::uint64_t j) __attribute__((always_inline)) {
            std::uint64_t n = next_end;
            while (n < count && lengths[n] <= j) ++n;
            return n == count || lengths[n] >= j + walk;
        };
        for (; j + walk <= columns; j += walk) {
            if (uniform(j)) {
                linear_walk(j, std::true_type{});
            } else {
                linear_walk(j, std::false_type{});
            }
        }
    }
    while (j + 1 < columns) {
        column_pair(j);
        j += 2;
        if (stopped()) return finish();
    }
    if (j < columns) {
        column(j);
        ++j;
    }
    return finish();
}

// Match and mismatch scores: each query token splatted over the lanes
// against the column's target tokens.
template <class Ops>
struct TokenSubstitution {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    const Lane* query;
    const Lane* targets;
    Vec match;
    Vec mismatch;
    Vec column(std::uint64_t j) const { return Ops::load(targets + j * Ops::lanes); }
    Vec at(Vec symbols, std::uint64_t i) const {
        return Ops::select(Ops::cmpeq(Ops::load(query + i * Ops::lanes), symbols), match, mismatch);
    }
    Vec add(Vec diagonal, Vec symbols, std::uint64_t i) const { return Ops::add(diagonal, at(symbols, i)); }
};

template <class Ops, class Substitution>
std::uint64_t sw_interleaved_dispatch(Substitution& substitution, std::uint64_t query_length,
                                      const std::uint64_t* lengths, std::uint64_t count, std::int64_t gap_open,
                                      std::int64_t gap_extend, typename Ops::Lane* h, typename Ops::Lane* e,
                                      std::int64_t* scores, std::uint64_t first = 0, std::int64_t stop = -1) {
    if (gap_open == gap_extend) {
        return sw_interleaved_scores_body<Ops, true>(substitution, query_length, lengths, count, gap_open,
                                                     gap_extend, h, e, scores, first, stop);
    }
    return sw_interleaved_scores_body<Ops, false>(substitution, query_length, lengths, count, gap_open, gap_extend, h,
                                                  e, scores, first, stop);
}

template <class Ops>
void sw_interleaved_scores(const typename Ops::Lane* query, std::uint64_t query_length,
                           const typename Ops::Lane* targets, const std::uint64_t* lengths, std::uint64_t count,
                           typename Ops::Lane match, typename Ops::Lane mismatch, typename Ops::Lane gap_open,
                           typename Ops::Lane gap_extend, typename Ops::Lane* h, typename Ops::Lane* e,
                           std::int64_t* scores) {
    TokenSubstitution<Ops> substitution{query, targets, Ops::splat(match), Ops::splat(mismatch)};
    sw_interleaved_dispatch<Ops>(substitution, query_length, lengths, count, gap_open, gap_extend, h, e, scores);
}

// Substitution-matrix scores: `rows` holds one row of 32 entries per query
// index (entry y of row x scoring query index x against target index y), and
// `targets` columns of target indices (below 32; any index past a target's
// end). Each column's profile, one vector per query index, is built by
// `Build`(out, rows, alphabet, column) into one of kInterleavedColumnSlots
// work slots of alphabet x lanes entries, taken in turn, so the columns of
// one walk have theirs at hand.
template <class Ops, class Build>
struct MatrixSubstitution {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    const std::uint8_t* query;
    const std::uint8_t* targets;
    const std::int8_t* rows;
    std::uint64_t alphabet;
    Lane* work;
    std::uint64_t slot = 0;
    const Lane* column(std::uint64_t j) {
        Lane* out = work + slot * alphabet * Ops::lanes;
        slot = (slot + 1) % kInterleavedColumnSlots;
        Build::build(out, rows, alphabet, targets + j * Ops::lanes);
        return out;
    }
    Vec at(const Lane* profile, std::uint64_t i) const { return Ops::load(profile + query[i] * Ops::lanes); }
    Vec add(Vec diagonal, const Lane* profile, std::uint64_t i) const { return Ops::add(diagonal, at(profile, i)); }
};

// Scores on the unsigned lanes of a biased policy, over either form above
// (`Scores`) whose entries hold each score plus `bias` (-min(score) or more,
// so every entry is 0..255 as an unsigned byte). H + s is H + (s + bias)
// with unsigned saturation, less the bias floored at 0, which is local
// alignment's own floor. A lane is exact while its best stays below
// 255 - bias: until a cell first clamps, every value is exact, and a clamped
// sum leaves exactly 255 - bias behind.
template <class Ops, class Scores>
struct BiasedSubstitution : Scores {
    using Vec = typename Ops::Vec;
    Vec bias;
    template <class Column>
    Vec add(Vec diagonal, const Column& column, std::uint64_t i) const {
        return Ops::sub_floor(Ops::adds(diagonal, this->at(column, i)), bias);
    }
};

// The profile of one column entry by entry, for any policy.
template <class Ops>
struct ScalarColumnProfile {
    static void build(typename Ops::Lane* out, const std::int8_t* rows, std::uint64_t alphabet,
                      const std::uint8_t* column) {
        for (std::uint64_t x = 0; x < alphabet; ++x) {
            for (std::uint64_t l = 0; l < Ops::lanes; ++l) out[x * Ops::lanes + l] = rows[x * 32 + column[l]];
        }
    }
};

}  // namespace quendril::interleaved
