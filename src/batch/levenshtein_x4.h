// Four-lane bit-parallel Levenshtein (Myers/Hyyrö) and OSA kernels on 1 to
// 8 query words (state in registers) and, past them, on up to 32 counted at
// run time: one byte target per unsigned 64-bit lane.
// Templates over the ops policy; each backend instantiates levenshtein_x4_body
// and osa_x4_body in short units of their own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "batch/batch_kernels.h"
#include "batch/lane_steps.h"
#include "metrics/levenshtein.h"
#include "metrics/osa.h"

namespace quendril::batch_kernels {

// Internal linkage: each kernel unit keeps its own copies, and no other unit
// of the module can be handed them.
namespace {

constexpr std::int64_t never_done = std::numeric_limits<std::int64_t>::max();

// One group of up to four consecutive targets, staged lane by lane. Missing
// lanes have length 0 and are never read.
struct LaneGroup {
    const std::uint8_t* data[4] = {nullptr, nullptr, nullptr, nullptr};
    std::uint64_t length[4] = {0, 0, 0, 0};
    std::int64_t limit[4] = {never_done, never_done, never_done, never_done};
    std::int64_t cutoff[4] = {-1, -1, -1, -1};
    std::int64_t last[4] = {0, 0, 0, 0};  // the lane's last step, 0 when it has none
    std::uint64_t lanes = 0;
    std::uint64_t longest = 0;
    std::uint64_t shortest = 0;  // 0 unless all four lanes hold a target

    LaneGroup(const std::uint8_t* const* targets, const std::uint64_t* lengths, const std::int64_t* cutoffs,
              std::uint64_t first, std::uint64_t count)
        : lanes(std::min<std::uint64_t>(4, count - first)) {
        for (std::uint64_t l = 0; l < lanes; ++l) {
            data[l] = targets[first + l];
            length[l] = lengths[first + l];
            longest = std::max(longest, length[l]);
            if (length[l] == 0) continue;  // never stepped, never abandoned: its result is m
            last[l] = static_cast<std::int64_t>(length[l] - 1);
            if (cutoffs != nullptr && cutoffs[first + l] >= 0) {
                // Abandon once score > length + cutoff - 1 - j: the remaining
                // length - 1 - j bytes can lower the distance by at most that
                // much. A negative cutoff leaves the lane without a bound.
                const std::int64_t c = cutoffs[first + l];
                const auto len = static_cast<std::int64_t>(length[l]);
                cutoff[l] = c;
                limit[l] = c > never_done - len ? never_done : len + c - 1;
            }
        }
        if (lanes == 4) shortest = std::min({length[0], length[1], length[2], length[3]});
    }

    void write(std::int64_t* out, const std::uint64_t* score, const std::uint64_t* done) const {
        for (std::uint64_t l = 0; l < lanes; ++l)
            out[l] = done[l] ? cutoff[l] + 1 : static_cast<std::int64_t>(score[l]);
    }
};

// The query side of a call, shared by every group: W blocks of 256 pattern
// words, the query length, the bit of query byte m - 1 in the last word and
// that word's initial VP.
struct QueryBits {
    const std::uint64_t* table;
    std::uint64_t m;
    std::uint64_t high;
    std::uint64_t last_vp;
};

// Levenshtein over W query words: VP/VN per word, the sum's carry and the
// HP/HN shifts ripple from word 0 upward as in one long bit vector. HP is
// kept complemented (NHP = ~HP = ~VN & (D0 | VP)), which saves the explicit
// NOTs: HP' = ~(NHP << 1) with 1 shifted into word 0, VN = D0 & HP' =
// D0 & ~(NHP << 1), VP = HN' | ~(D0 | HP') = HN' | (~D0 & (NHP << 1)).
// With kOsa, OSA: D0 also takes the transposition term
// TR = ((~D0_prev & PM) << 1) & PM_prev, its shift rippling like the others.
template <class Ops, int W, bool kOsa>
struct PreviousStep {
    typename Ops::Vec pm[W], d0[W];
    PreviousStep() {
        for (int w = 0; w < W; ++w) pm[w] = d0[w] = Ops::zero();
    }
};
// Levenshtein keeps nothing of the previous step.
template <class Ops, int W>
struct PreviousStep<Ops, W, false> {};

template <class Ops, int W, bool kOsa = false>
struct LevenshteinWords {
    using Vec = typename Ops::Vec;
    static constexpr int words = W;
    const std::uint64_t* table;
    Vec high;
    Vec vp[W], vn[W];
    [[no_unique_address]] PreviousStep<Ops, W, kOsa> prev;

