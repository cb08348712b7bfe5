// The long pair step of Levenshtein and OSA (edit_pair_kernels.h): one
// template over a backend's ops of four unsigned 64-bit lanes (its
// Ops<std::uint64_t> with `lanes_up`, lane l receiving lane l - 1 and lane 0
// zero), instantiated by each backend in a short unit of its own. Include
// only from those units.
//
// A window's words are cut into four strips of S words, strip l on lane l.
// A column step ripples its carries (the sum's carry, the HP and HN shifts,
// and for OSA the transposition's shift) from each word to the one above, so
// lane l runs column c - l while lane 0 runs column c: what leaves the top
// word of strip l - 1 in one step enters the bottom word of strip l in the
// next, moved up one lane. Every word thus sees the same inputs as in the
// word-by-word loop, and the distance is the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "metrics/edit_pair_kernels.h"

namespace quendril::edit_pair_kernels {

// Internal linkage: each backend unit keeps its own copies.
namespace {

// One strip word of the state, four lanes: VP and VN, and for OSA the
// previous column's D0 and pattern.
template <class Ops, bool Osa>
struct StripWord {
    typename Ops::Vec vp, vn;
};
template <class Ops>
struct StripWord<Ops, true> {
    typename Ops::Vec vp, vn, d0, pm;
};

// What one word hands to the word above, 0 or 1 per lane. HP is kept
// complemented (NHP = ~HP = ~VN & (D0 | VP)), which saves the explicit NOTs;
// the top boundary (the row above grows by one per column) shifts HP 1, so
// NHP 0, into word 0, and every other carry 0.
template <class Ops>
struct Carries {
    typename Ops::Vec sum, nhp, hn, tr;
};

template <class Ops, bool Osa>
[[gnu::always_inline]] inline void strip_step(typename Ops::Vec p, StripWord<Ops, Osa>& w, Carries<Ops>& in) {
    using Vec = typename Ops::Vec;
    const Vec vp = w.vp, vn = w.vn;
    const Vec x = Ops::bit_or(p, vn);
    // X & VP = P & VP: VP and VN never share a bit.
    const Vec t = Ops::bit_and(p, vp);
    const Vec s1 = Ops::add(t, vp);
    const Vec sum = Ops::add(s1, in.sum);
    // Carry out of t + VP (t lies inside VP: t | (VP & ~s1)), or out of
    // adding the incoming carry (s1 all ones, sum zero); never both.
    in.sum = Ops::template shr<63>(
        Ops::bit_or(Ops::bit_or(t, Ops::bit_andnot(s1, vp)), Ops::bit_andnot(sum, s1)));
    Vec d0 = Ops::bit_or(Ops::bit_xor(sum, vp), x);
    if constexpr (Osa) {
        // TR = ((~D0_prev & P) << 1) & P_prev, its shift rippling upward.
        const Vec moved = Ops::bit_andnot(w.d0, p);
        d0 = Ops::bit_or(d0, Ops::bit_and(Ops::bit_or(Ops::shl1(moved), in.tr), w.pm));
        in.tr = Ops::template shr<63>(moved);
        w.d0 = d0;
        w.pm = p;
    }
    const Vec nhp = Ops::bit_andnot(vn, Ops::bit_or(d0, vp));
    const Vec hn = Ops::bit_and(vp, d0);
    const Vec nhps = Ops::bit_or(Ops::shl1(nhp), in.nhp);
    const Vec hns = Ops::bit_or(Ops::shl1(hn), in.hn);
    in.nhp = Ops::template shr<63>(nhp);
    in.hn = Ops::template shr<63>(hn);
    // VP = HN' | ~(D0 | HP') and VN = D0 & HP', with HP' = ~NHP'.
    w.vp = Ops::bit_or(hns, Ops::bit_andnot(d0, nhps));
    w.vn = Ops::bit_andnot(nhps, d0);
}

// Lane l receives lane l - 1's carries; lane 0 the top boundary's (all 0).
template <class Ops, bool Osa>
[[gnu::always_inline]] inline Carries<Ops> moved_up(const Carries<Ops>& out) {
    Carries<Ops> in{Ops::lanes_up(out.sum), Ops::lanes_up(out.nhp), Ops::lanes_up(out.hn), Ops::zero()};
    if constexpr (Osa) in.tr = Ops::lanes_up(out.tr);
    return in;
}

// The pattern words of step s: lane l reads row[l][s].
template <class Ops>
[[gnu::always_inline]] inline typename Ops::Vec patterns_at(const std::uint64_t* const* row, std::size_t s) {
    return Ops::set4(row[0][s], row[1][s], row[2][s], row[3][s]);
}

// One window over S strips: kStrips of them in locals the compiler keeps in
// registers, or window.strips in `memory` when kStrips is 0. Phase c runs
// lane l on column begin + c - l; in the first and last three phases some
// lanes are off the run and keep their state.
template <class Ops, bool Osa, std::size_t kStrips>
[[gnu::always_inline]] inline void run_window(StripWord<Ops, Osa>* memory, const ColumnPatterns& patterns,
                                              const Window& window, const WordState& words) {
    using Vec = typename Ops::Vec;
    const std::size_t strips = kStrips != 0 ? kStrips : window.strips;
    StripWord<Ops, Osa> local[kStrips != 0 ? kStrips : 1];  // unused when kStrips is 0
    StripWord<Ops, Osa>* const state = kStrips != 0 ? local : memory;
    const std::size_t first = window.first;
    // Lane l holds the words first + l S .. first + l S + S - 1.
    auto gather = [&](const std::uint64_t* v, std::size_t s) {
        return Ops::set4(v[first + s], v[first + strips + s], v[first + 2 * strips + s], v[first + 3 * strips + s]);
    };
    for (std::size_t s = 0; s < strips; ++s) {
        state[s].vp = gather(words.vp, s);
        state[s].vn = gather(words.vn, s);
        if constexpr (Osa) {
            state[s].d0 = gather(words.d0, s);
            state[s].pm = gather(words.pm, s);
        }
    }
    Carries<Ops> carries{Ops::zero(), Ops::zero(), Ops::zero(), Ops::zero()};
    // Lane l's column in phase c is lane l - 1's in phase c - 1: its row
    // pointer moves up one lane (S words). Off the run: row 0.
    const std::uint64_t* row[4];
    for (std::size_t l = 0; l < 4; ++l) row[l] = patterns.rows + first + l * strips;
    const std::size_t columns = window.end - window.begin;
    auto next_rows = [&](std::size_t c) {
        row[3] = row[2] + strips;
        row[2] = row[1] + strips;
        row[1] = row[0] + strips;
        row[0] = patterns.rows + first +
                 (c < columns ? patterns.column_offsets[window.begin + c] : 0);
    };
    auto edge_phase = [&](std::size_t c) {
        next_rows(c);
        Carries<Ops> in = moved_up<Ops, Osa>(carries);
        auto off = [&](std::size_t l) { return c < l || c - l >= columns ? ~std::uint64_t{0} : 0; };
        const Vec keep = Ops::set4(off(0), off(1), off(2), off(3));
        for (std::size_t s = 0; s < strips; ++s) {
            StripWord<Ops, Osa> next = state[s];
            strip_step<Ops, Osa>(patterns_at<Ops>(row, s), next, in);
            state[s].vp = Ops::select(keep, state[s].vp, next.vp);
            state[s].vn = Ops::select(keep, state[s].vn, next.vn);
            if constexpr (Osa) {
                state[s].d0 = Ops::select(keep, state[s].d0, next.d0);
                state[s].pm = Ops::select(keep, state[s].pm, next.pm);
            }
        }
        carries = in;
    };
    std::size_t c = 0;
    for (; c < 3 && c < columns; ++c) edge_phase(c);
    for (; c < columns; ++c) {
        next_rows(c);
        Carries<Ops> in = moved_up<Ops, Osa>(carries);
        for (std::size_t s = 0; s < strips; ++s) strip_step<Ops, Osa>(patterns_at<Ops>(row, s), state[s], in);
        carries = in;
    }
    for (; c < columns + 3; ++c) edge_phase(c);
    auto scatter = [&](std::uint64_t* v, Vec x, std::size_t s) {
        std::uint64_t lanes[4];
        Ops::storeu(lanes, x);
        for (std::size_t l = 0; l < 4; ++l) v[first + l * strips + s] = lanes[l];
    };
    for (std::size_t s = 0; s < strips; ++s) {
        scatter(words.vp, state[s].vp, s);
        scatter(words.vn, state[s].vn, s);
        if constexpr (Osa) {
            scatter(words.d0, state[s].d0, s);
            scatter(words.pm, state[s].pm, s);
        }
    }
}

// The strip state of a few strips in registers, of up to kStackStrips on the
// stack, of more on the heap.
template <class Ops, bool Osa>
void window_steps(const ColumnPatterns& patterns, const Window& window, const WordState& words) {
    constexpr std::size_t kStackStrips = 32;
    if (window.end <= window.begin) return;
    switch (window.strips) {
        case 1: return run_window<Ops, Osa, 1>(nullptr, patterns, window, words);
        case 2: return run_window<Ops, Osa, 2>(nullptr, patterns, window, words);
        default:
            if (window.strips <= kStackStrips) {
                StripWord<Ops, Osa> state[kStackStrips];
                return run_window<Ops, Osa, 0>(state, patterns, window, words);
            } else {
                std::vector<StripWord<Ops, Osa>> state(window.strips);
                return run_window<Ops, Osa, 0>(state.data(), patterns, window, words);
            }
    }
}

}  // namespace

}  // namespace quendril::edit_pair_kernels
