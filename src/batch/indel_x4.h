// Four-lane bit-parallel LCS for the Indel distance of a query of at most
// 64 bytes against byte targets of any length. Templates over the ops
// policy; each backend instantiates indel_x4_body in one short unit.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "batch/batch_kernels.h"
#include "batch/lane_steps.h"
#include "metrics/indel.h"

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

// One group of four lanes. V starts all ones; its zero bits count the LCS of
// the query and the target bytes read so far. Bits above the query never
// meet a pattern bit: a carry into them ripples out of the word and the
// V & ~X term sets them again, so they stay ones without a mask.
template <class Ops>
struct IndelRun {
    using Vec = typename Ops::Vec;
    const std::uint64_t* table;
    const IndelLanes& group;
    std::uint64_t shortest = 0, longest = 0;
    const LaneBytes bytes;
    Vec lens, v, chunk, x_next;

    IndelRun(const std::uint64_t* pattern, const IndelLanes& g)
        : table(pattern),
          group(g),
          bytes(g.data, g.length),
          lens(Ops::loadu(g.length)),
          v(Ops::all_ones()),
          chunk(Ops::zero()),
          x_next(Ops::zero()) {
        longest = std::max({g.length[0], g.length[1], g.length[2], g.length[3]});
        if (g.lanes == 4) shortest = std::min({g.length[0], g.length[1], g.length[2], g.length[3]});
    }

    // The pattern word of the next step in the staged eight is gathered a
    // step ahead: it depends only on the targets, so its latency overlaps.
    void load_full(std::uint64_t j) {
        chunk = bytes.template load_within<Ops>(j);
        x_next = Ops::gather(table, Ops::byte_at(chunk, 0));
    }
    void load_tail(std::uint64_t j) {
        chunk = bytes.template load<Ops>(j);
        x_next = Ops::gather(table, Ops::byte_at(chunk, 0));
    }
    Vec fetch(const StepClock<Ops>& clock) {
        const Vec x = x_next;
        if (clock.slot < 7) x_next = Ops::gather(table, Ops::byte_at(chunk, clock.slot + 1));
        return x;
    }

    // V' = (V + (V & X)) | (V & ~X): three operations deep.
    void step(Vec x) { v = Ops::bit_or(Ops::add(v, Ops::bit_and(v, x)), Ops::bit_andnot(x, v)); }
    void step_full(const StepClock<Ops>& clock) { step(fetch(clock)); }
    // A lane past its end gathers entry 0 and discards it: with X cleared,
    // V stays.
    void step_masked(const StepClock<Ops>& clock) {
        step(Ops::bit_and(fetch(clock), Ops::cmpgt(lens, clock.j)));
    }

    void finish(std::uint64_t q_len, std::int64_t* out) const {
        alignas(32) std::uint64_t lanes_v[4];
        Ops::storeu(lanes_v, v);
        for (std::uint64_t l = 0; l < group.lanes; ++l) {
            const auto lcs = 64 - static_cast<std::uint64_t>(std::popcount(lanes_v[l]));
            out[l] = static_cast<std::int64_t>(q_len + group.length[l] - 2 * lcs);
        }
    }
};

// Every group of four targets, two side by side.
template <class Ops>
void indel_groups(const std::uint64_t* table, std::uint64_t q_len, const std::uint8_t* const* targets,
                  const std::uint64_t* lengths, std::uint64_t count, std::int64_t* out) {
    using Run = IndelRun<Ops>;
    std::uint64_t g = 0;
    for (; g + 4 < count; g += 8) {
        const IndelLanes first(targets, lengths, g, count), second(targets, lengths, g + 4, count);
        Run a(table, first), b(table, second);
        run_group_pair<Ops, false>(a, b);
        a.finish(q_len, out + g);
        b.finish(q_len, out + g + 4);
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
    if (query_length > indel_batch_query_cap) {
        for (std::uint64_t i = 0; i < count; ++i)
            out[i] = static_cast<std::int64_t>(metrics::indel_distance_bytes(query, query_length, targets[i], lengths[i]));
        return;
    }
    alignas(32) std::uint64_t table[256];
    std::memset(table, 0, sizeof(table));
    for (std::uint64_t i = 0; i < query_length; ++i) table[query[i]] |= 1ull << i;
    indel_groups<Ops>(table, query_length, targets, lengths, count, out);
}

}  // namespace

}  // namespace quendril::batch_kernels