    explicit LevenshteinWords(const QueryBits& q) : table(q.table), high(Ops::splat(q.high)) {
        for (int w = 0; w < W; ++w) {
            vp[w] = w == W - 1 ? Ops::splat(q.last_vp) : Ops::all_ones();
            vn[w] = Ops::zero();
        }
    }

    // The pattern words of one target symbol per lane.
    void fetch(Vec sym, Vec* pm) const {
#pragma GCC unroll 8
        for (int w = 0; w < W; ++w) pm[w] = Ops::gather(table + 256 * w, sym);
    }

    // One step on the pattern words of its symbols. up / down are all ones
    // in the lanes whose score rises / falls at the last query byte.
    void advance(const Vec* pm, Vec& up, Vec& down) {
        Vec carry = Ops::zero(), nhp_in = Ops::zero(), hn_in = Ops::zero();
        [[maybe_unused]] Vec tr_in = Ops::zero();
#pragma GCC unroll 8
        for (int w = 0; w < W; ++w) {
            const Vec x = Ops::bit_or(pm[w], vn[w]);
            const Vec t = Ops::bit_and(x, vp[w]);
            const Vec s1 = Ops::add(t, vp[w]);
            const Vec s = w == 0 ? s1 : Ops::add(s1, carry);
            if (w + 1 < W) {
                // Carry out of t + VP (t lies inside VP: t | (VP & ~s1)) or
                // out of adding the incoming carry (s1 all ones, s zero).
                carry = Ops::template shr<63>(
                    Ops::bit_or(Ops::bit_or(t, Ops::bit_andnot(s1, vp[w])), Ops::bit_andnot(s, s1)));
            }
            Vec d0 = Ops::bit_or(Ops::bit_xor(s, vp[w]), x);
            if constexpr (kOsa) {
                const Vec moved = Ops::bit_andnot(prev.d0[w], pm[w]);
                const Vec tr_shift = w == 0 ? Ops::shl1(moved) : Ops::bit_or(Ops::shl1(moved), tr_in);
                if (w + 1 < W) tr_in = Ops::template shr<63>(moved);
                d0 = Ops::bit_or(d0, Ops::bit_and(tr_shift, prev.pm[w]));
                prev.pm[w] = pm[w];
                prev.d0[w] = d0;
            }
            const Vec nhp = Ops::bit_andnot(vn[w], Ops::bit_or(d0, vp[w]));
            const Vec hn = Ops::bit_and(vp[w], d0);
            if (w == W - 1) {
                up = Ops::is_zero(Ops::bit_and(nhp, high));
                down = Ops::cmpeq(Ops::bit_and(hn, high), high);
            }
            // HP enters word 0 with 1 (NHP with 0: the top row grows by one
            // per step), HN with 0.
            const Vec nhp_shift = w == 0 ? Ops::shl1(nhp) : Ops::bit_or(Ops::shl1(nhp), nhp_in);
            const Vec hn_shift = w == 0 ? Ops::shl1(hn) : Ops::bit_or(Ops::shl1(hn), hn_in);
            if (w + 1 < W) {
                nhp_in = Ops::template shr<63>(nhp);
                hn_in = Ops::template shr<63>(hn);
            }
            vp[w] = Ops::bit_or(hn_shift, Ops::bit_andnot(d0, nhp_shift));
            vn[w] = Ops::bit_andnot(nhp_shift, d0);
        }
    }
};

// One group of four lanes on its way through the targets: the recurrence,
// the scores and, with cutoffs, the lanes abandoned.
//
// Symbols come eight steps at a time: one word per lane holds the bytes of
// steps j .. j + 7 (0 past the lane's end, the symbol of a lane that has
// ended). Abandoned lanes keep stepping like the others: their result is
// cutoff + 1 whatever their score. A lane is marked abandoned after a step j
// at which its score exceeds length + cutoff - 1 - j, since each later byte
// lowers the score by at most one; once true this stays true at every later
// step of the lane, and at its last step it says exactly that the distance
// exceeds the cutoff. So marking after every eighth step and at each lane's
// last step abandons the same lanes as marking after every step.
// The lane scores of a group run (Run derives from this): each step adds the
// run's change of the last row cell, lanes that ended keep their scores,
// marks abandon lanes past their cutoff, and the results are written out.
template <class Ops, class Run>
struct LaneScores {
    using Vec = typename Ops::Vec;
    Vec score, lens, last, limit, done;

