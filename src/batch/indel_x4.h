// Four-lane bit-parallel LCS for the Indel distance of a query of at most
// 2048 bytes (1 to 8 words in registers, up to 32 counted at run time)
// against byte targets of any length. Templates over the ops policy; each
// backend instantiates indel_x4_body in one short unit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "batch/batch_kernels.h"
#include "batch/lane_steps.h"
#include "metrics/indel.h"
#include "metrics/word_ops.h"

namespace quendril::batch_kernels {

// Internal linkage: each kernel unit keeps its own copies, and no other unit
// of the module can be handed them.
namespace {

// Targets start .. start + lanes - 1 in lanes 0 .. lanes - 1; the other
// lanes hold a null pointer and length 0 and are never read.
struct IndelLanes {
    const std::uint8_t* data[4] = {nullptr, nullptr, nullptr, nullptr};
    std::uint64_t length[4] = {0, 0, 0, 0};
    std::uint64_t lanes;

    IndelLanes(const std::uint8_t* const* targets, const std::uint64_t* lengths, std::uint64_t start,
               std::uint64_t count)
        : lanes(std::min<std::uint64_t>(4, count - start)) {
        for (std::uint64_t l = 0; l < lanes; ++l) {
            data[l] = targets[start + l];
            length[l] = lengths[start + l];
        }
    }
};

// One group of four lanes on W query words. V (one long bit vector over the
// words) starts all ones; its zero bits count the LCS of the query and the
// target bytes read so far. Bits above the query never meet a pattern bit: a
// carry into them ripples out of the last word and the V & ~X term sets them
// again, so they stay ones without a mask.
template <class Ops, int W>
struct IndelRun {
    using Vec = typename Ops::Vec;
    const std::uint64_t* table;
    const IndelLanes& group;
    std::uint64_t shortest = 0, longest = 0;
    const LaneBytes bytes;
    Vec lens, chunk;
    Vec v[W], x_next[W];

    IndelRun(const std::uint64_t* pattern, const IndelLanes& g)
        : table(pattern), group(g), bytes(g.data, g.length), lens(Ops::loadu(g.length)), chunk(Ops::zero()) {
        for (int w = 0; w < W; ++w) {
            v[w] = Ops::all_ones();
            x_next[w] = Ops::zero();
        }
        longest = std::max({g.length[0], g.length[1], g.length[2], g.length[3]});
        if (g.lanes == 4) shortest = std::min({g.length[0], g.length[1], g.length[2], g.length[3]});
    }

    void gather_next(Vec sym) {
#pragma GCC unroll 8
        for (int w = 0; w < W; ++w) x_next[w] = Ops::gather(table + 256 * w, sym);
    }

    // The pattern words of the next step in the staged eight are gathered a
    // step ahead: they depend only on the targets, so their latency overlaps.
    void load_full(std::uint64_t j) {
        chunk = bytes.template load_within<Ops>(j);
        gather_next(Ops::byte_at(chunk, 0));
    }
    void load_tail(std::uint64_t j) {
        chunk = bytes.template load<Ops>(j);
        gather_next(Ops::byte_at(chunk, 0));
    }

    // V' = (V + (V & X)) | (V & ~X) over the words, the sum's carry rippling
    // upward. U = V & X lies inside V, so the carry out of V + U is the top
    // bit of U | (V & ~S1); adding the incoming carry overflows when S1 has
    // its top bit and S has not.
    template <bool kMasked>
    void step(const StepClock<Ops>& clock) {
        Vec x[W];
#pragma GCC unroll 8
        for (int w = 0; w < W; ++w) x[w] = x_next[w];
        if (clock.slot < 7) gather_next(Ops::byte_at(chunk, clock.slot + 1));
        if constexpr (kMasked) {
            // A lane past its end gathers entry 0 and discards it: with X
            // cleared, V stays.
            const Vec active = Ops::cmpgt(lens, clock.j);
#pragma GCC unroll 8
            for (int w = 0; w < W; ++w) x[w] = Ops::bit_and(x[w], active);
        }
        Vec carry = Ops::zero();
#pragma GCC unroll 8
        for (int w = 0; w < W; ++w) {
            const Vec u = Ops::bit_and(v[w], x[w]);
            const Vec s1 = Ops::add(v[w], u);
            const Vec s = w == 0 ? s1 : Ops::add(s1, carry);
            if (w + 1 < W) {
                carry = Ops::template shr<63>(
                    Ops::bit_or(Ops::bit_or(u, Ops::bit_andnot(s1, v[w])), Ops::bit_andnot(s, s1)));
            }
            v[w] = Ops::bit_or(s, Ops::bit_andnot(x[w], v[w]));
        }
    }
    void step_full(const StepClock<Ops>& clock) { step<false>(clock); }
    void step_masked(const StepClock<Ops>& clock) { step<true>(clock); }

