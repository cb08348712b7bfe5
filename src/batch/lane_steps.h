// Step loops of the four-lane batch kernels: one group of four targets, or
// two side by side, walked through their target positions, and the staging
// of the targets' bytes. Templates over the ops policy, instantiated by each
// backend's kernel units.
//
// A run (one group of four lanes) provides: `shortest` and `longest` (its
// lanes' smallest and largest lengths; `shortest` is 0 unless all four lanes
// hold a target); `load_full(j)` and `load_tail(j)`, which stage the lanes'
// symbols of steps j .. j + 7 (the first when every lane holds them all);
// `step_full(clock)`, a step at which every lane holds a byte, and
// `step_masked(clock)`, a step at which lanes may have ended; and, for
// kernels with cutoffs, `mark(at)`, which records the lanes abandoned after
// step `at` and returns true once no lane of the run can change any more.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace quendril::batch_kernels {

// Internal linkage: each kernel unit keeps its own copies, and no other unit
// of the module can be handed them.
namespace {

// The bytes of four targets, one per lane, read eight steps at a time. A
// target shorter than eight bytes (or a missing lane) is copied into a
// zero-padded word of its own, so every source holds eight readable bytes
// or more and a read near an end needs no branch: it takes the last eight
// bytes and shifts the ones already passed out. Holds pointers into itself:
// neither copied nor moved.
struct LaneBytes {
    const std::uint8_t* source[4];
    std::uint64_t readable[4];
    std::uint64_t pad[4] = {0, 0, 0, 0};

    LaneBytes(const std::uint8_t* const* data, const std::uint64_t* length) {
        for (int l = 0; l < 4; ++l) {
            if (length[l] >= 8) {
                source[l] = data[l];
                readable[l] = length[l];
            } else {
                if (length[l] > 0) std::memcpy(&pad[l], data[l], length[l]);
                source[l] = reinterpret_cast<const std::uint8_t*>(&pad[l]);
                readable[l] = 8;
            }
        }
    }
    LaneBytes(const LaneBytes&) = delete;
    LaneBytes& operator=(const LaneBytes&) = delete;

    // Bytes j .. j + 7 of each lane as one little-endian word, 0 for the
    // positions at or past the lane's end.
    template <class Ops>
    typename Ops::Vec load(std::uint64_t j) const {
        std::uint64_t v[4], shift[4];
        for (int l = 0; l < 4; ++l) {
            const std::uint64_t at = std::min(j, readable[l] - 8);
            std::memcpy(&v[l], source[l] + at, 8);
            shift[l] = 8 * (j - at);  // 64 or more once the lane has ended: the shift gives 0
        }
        return Ops::shr_var(Ops::set4(v[0], v[1], v[2], v[3]), Ops::set4(shift[0], shift[1], shift[2], shift[3]));
    }

    // Bytes j .. j + 7 of each lane when every lane holds them all.
    template <class Ops>
    typename Ops::Vec load_within(std::uint64_t j) const {
        std::uint64_t v[4];
        for (int l = 0; l < 4; ++l) std::memcpy(&v[l], source[l] + j, 8);
        return Ops::set4(v[0], v[1], v[2], v[3]);
    }
};

// The step j in every lane, the bit 1 << j (0 from j = 64 on), and the
// step's byte within the staged eight (`slot`, a constant once the step
// loops are unrolled).
template <class Ops>
struct StepClock {
    typename Ops::Vec j, bit;
    int slot = 0;

    explicit StepClock(std::uint64_t start)
        : j(Ops::splat(start)), bit(Ops::splat(start < 64 ? 1ull << start : 0)) {}
    void tick() {
        j = Ops::add(j, Ops::splat(1));
        bit = Ops::shl1(bit);
        ++slot;
    }
};

// What the step loops return when the cutoffs settled every lane early.
constexpr std::uint64_t settled = std::numeric_limits<std::uint64_t>::max();

// Steps 0 .. S - 1, at which every lane of every run holds a byte: no lane
// needs an activity test. Returns S, or `settled`.
template <class Ops, bool kCutoff, class... Runs>
std::uint64_t full_steps(std::uint64_t S, Runs&... runs) {
    StepClock<Ops> clock(0);
    for (std::uint64_t j = 0; j < S; j += 8) {
        clock.slot = 0;
        if (j + 8 <= S) {
            (runs.load_full(j), ...);
#pragma GCC unroll 8
            for (int b = 0; b < 8; ++b) {
                (runs.step_full(clock), ...);
                clock.tick();
            }
        } else {
            (runs.load_tail(j), ...);
            for (std::uint64_t k = j; k < S; ++k) {
                (runs.step_full(clock), ...);
                clock.tick();
            }
        }
        if constexpr (kCutoff) {
            // Every run marks: no short cut.
            if ((runs.mark(Ops::splat(std::min(j + 8, S) - 1)) & ...)) return settled;
        }
    }
    return S;
}

// Steps from .. to - 1 with per-lane activity. Returns `to`, or `settled`.
template <class Ops, bool kCutoff, class... Runs>
std::uint64_t masked_steps(std::uint64_t from, std::uint64_t to, Runs&... runs) {
    StepClock<Ops> clock(from);
    for (std::uint64_t j = from; j < to; j += 8) {
        (runs.load_tail(j), ...);
        clock.slot = 0;
        if (j + 8 <= to) {
#pragma GCC unroll 8
            for (int b = 0; b < 8; ++b) {
                (runs.step_masked(clock), ...);
                clock.tick();
            }
        } else {
            for (std::uint64_t k = j; k < to; ++k) {
                (runs.step_masked(clock), ...);
                clock.tick();
            }
        }
        if constexpr (kCutoff) {
            if ((runs.mark(Ops::splat(std::min(j + 8, to) - 1)) & ...)) return settled;
        }
    }
    return to;
}

// One group through all its steps.
template <class Ops, bool kCutoff, class Run>
void run_group(Run& a) {
    const std::uint64_t j = full_steps<Ops, kCutoff>(a.shortest, a);
    if (j != settled) masked_steps<Ops, kCutoff>(j, a.longest, a);
}

// Two groups side by side while both have bytes left: their recurrences are
// independent, so each fills the other's latency. The group with the longer
// target then goes on alone.
template <class Ops, bool kCutoff, class Run>
void run_group_pair(Run& a, Run& b) {
    std::uint64_t j = full_steps<Ops, kCutoff>(std::min(a.shortest, b.shortest), a, b);
    if (j != settled) j = masked_steps<Ops, kCutoff>(j, std::min(a.longest, b.longest), a, b);
    if (j != settled) {
        masked_steps<Ops, kCutoff>(j, a.longest, a);
        masked_steps<Ops, kCutoff>(j, b.longest, b);
    }
}

}  // namespace

}  // namespace quendril::batch_kernels