    LaneScores(const LaneGroup& g, const QueryBits& q)
        : score(Ops::splat(q.m)),
          lens(Ops::loadu(g.length)),
          last(Ops::loadu(g.last)),
          limit(Ops::loadu(g.limit)),
          done(Ops::zero()) {}

    // A step at which every lane holds a byte.
    void step_full(const StepClock<Ops>& clock) {
        Vec up, down;
        static_cast<Run*>(this)->advance(clock, up, down);
        score = Ops::add(score, Ops::sub(down, up));
    }

    // A step when lanes may have ended: their scores stay.
    void step_masked(const StepClock<Ops>& clock) {
        Vec up, down;
        static_cast<Run*>(this)->advance(clock, up, down);
        score = Ops::add(score, Ops::bit_and(Ops::cmpgt(lens, clock.j), Ops::sub(down, up)));
    }

    // Marks after step j (in jv), or after the last step of a lane that ended
    // before it. Returns true when no lane can change any more: each has
    // ended or is abandoned.
    bool mark(Vec jv) {
        const Vec at = Ops::min(jv, last);
        done = Ops::bit_or(done, Ops::cmpgt(score, Ops::sub(limit, at)));
        return !Ops::any(Ops::bit_andnot(done, Ops::cmpgt(last, jv)));
    }

    void finish(std::int64_t* out) const {
        alignas(32) std::uint64_t s[4];
        alignas(32) std::uint64_t d[4];
        Ops::storeu(s, score);
        Ops::storeu(d, done);
        static_cast<const Run*>(this)->group.write(out, s, d);
    }
};

template <class Ops, class Recurrence, bool kCutoff>
struct GroupRun : LaneScores<Ops, GroupRun<Ops, Recurrence, kCutoff>> {
    using Vec = typename Ops::Vec;
    const LaneGroup& group;
    const std::uint64_t shortest, longest;
    const LaneBytes bytes;
    Recurrence rec;
    Vec chunk;
    Vec pm_next[Recurrence::words];

    GroupRun(const LaneGroup& g, const QueryBits& q)
        : LaneScores<Ops, GroupRun>(g, q),
          group(g),
          shortest(g.shortest),
          longest(g.longest),
          bytes(g.data, g.length),
          rec(q),
          chunk(Ops::zero()) {}

    // Steps j .. j + 7 when every lane holds them all.
    void load_full(std::uint64_t j) {
        chunk = bytes.template load_within<Ops>(j);
        rec.fetch(Ops::byte_at(chunk, 0), pm_next);
    }
    void load_tail(std::uint64_t j) {
        chunk = bytes.template load<Ops>(j);
        rec.fetch(Ops::byte_at(chunk, 0), pm_next);
    }