    void finish(std::uint64_t q_len, std::int64_t* out) const {
        std::uint64_t ones[4] = {0, 0, 0, 0};
        for (int w = 0; w < W; ++w) {
            alignas(32) std::uint64_t lanes_v[4];
            Ops::storeu(lanes_v, v[w]);
            for (int l = 0; l < 4; ++l) ones[l] += static_cast<std::uint64_t>(metrics::popcount64(lanes_v[l]));
        }
        for (std::uint64_t l = 0; l < group.lanes; ++l) {
            const std::uint64_t lcs = 64 * W - ones[l];
            out[l] = static_cast<std::int64_t>(q_len + group.length[l] - 2 * lcs);
        }
    }
};

// Queries past the word classes: the same step over a run-time number of
// words (at most span_batch_query_cap / 64), the state in arrays.
constexpr int indel_span_words = static_cast<int>(span_batch_query_cap / 64);

template <class Ops>
struct IndelSpanRun {
    using Vec = typename Ops::Vec;
    const std::uint64_t* table;
    const IndelLanes& group;
    const int words;
    std::uint64_t shortest = 0, longest = 0;
    const LaneBytes bytes;
    Vec lens, chunk;
    Vec v[indel_span_words], x_a[indel_span_words], x_b[indel_span_words];
    Vec* x_next = x_a;
    Vec* x_now = x_b;

    IndelSpanRun(const std::uint64_t* pattern, const IndelLanes& g, int word_count)
        : table(pattern), group(g), words(word_count), bytes(g.data, g.length), lens(Ops::loadu(g.length)),
          chunk(Ops::zero()) {
        for (int w = 0; w < words; ++w) v[w] = Ops::all_ones();
        longest = std::max({g.length[0], g.length[1], g.length[2], g.length[3]});
        if (g.lanes == 4) shortest = std::min({g.length[0], g.length[1], g.length[2], g.length[3]});
    }
    IndelSpanRun(const IndelSpanRun&) = delete;
    IndelSpanRun& operator=(const IndelSpanRun&) = delete;

    void gather_next(Vec sym) {
        for (int w = 0; w < words; ++w) x_next[w] = Ops::gather(table + 256 * w, sym);
    }
    void load_full(std::uint64_t j) {
        chunk = bytes.template load_within<Ops>(j);
        gather_next(Ops::byte_at(chunk, 0));
    }
    void load_tail(std::uint64_t j) {
        chunk = bytes.template load<Ops>(j);
        gather_next(Ops::byte_at(chunk, 0));
    }

    // The step of IndelRun::step.
    template <bool kMasked>
    void step(const StepClock<Ops>& clock) {
        std::swap(x_now, x_next);
        if (clock.slot < 7) gather_next(Ops::byte_at(chunk, clock.slot + 1));
        const Vec active = kMasked ? Ops::cmpgt(lens, clock.j) : Ops::all_ones();
        Vec carry = Ops::zero();
        for (int w = 0; w < words; ++w) {
            const Vec x = kMasked ? Ops::bit_and(x_now[w], active) : x_now[w];
            const Vec old = v[w];
            const Vec u = Ops::bit_and(old, x);
            const Vec s1 = Ops::add(old, u);
            const Vec s = Ops::add(s1, carry);
            carry = Ops::template shr<63>(Ops::bit_or(Ops::bit_or(u, Ops::bit_andnot(s1, old)), Ops::bit_andnot(s, s1)));
            v[w] = Ops::bit_or(s, Ops::bit_andnot(x, old));
        }
    }
    void step_full(const StepClock<Ops>& clock) { step<false>(clock); }
    void step_masked(const StepClock<Ops>& clock) { step<true>(clock); }