    // One step of the recurrence. The pattern words of the next step in the
    // staged eight are gathered first: they depend only on the targets, so
    // their latency overlaps this step.
    void advance(const StepClock<Ops>& clock, Vec& up, Vec& down) {
        Vec pm[Recurrence::words];
#pragma GCC unroll 8
        for (int w = 0; w < Recurrence::words; ++w) pm[w] = pm_next[w];
        if (clock.slot < 7) rec.fetch(Ops::byte_at(chunk, clock.slot + 1), pm_next);
        rec.advance(pm, up, down);
    }
};

// Queries past the word classes: the recurrence of LevenshteinWords over a
// run-time number of words (at most span_words), the state in arrays.
constexpr int span_words = static_cast<int>(span_batch_query_cap / 64);

template <class Ops, bool kOsa>
struct SpanRun : LaneScores<Ops, SpanRun<Ops, kOsa>> {
    using Vec = typename Ops::Vec;
    const LaneGroup& group;
    const std::uint64_t shortest, longest;
    const LaneBytes bytes;
    const std::uint64_t* table;
    const int words;
    Vec high, chunk;
    Vec vp[span_words], vn[span_words], pm_a[span_words], pm_b[span_words];
    // OSA: the previous step's pattern words and D0.
    Vec pm_prev[kOsa ? span_words : 1], d0_prev[kOsa ? span_words : 1];
    Vec* pm = pm_a;
    Vec* pm_next = pm_b;

    SpanRun(const LaneGroup& g, const QueryBits& q, int word_count)
        : LaneScores<Ops, SpanRun>(g, q),
          group(g),
          shortest(g.shortest),
          longest(g.longest),
          bytes(g.data, g.length),
          table(q.table),
          words(word_count),
          high(Ops::splat(q.high)),
          chunk(Ops::zero()) {
        for (int w = 0; w < words; ++w) {
            vp[w] = w == words - 1 ? Ops::splat(q.last_vp) : Ops::all_ones();
            vn[w] = Ops::zero();
            if constexpr (kOsa) pm_prev[w] = d0_prev[w] = Ops::zero();
        }
    }
    SpanRun(const SpanRun&) = delete;
    SpanRun& operator=(const SpanRun&) = delete;

    void fetch(Vec sym, Vec* out) const {
        for (int w = 0; w < words; ++w) out[w] = Ops::gather(table + 256 * w, sym);
    }
    void load_full(std::uint64_t j) {
        chunk = bytes.template load_within<Ops>(j);
        fetch(Ops::byte_at(chunk, 0), pm_next);
    }
    void load_tail(std::uint64_t j) {
        chunk = bytes.template load<Ops>(j);
        fetch(Ops::byte_at(chunk, 0), pm_next);
    }