    void finish(std::uint64_t q_len, std::int64_t* out) const {
        std::uint64_t ones[4] = {0, 0, 0, 0};
        for (int w = 0; w < words; ++w) {
            alignas(32) std::uint64_t lanes_v[4];
            Ops::storeu(lanes_v, v[w]);
            for (int l = 0; l < 4; ++l) ones[l] += static_cast<std::uint64_t>(metrics::popcount64(lanes_v[l]));
        }
        for (std::uint64_t l = 0; l < group.lanes; ++l) {
            const std::uint64_t lcs = 64 * static_cast<std::uint64_t>(words) - ones[l];
            out[l] = static_cast<std::int64_t>(q_len + group.length[l] - 2 * lcs);
        }
    }
};

// Every group of four targets on a query of 513 to span_batch_query_cap bytes.
template <class Ops>
void indel_span_groups(const std::uint8_t* query, std::uint64_t q_len, const std::uint8_t* const* targets,
                       const std::uint64_t* lengths, std::uint64_t count, std::int64_t* out) {
    const std::uint64_t words = (q_len + 63) / 64;
    alignas(32) std::uint64_t table[indel_span_words * 256];
    std::memset(table, 0, words * 256 * sizeof(std::uint64_t));
    for (std::uint64_t i = 0; i < q_len; ++i) table[(i / 64) * 256 + query[i]] |= 1ull << (i % 64);
    for (std::uint64_t g = 0; g < count; g += 4) {
        const IndelLanes group(targets, lengths, g, count);
        IndelSpanRun<Ops> a(table, group, static_cast<int>(words));
        run_group<Ops, false>(a);
        a.finish(q_len, out + g);
    }
}

// Every group of four targets; with kTwo, two side by side.
template <class Ops, int W, bool kTwo>
void indel_groups(const std::uint64_t* table, std::uint64_t q_len, const std::uint8_t* const* targets,
                  const std::uint64_t* lengths, std::uint64_t count, std::int64_t* out) {
    using Run = IndelRun<Ops, W>;
    std::uint64_t g = 0;
    if constexpr (kTwo) {
        for (; g + 4 < count; g += 8) {
            const IndelLanes first(targets, lengths, g, count), second(targets, lengths, g + 4, count);
            Run a(table, first), b(table, second);
            run_group_pair<Ops, false>(a, b);
            a.finish(q_len, out + g);
            b.finish(q_len, out + g + 4);
        }
    }
    for (; g < count; g += 4) {
        const IndelLanes group(targets, lengths, g, count);
        Run a(table, group);
        run_group<Ops, false>(a);
        a.finish(q_len, out + g);
    }
}

// The body of indel_x4 on the ops policy `Ops`.
template <class Ops>
void indel_x4_body(const std::uint8_t* query, std::uint64_t query_length, const std::uint8_t* const* targets,
                   const std::uint64_t* lengths, std::uint64_t count, std::int64_t* out) {
    if (count == 0) return;
    if (query_length > span_batch_query_cap) {
        for (std::uint64_t i = 0; i < count; ++i)
            out[i] = static_cast<std::int64_t>(metrics::indel_distance_bytes(query, query_length, targets[i], lengths[i]));
        return;
    }
    if (query_length > word_batch_query_cap) {
        indel_span_groups<Ops>(query, query_length, targets, lengths, count, out);
        return;
    }
    const std::uint64_t words = query_length == 0 ? 1 : (query_length + 63) / 64;
    alignas(32) std::uint64_t table[8 * 256];
    std::memset(table, 0, words * 256 * sizeof(std::uint64_t));
    for (std::uint64_t i = 0; i < query_length; ++i) table[(i / 64) * 256 + query[i]] |= 1ull << (i % 64);
    // Two groups side by side need 4 W state vectors: up to two words they
    // stay in registers.
    switch (words) {
        case 1: indel_groups<Ops, 1, true>(table, query_length, targets, lengths, count, out); break;
        case 2: indel_groups<Ops, 2, true>(table, query_length, targets, lengths, count, out); break;
        case 3: indel_groups<Ops, 3, false>(table, query_length, targets, lengths, count, out); break;
        case 4: indel_groups<Ops, 4, false>(table, query_length, targets, lengths, count, out); break;
        case 5: indel_groups<Ops, 5, false>(table, query_length, targets, lengths, count, out); break;
        case 6: indel_groups<Ops, 6, false>(table, query_length, targets, lengths, count, out); break;
        case 7: indel_groups<Ops, 7, false>(table, query_length, targets, lengths, count, out); break;
        default: indel_groups<Ops, 8, false>(table, query_length, targets, lengths, count, out); break;
    }
}

}  // namespace

}  // namespace quendril::batch_kernels