    // One step (see LevenshteinWords::advance); the next step's pattern words
    // are gathered first.
    void advance(const StepClock<Ops>& clock, Vec& up, Vec& down) {
        std::swap(pm, pm_next);
        if (clock.slot < 7) fetch(Ops::byte_at(chunk, clock.slot + 1), pm_next);
        Vec carry = Ops::zero(), nhp_in = Ops::zero(), hn_in = Ops::zero(), tr_in = Ops::zero();
        Vec nhp = Ops::zero(), hn = Ops::zero();
        for (int w = 0; w < words; ++w) {
            const Vec v = vp[w], n = vn[w], p = pm[w];
            const Vec x = Ops::bit_or(p, n);
            const Vec t = Ops::bit_and(x, v);
            const Vec s1 = Ops::add(t, v);
            const Vec s = Ops::add(s1, carry);
            carry = Ops::template shr<63>(Ops::bit_or(Ops::bit_or(t, Ops::bit_andnot(s1, v)), Ops::bit_andnot(s, s1)));
            Vec d0 = Ops::bit_or(Ops::bit_xor(s, v), x);
            if constexpr (kOsa) {
                const Vec moved = Ops::bit_andnot(d0_prev[w], p);
                d0 = Ops::bit_or(d0, Ops::bit_and(Ops::bit_or(Ops::shl1(moved), tr_in), pm_prev[w]));
                tr_in = Ops::template shr<63>(moved);
                pm_prev[w] = p;
                d0_prev[w] = d0;
            }
            nhp = Ops::bit_andnot(n, Ops::bit_or(d0, v));
            hn = Ops::bit_and(v, d0);
            const Vec nhp_shift = Ops::bit_or(Ops::shl1(nhp), nhp_in);
            const Vec hn_shift = Ops::bit_or(Ops::shl1(hn), hn_in);
            nhp_in = Ops::template shr<63>(nhp);
            hn_in = Ops::template shr<63>(hn);
            vp[w] = Ops::bit_or(hn_shift, Ops::bit_andnot(d0, nhp_shift));
            vn[w] = Ops::bit_andnot(nhp_shift, d0);
        }
        up = Ops::is_zero(Ops::bit_and(nhp, high));
        down = Ops::cmpeq(Ops::bit_and(hn, high), high);
    }
};

// Walks the targets in groups of four, in order; with kTwo, two groups at
// a time.
template <class Ops, class Recurrence, bool kCutoff, bool kTwo>
void score_groups(const QueryBits& q, const std::uint8_t* const* targets, const std::uint64_t* lengths,
                  std::uint64_t n, const std::int64_t* cutoffs, std::int64_t* out) {
    using Run = GroupRun<Ops, Recurrence, kCutoff>;
    std::uint64_t g = 0;
    if constexpr (kTwo) {
        for (; g + 4 < n; g += 8) {
            const LaneGroup first(targets, lengths, cutoffs, g, n);
            const LaneGroup second(targets, lengths, cutoffs, g + 4, n);
            Run a(first, q), b(second, q);
            run_group_pair<Ops, kCutoff>(a, b);
            a.finish(out + g);
            b.finish(out + g + 4);
        }
    }
    for (; g < n; g += 4) {
        const LaneGroup group(targets, lengths, cutoffs, g, n);
        Run a(group, q);
        run_group<Ops, kCutoff>(a);
        a.finish(out + g);
    }
}

template <class Ops, class Recurrence, bool kTwo>
void score_all(const QueryBits& q, const std::uint8_t* const* targets, const std::uint64_t* lengths,
               std::uint64_t n, const std::int64_t* cutoffs, std::int64_t* out) {
    if (cutoffs != nullptr)
        score_groups<Ops, Recurrence, true, kTwo>(q, targets, lengths, n, cutoffs, out);
    else
        score_groups<Ops, Recurrence, false, kTwo>(q, targets, lengths, n, nullptr, out);
}

// Bit i of entry w * 256 + b is set when query byte 64 w + i equals b.
void build_pattern_table(const std::uint8_t* query, std::uint64_t m, std::uint64_t words, std::uint64_t* table) {
    std::memset(table, 0, words * 256 * sizeof(std::uint64_t));
    for (std::uint64_t i = 0; i < m; ++i) table[(i / 64) * 256 + query[i]] |= 1ull << (i % 64);
}

// Scalar OSA path of a query beyond the kernel's word: the pair kernel's
// distance, clamped like a kernel lane (a negative entry is no limit; a pair
// with an empty side gives the other side's length).
std::int64_t clamp_to_limit(std::uint64_t distance, std::uint64_t m, std::uint64_t n, std::int64_t limit) {
    const auto d = static_cast<std::int64_t>(distance);
    return limit >= 0 && m != 0 && n != 0 && d > limit ? limit + 1 : d;
}

// Scores every target on the words of the query: the table, the query bits
// and the class of the query's word count. kOsa adds transpositions.
template <class Ops, bool kOsa>
void score_by_words(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                    const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* cutoffs, std::int64_t* out) {
    const std::uint64_t words = m == 0 ? 1 : (m + 63) / 64;
    alignas(32) std::uint64_t table[8 * 256];
    build_pattern_table(query, m, words, table);
    // r = query bits in the last word; for m = 0 the last word holds none and
    // the high bit is 63, which never sees a query bit.
    const std::uint64_t r = m - 64 * (words - 1);
    const QueryBits q{table, m, r == 0 ? (1ull << 63) : (1ull << (r - 1)),
                      r == 0 ? 0 : (r == 64 ? ~0ull : (1ull << r) - 1)};
    // Two groups side by side need 4 W state vectors (OSA: 8 W): while they
    // stay in registers.
    switch (words) {
        case 1: score_all<Ops, LevenshteinWords<Ops, 1, kOsa>, true>(q, targets, lengths, n, cutoffs, out); break;
        case 2: score_all<Ops, LevenshteinWords<Ops, 2, kOsa>, !kOsa>(q, targets, lengths, n, cutoffs, out); break;
        case 3: score_all<Ops, LevenshteinWords<Ops, 3, kOsa>, false>(q, targets, lengths, n, cutoffs, out); break;
        case 4: score_all<Ops, LevenshteinWords<Ops, 4, kOsa>, false>(q, targets, lengths, n, cutoffs, out); break;
        case 5: score_all<Ops, LevenshteinWords<Ops, 5, kOsa>, false>(q, targets, lengths, n, cutoffs, out); break;
        case 6: score_all<Ops, LevenshteinWords<Ops, 6, kOsa>, false>(q, targets, lengths, n, cutoffs, out); break;
        case 7: score_all<Ops, LevenshteinWords<Ops, 7, kOsa>, false>(q, targets, lengths, n, cutoffs, out); break;
        default: score_all<Ops, LevenshteinWords<Ops, 8, kOsa>, false>(q, targets, lengths, n, cutoffs, out); break;
    }
}

// Scores every target on a query of 513 to span_batch_query_cap bytes, one
// group at a time.
template <class Ops, bool kOsa>
void score_by_span(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                   const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* cutoffs, std::int64_t* out) {
    const std::uint64_t words = (m + 63) / 64;
    alignas(32) std::uint64_t table[span_words * 256];
    build_pattern_table(query, m, words, table);
    const std::uint64_t r = m - 64 * (words - 1);
    const QueryBits q{table, m, 1ull << (r - 1), r == 64 ? ~0ull : (1ull << r) - 1};
    for (std::uint64_t g = 0; g < n; g += 4) {
        const LaneGroup group(targets, lengths, cutoffs, g, n);
        SpanRun<Ops, kOsa> a(group, q, static_cast<int>(words));
        if (cutoffs != nullptr)
            run_group<Ops, true>(a);
        else
            run_group<Ops, false>(a);
        a.finish(out + g);
    }
}

// The body of levenshtein_x4 on the ops policy `Ops`.
template <class Ops>
void levenshtein_x4_body(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                         const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* cutoffs,
                         std::int64_t* out) {
    if (n == 0) return;
    // Past the word classes with cutoffs, the pair kernel's band beats the
    // lanes; so does its band doubling on long similar pairs.
    if (m > word_batch_query_cap && (cutoffs != nullptr || m > levenshtein_span_query_cap)) {
        for (std::uint64_t i = 0; i < n; ++i) {
            // The pair kernel's cutoff rules are the lane's; a negative entry is no cutoff.
            const std::int64_t cutoff = cutoffs != nullptr && cutoffs[i] >= 0 ? cutoffs[i] : -1;
            out[i] = static_cast<std::int64_t>(
                levenshtein::levenshtein_distance_bytes(query, m, targets[i], lengths[i], cutoff));
        }
        return;
    }
    if (m > word_batch_query_cap) {
        score_by_span<Ops, false>(query, m, targets, lengths, n, cutoffs, out);
        return;
    }
    score_by_words<Ops, false>(query, m, targets, lengths, n, cutoffs, out);
}

// The body of osa_x4 on the ops policy `Ops`.
template <class Ops>
void osa_x4_body(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                 const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* limits, std::int64_t* out) {
    if (n == 0) return;
    if (m == 0) {
        for (std::uint64_t i = 0; i < n; ++i) out[i] = static_cast<std::int64_t>(lengths[i]);
        return;
    }
    if (m > span_batch_query_cap) {
        for (std::uint64_t i = 0; i < n; ++i)
            out[i] = clamp_to_limit(metrics::osa_distance_u8(query, m, targets[i], lengths[i]), m, lengths[i],
                                    limits ? limits[i] : -1);
        return;
    }
    if (m > word_batch_query_cap) {
        score_by_span<Ops, true>(query, m, targets, lengths, n, limits, out);
        return;
    }
    score_by_words<Ops, true>(query, m, targets, lengths, n, limits, out);
}

}  // namespace

}  // namespace quendril::batch_kernels
