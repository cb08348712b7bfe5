// Four-lane Jaro kernels: the query as bit masks (W words of 64 positions),
// four targets per step, each target position claiming the lowest unmatched
// query position of its window that holds the same byte. Templates over the
// ops policy; each backend instantiates jaro_x4_body in one short unit.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "batch/batch_kernels.h"
#include "batch/lane_steps.h"
#include "metrics/jaro.h"
#include "metrics/word_ops.h"

namespace quendril::batch_kernels {

// Internal linkage: each kernel unit keeps its own copies, and no other unit
// of the module can be handed them.
namespace {

// Block w holds entries 0..255 for the bytes and entry 256, always zero, for
// "no symbol": a lane whose target has ended gathers it and finds no candidate.
constexpr std::uint64_t block_size = 257;
constexpr std::uint64_t no_symbol = 256;

struct TargetLanes {
    const std::uint8_t* data[4];
    std::uint64_t length[4];
};

// Copies targets start .. start + lanes - 1 into lanes 0 .. lanes - 1 and
// clears the rest (null pointer, length 0: never read).
void load_target_lanes_x4(TargetLanes& staging, const std::uint8_t* const* targets, const std::uint64_t* lengths,
                          std::uint64_t start, std::uint64_t lanes) {
    for (std::uint64_t l = 0; l < 4; ++l) {
        staging.data[l] = l < lanes ? targets[start + l] : nullptr;
        staging.length[l] = l < lanes ? lengths[start + l] : 0;
    }
}

// byte_masks[f] has byte i all ones when bit i of f is set.
constexpr std::array<std::uint64_t, 256> byte_masks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (std::uint64_t f = 0; f < 256; ++f)
        for (int i = 0; i < 8; ++i)
            if ((f >> i) & 1) masks[f] |= 0xFFull << (8 * i);
    return masks;
}();

// The bytes of a string of `length` bytes at the set bits of `flags` (word
// w holding positions 64 w .. 64 w + 63, none at or past `length`), in
// order, packed into `out` eight positions at a time and followed by 32
// zero bytes; returns their count. `out` has room for `length` + 32 bytes.
template <class Ops, int Words>
std::uint64_t flagged_bytes(const std::uint8_t* data, std::uint64_t length, const std::uint64_t* flags,
                            std::uint8_t* out) {
    // Nothing to pack past the last flag.
    std::uint64_t end = 0;
    for (int w = Words - 1; w >= 0; --w) {
        if (flags[w] != 0) {
            end = 64 * static_cast<std::uint64_t>(w) + 64 - static_cast<std::uint64_t>(std::countl_zero(flags[w]));
            break;
        }
    }
    std::uint64_t n = 0;
    for (std::uint64_t k = 0; k < end; k += 8) {
        const std::uint64_t f = (flags[k / 64] >> (k % 64)) & 0xFF;
        std::uint64_t word = 0;
        if (k + 8 <= length) {
            std::memcpy(&word, data + k, 8);
        } else if (length >= 8) {
            // The last eight bytes, shifted so that byte k comes first.
            std::memcpy(&word, data + length - 8, 8);
            word >>= 8 * (k + 8 - length);
        } else {
            for (std::uint64_t i = length; i-- > k;) word = (word << 8) | data[i];
        }
        const std::uint64_t packed = Ops::extract_bits(word, byte_masks[f]);
        std::memcpy(out + n, &packed, 8);
        n += static_cast<std::uint64_t>(metrics::popcount64(f));
    }
    std::memset(out + n, 0, 32);
    return n;
}

// Room for the matched bytes of one lane: up to 64 per flag word, plus the
// overhang of the last packed eight and of a 32-byte comparison.
template <int W, int TW>
constexpr std::uint64_t matched_room = 64 * std::max(W, TW) + 32;

// Packed matched bytes of four lanes.
template <int W, int TW>
struct MatchedBytes {
    alignas(32) std::uint8_t query[4][matched_room<W, TW>];
    alignas(32) std::uint8_t target[4][matched_room<W, TW>];
};

// Jaro similarities of lanes 0 .. lanes - 1 from their match flags (W query
// words, TW target words per lane). The k-th matched query byte pairs with
// the k-th matched target byte: every lane's matched bytes are packed first
// and compared afterwards, once their stores are long done.
template <class Ops, int W, int TW>
void jaro_from_flags(const std::uint8_t* query, std::uint64_t q_len, const std::uint8_t* const* data,
                     const std::uint64_t* length, std::uint64_t lanes, const std::uint64_t (*qf)[4],
                     const std::uint64_t (*tf)[4], MatchedBytes<W, TW>& scratch, double* out) {
    std::uint64_t matches[4] = {0, 0, 0, 0};
    for (std::uint64_t l = 0; l < lanes; ++l) {
        if (q_len == 0 || length[l] == 0) continue;
        std::uint64_t q_words[W], t_words[TW];
        for (int w = 0; w < W; ++w) {
            q_words[w] = qf[w][l];
            matches[l] += static_cast<std::uint64_t>(metrics::popcount64(q_words[w]));
        }
        for (int v = 0; v < TW; ++v) t_words[v] = tf[v][l];
        if (matches[l] == 0) continue;
        flagged_bytes<Ops, W>(query, std::min<std::uint64_t>(q_len, 64 * W), q_words, scratch.query[l]);
        flagged_bytes<Ops, TW>(data[l], length[l], t_words, scratch.target[l]);
    }
    for (std::uint64_t l = 0; l < lanes; ++l) {
        if (q_len == 0 && length[l] == 0) {
            out[l] = 1.0;
        } else if (matches[l] == 0) {  // also one side empty
            out[l] = 0.0;
        } else {
            // Both hold the zeroed 32 bytes after the matched ones.
            const std::uint64_t differing =
                Ops::count_differing_bytes(scratch.query[l], scratch.target[l], matches[l], matches[l] + 32);
            const double md = static_cast<double>(matches[l]);
            const double tr = static_cast<double>(differing / 2);
            out[l] = ((md / static_cast<double>(q_len) + md / static_cast<double>(length[l])) + (md - tr) / md) / 3.0;
        }
    }
}

// One group of up to four targets. W query words, TW = T / 64 target words;
// every active lane's length is at most 64 TW.
template <class Ops, int W, int TW>
void jaro_batch_kernel(const std::uint64_t* table, const std::uint8_t* query, std::uint64_t q_len,
                       const std::uint8_t* const* lane_data, const std::uint64_t* lane_length, std::uint64_t lanes,
                       double* out) {
    using Vec = typename Ops::Vec;
    alignas(32) std::uint64_t radius[4];
    std::uint64_t longest = 0;
    for (int l = 0; l < 4; ++l) {
        radius[l] = metrics::jaro_match_radius(q_len, lane_length[l]);
        longest = std::max(longest, lane_length[l]);
    }
    const Vec r = Ops::loadu(radius);
    const Vec qlen_v = Ops::splat(q_len);
    const Vec r_plus_one = Ops::add(r, Ops::splat(1));
    const Vec sixty_four = Ops::splat(64);
    Vec qf[W], tf[TW];
    for (int w = 0; w < W; ++w) qf[w] = Ops::zero();
    for (int v = 0; v < TW; ++v) tf[v] = Ops::zero();

    if (q_len > 0 && longest > 0) {
        std::uint64_t shortest = lanes == 4 ? lane_length[0] : 0;
        for (std::uint64_t l = 1; l < lanes; ++l) shortest = std::min(shortest, lane_length[l]);
        // Below the shortest length every lane has a byte: no per-lane test.
        const auto symbols = [&](std::uint64_t i) {
            if (i < shortest) return Ops::set4(lane_data[0][i], lane_data[1][i], lane_data[2][i], lane_data[3][i]);
            return Ops::set4(i < lane_length[0] ? lane_data[0][i] : no_symbol,
                             i < lane_length[1] ? lane_data[1][i] : no_symbol,
                             i < lane_length[2] ? lane_data[2][i] : no_symbol,
                             i < lane_length[3] ? lane_data[3][i] : no_symbol);
        };
        // The pattern words of position i + 1 are gathered during position i:
        // they depend only on the targets, so their latency overlaps.
        Vec pattern_next[W];
        {
            const Vec sym = symbols(0);
            for (int w = 0; w < W; ++w) pattern_next[w] = Ops::gather(table + block_size * w, sym);
        }
        for (std::uint64_t i = 0; i < longest; ++i) {
            Vec pattern[W];
            for (int w = 0; w < W; ++w) pattern[w] = pattern_next[w];
            if (i + 1 < longest) {
                const Vec sym = symbols(i + 1);
                for (int w = 0; w < W; ++w) pattern_next[w] = Ops::gather(table + block_size * w, sym);
            }
            const Vec iv = Ops::splat(i);
            // Window [lo, hi) of query positions: lo = max(i - r, 0), hi = min(|q|, i + r + 1).
            const Vec lo = Ops::bit_and(Ops::cmpgt(iv, r), Ops::sub(iv, r));
            const Vec hi = Ops::min(qlen_v, Ops::add(iv, r_plus_one));
            Vec claimed = Ops::zero();
            for (int w = 0; w < W; ++w) {
                const Vec base = Ops::splat(64 * static_cast<std::uint64_t>(w));
                // Start bit max(lo, base) - base; end shift 64 - min(hi - base, 64).
                // A range that is empty in this word leaves the mask zero (shift counts
                // of 64 or more, or an end below the start).
                Vec start = lo, end_shift = Ops::sub(sixty_four, hi);  // one word: hi <= |q| <= 64
                if constexpr (W > 1) {
                    start = Ops::bit_and(Ops::cmpgt(lo, base), Ops::sub(lo, base));
                    end_shift = Ops::sub(sixty_four, Ops::min(Ops::sub(hi, base), sixty_four));
                }
                const Vec window = Ops::bit_and(Ops::shl_var(Ops::all_ones(), start), Ops::shr_var(Ops::all_ones(), end_shift));
                const Vec cand = Ops::bit_andnot(qf[w], Ops::bit_and(pattern[w], window));
                const Vec has = Ops::bit_not(Ops::is_zero(cand));
                const Vec take = Ops::bit_andnot(claimed, has);
                const Vec lowest = Ops::bit_and(cand, Ops::sub(Ops::zero(), cand));
                qf[w] = Ops::bit_or(qf[w], Ops::bit_and(take, lowest));
                claimed = Ops::bit_or(claimed, has);
            }
            const int v = static_cast<int>(i / 64);
            tf[v] = Ops::bit_or(tf[v], Ops::bit_and(claimed, Ops::splat(1ull << (i % 64))));
        }
    }

    alignas(32) std::uint64_t qf_lanes[W][4];
    alignas(32) std::uint64_t tf_lanes[TW][4];
    for (int w = 0; w < W; ++w) Ops::storeu(qf_lanes[w], qf[w]);
    for (int v = 0; v < TW; ++v) Ops::storeu(tf_lanes[v], tf[v]);
    MatchedBytes<W, TW> scratch;
    jaro_from_flags<Ops, W, TW>(query, q_len, lane_data, lane_length, lanes, qf_lanes, tf_lanes, scratch, out);
}

// Inputs past the 256-byte classes (query and targets up to
// jaro_span_length_cap): the kernel above with run-time word counts, the
// flags in arrays. A step visits only the query words that some lane's
// window reaches.
constexpr int jaro_span_words = static_cast<int>(jaro_span_length_cap / 64);

template <class Ops>
void jaro_span_kernel(const std::uint64_t* table, const std::uint8_t* query, std::uint64_t q_len,
                      const std::uint8_t* const* lane_data, const std::uint64_t* lane_length, std::uint64_t lanes,
                      MatchedBytes<jaro_span_words, jaro_span_words>& scratch, double* out) {
    using Vec = typename Ops::Vec;
    alignas(32) std::uint64_t radius[4];
    std::uint64_t longest = 0, widest = 0;
    for (int l = 0; l < 4; ++l) {
        radius[l] = metrics::jaro_match_radius(q_len, lane_length[l]);
        longest = std::max(longest, lane_length[l]);
        widest = std::max(widest, radius[l]);
    }
    const Vec r = Ops::loadu(radius);
    const Vec qlen_v = Ops::splat(q_len);
    const Vec r_plus_one = Ops::add(r, Ops::splat(1));
    const Vec sixty_four = Ops::splat(64);
    Vec qf[jaro_span_words], tf[jaro_span_words];
    for (int w = 0; w < jaro_span_words; ++w) qf[w] = tf[w] = Ops::zero();

    if (q_len > 0 && longest > 0) {
        std::uint64_t shortest = lanes == 4 ? lane_length[0] : 0;
        for (std::uint64_t l = 1; l < lanes; ++l) shortest = std::min(shortest, lane_length[l]);
        const auto symbols = [&](std::uint64_t i) {
            if (i < shortest) return Ops::set4(lane_data[0][i], lane_data[1][i], lane_data[2][i], lane_data[3][i]);
            return Ops::set4(i < lane_length[0] ? lane_data[0][i] : no_symbol,
                             i < lane_length[1] ? lane_data[1][i] : no_symbol,
                             i < lane_length[2] ? lane_data[2][i] : no_symbol,
                             i < lane_length[3] ? lane_data[3][i] : no_symbol);
        };
        // Past q_len + widest no lane's window holds a query position.
        const std::uint64_t end = std::min(longest, q_len + widest);
        for (std::uint64_t i = 0; i < end; ++i) {
            // Query words [first, top] hold every lane's window of position i.
            const int first = static_cast<int>((i > widest ? i - widest : 0) / 64);
            const int top = static_cast<int>(std::min(q_len - 1, i + widest) / 64);
            const Vec sym = symbols(i);
            const Vec iv = Ops::splat(i);
            const Vec lo = Ops::bit_and(Ops::cmpgt(iv, r), Ops::sub(iv, r));
            const Vec hi = Ops::min(qlen_v, Ops::add(iv, r_plus_one));
            Vec claimed = Ops::zero();
            for (int w = first; w <= top; ++w) {
                const Vec base = Ops::splat(64 * static_cast<std::uint64_t>(w));
                const Vec start = Ops::bit_and(Ops::cmpgt(lo, base), Ops::sub(lo, base));
                const Vec end_shift = Ops::sub(sixty_four, Ops::min(Ops::sub(hi, base), sixty_four));
                const Vec window =
                    Ops::bit_and(Ops::shl_var(Ops::all_ones(), start), Ops::shr_var(Ops::all_ones(), end_shift));
                const Vec pattern = Ops::gather(table + block_size * static_cast<std::uint64_t>(w), sym);
                const Vec cand = Ops::bit_andnot(qf[w], Ops::bit_and(pattern, window));
                const Vec has = Ops::bit_not(Ops::is_zero(cand));
                const Vec take = Ops::bit_andnot(claimed, has);
                const Vec lowest = Ops::bit_and(cand, Ops::sub(Ops::zero(), cand));
                qf[w] = Ops::bit_or(qf[w], Ops::bit_and(take, lowest));
                claimed = Ops::bit_or(claimed, has);
            }
            const std::uint64_t v = i / 64;
            tf[v] = Ops::bit_or(tf[v], Ops::bit_and(claimed, Ops::splat(1ull << (i % 64))));
        }
    }
    alignas(32) std::uint64_t qf_lanes[jaro_span_words][4];
    alignas(32) std::uint64_t tf_lanes[jaro_span_words][4];
    for (int w = 0; w < jaro_span_words; ++w) {
        Ops::storeu(qf_lanes[w], qf[w]);
        Ops::storeu(tf_lanes[w], tf[w]);
    }
    jaro_from_flags<Ops, jaro_span_words, jaro_span_words>(query, q_len, lane_data, lane_length, lanes, qf_lanes,
                                                           tf_lanes, scratch, out);
}

// Per-lane set-up of the single-word kernel: the window radius r and the
// first window, query positions [0, r]. A target position at or past
// |q| + r has no query position in its window and stays unmatched, so a
// lane is stepped only up to its reach, min(length, |q| + r).
struct WordLanes {
    std::uint64_t reach[4];
    alignas(32) std::uint64_t radius[4];
    alignas(32) std::uint64_t window[4];

    WordLanes(std::uint64_t q_len, const std::uint64_t* length) {
        for (int l = 0; l < 4; ++l) {
            const std::uint64_t r = metrics::jaro_match_radius(q_len, length[l]);  // at most 31
            reach[l] = std::min(length[l], q_len + r);
            radius[l] = r;
            window[l] = (2ull << r) - 1;
        }
    }
};

// The single-word kernel (query and every target at most 64 bytes) on one
// group of four lanes. The window of target position i, query positions
// [i - r, i + r], is kept as a mask that moves up one bit per step:
// window(i + 1) = (window(i) << 1) | (1 while i < r). Query positions at
// or past |q| hold no pattern bit, so the window needs no upper clip.
template <class Ops>
struct JaroWordRun {
    using Vec = typename Ops::Vec;
    const std::uint64_t* table;
    const TargetLanes& staging;
    const std::uint64_t lanes;
    const WordLanes setup;
    const LaneBytes bytes;  // up to each lane's reach
    std::uint64_t shortest = 0, longest = 0;
    Vec reach, radius, window, qf, tf, chunk;

    JaroWordRun(const std::uint64_t* pattern, std::uint64_t q_len, const TargetLanes& group, std::uint64_t count)
        : table(pattern),
          staging(group),
          lanes(count),
          setup(q_len, group.length),
          bytes(group.data, setup.reach),
          reach(Ops::loadu(setup.reach)),
          radius(Ops::loadu(setup.radius)),
          window(Ops::loadu(setup.window)),
          qf(Ops::zero()),
          tf(Ops::zero()),
          chunk(Ops::zero()) {
        for (int l = 0; l < 4; ++l) longest = std::max(longest, setup.reach[l]);
        if (lanes == 4) shortest = std::min({setup.reach[0], setup.reach[1], setup.reach[2], setup.reach[3]});
    }

    void load_full(std::uint64_t j) { chunk = bytes.template load_within<Ops>(j); }
    void load_tail(std::uint64_t j) { chunk = bytes.template load<Ops>(j); }

    Vec symbol(const StepClock<Ops>& clock) const { return Ops::byte_at(chunk, clock.slot); }

    // Target position j claims the lowest unmatched query position of its
    // window that holds its byte.
    void step(Vec sym, const StepClock<Ops>& clock) {
        const Vec cand = Ops::bit_andnot(qf, Ops::bit_and(Ops::gather(table, sym), window));
        qf = Ops::bit_or(qf, Ops::bit_and(cand, Ops::sub(Ops::zero(), cand)));
        tf = Ops::bit_or(tf, Ops::bit_andnot(Ops::is_zero(cand), clock.bit));
        // 2 window - (all ones while i < r): the shift brings in a 1.
        window = Ops::sub(Ops::add(window, window), Ops::cmpgt(radius, clock.j));
    }
    void step_full(const StepClock<Ops>& clock) { step(symbol(clock), clock); }
    // A lane past its reach reads the "no symbol" entry.
    void step_masked(const StepClock<Ops>& clock) {
        step(Ops::bit_or(symbol(clock), Ops::bit_andnot(Ops::cmpgt(reach, clock.j), Ops::splat(no_symbol))), clock);
    }

    void finish(const std::uint8_t* query, std::uint64_t q_len, MatchedBytes<1, 1>& scratch, double* out) const {
        alignas(32) std::uint64_t q[1][4], t[1][4];
        Ops::storeu(q[0], qf);
        Ops::storeu(t[0], tf);
        jaro_from_flags<Ops, 1, 1>(query, q_len, staging.data, staging.length, lanes, q, t, scratch, out);
    }
};

// The single-word kernel over all targets, two groups at a time.
template <class Ops>
void jaro_single_word(const std::uint64_t* table, const std::uint8_t* query, std::uint64_t q_len,
                      const std::uint8_t* const* targets, const std::uint64_t* lengths, std::uint64_t count,
                      double* out) {
    using Run = JaroWordRun<Ops>;
    TargetLanes first, second;
    MatchedBytes<1, 1> scratch;
    std::uint64_t g = 0;
    for (; g + 4 < count; g += 8) {
        const std::uint64_t more = std::min<std::uint64_t>(4, count - g - 4);
        load_target_lanes_x4(first, targets, lengths, g, 4);
        load_target_lanes_x4(second, targets, lengths, g + 4, more);
        Run a(table, q_len, first, 4), b(table, q_len, second, more);
        run_group_pair<Ops, false>(a, b);
        a.finish(query, q_len, scratch, out + g);
        b.finish(query, q_len, scratch, out + g + 4);
    }
    for (; g < count; g += 4) {
        const std::uint64_t lanes = std::min<std::uint64_t>(4, count - g);
        load_target_lanes_x4(first, targets, lengths, g, lanes);
        Run a(table, q_len, first, lanes);
        run_group<Ops, false>(a);
        a.finish(query, q_len, scratch, out + g);
    }
}

using JaroMember = void (*)(const std::uint64_t*, const std::uint8_t*, std::uint64_t, const std::uint8_t* const*,
                            const std::uint64_t*, std::uint64_t, double*);

// Rows: W = 2, 3, 4; columns: T = 64, 128, 192, 256 (TW = 1 .. 4).
template <class Ops>
constexpr JaroMember jaro_members[3][4] = {
    {jaro_batch_kernel<Ops, 2, 1>, jaro_batch_kernel<Ops, 2, 2>, jaro_batch_kernel<Ops, 2, 3>,
     jaro_batch_kernel<Ops, 2, 4>},
    {jaro_batch_kernel<Ops, 3, 1>, jaro_batch_kernel<Ops, 3, 2>, jaro_batch_kernel<Ops, 3, 3>,
     jaro_batch_kernel<Ops, 3, 4>},
    {jaro_batch_kernel<Ops, 4, 1>, jaro_batch_kernel<Ops, 4, 2>, jaro_batch_kernel<Ops, 4, 3>,
     jaro_batch_kernel<Ops, 4, 4>},
};

std::uint64_t size_class(std::uint64_t length) { return length <= 64 ? 1 : (length + 63) / 64; }

// The body of jaro_x4 on the ops policy `Ops`.
template <class Ops>
void jaro_x4_body(const std::uint8_t* query, std::uint64_t query_length, const std::uint8_t* const* targets,
                  const std::uint64_t* lengths, std::uint64_t count, std::uint64_t longest, double* out) {
    if (count == 0) return;
    // The target class bounds the target-flag words: take it from the real
    // lengths so that no target can outgrow it.
    for (std::uint64_t i = 0; i < count; ++i) longest = std::max(longest, lengths[i]);
    if (query_length > jaro_span_length_cap || longest > jaro_span_length_cap) {
        for (std::uint64_t i = 0; i < count; ++i)
            out[i] = metrics::jaro_bytes(query, query_length, targets[i], lengths[i]);
        return;
    }
    if (query_length > jaro_batch_length_cap || longest > jaro_batch_length_cap) {
        const std::uint64_t words = std::max<std::uint64_t>(1, (query_length + 63) / 64);
        alignas(64) std::uint64_t table[jaro_span_words * block_size];
        std::memset(table, 0, words * block_size * sizeof(std::uint64_t));
        for (std::uint64_t i = 0; i < query_length; ++i) table[(i / 64) * block_size + query[i]] |= 1ull << (i % 64);
        MatchedBytes<jaro_span_words, jaro_span_words> scratch;
        TargetLanes staging;
        for (std::uint64_t g = 0; g < count; g += 4) {
            const std::uint64_t lanes = std::min<std::uint64_t>(4, count - g);
            load_target_lanes_x4(staging, targets, lengths, g, lanes);
            jaro_span_kernel<Ops>(table, query, query_length, staging.data, staging.length, lanes, scratch, out + g);
        }
        return;
    }
    const bool single_word = query_length <= 64 && longest <= 64;
    const std::uint64_t words = single_word ? 1 : std::max<std::uint64_t>(2, size_class(query_length));

    alignas(64) std::uint64_t table[4 * block_size];
    std::memset(table, 0, words * block_size * sizeof(std::uint64_t));
    for (std::uint64_t i = 0; i < query_length; ++i) table[(i / 64) * block_size + query[i]] |= 1ull << (i % 64);

    if (single_word) {
        jaro_single_word<Ops>(table, query, query_length, targets, lengths, count, out);
        return;
    }
    const JaroMember member = jaro_members<Ops>[words - 2][size_class(longest) - 1];
    TargetLanes staging;
    for (std::uint64_t g = 0; g < count; g += 4) {
        const std::uint64_t lanes = std::min<std::uint64_t>(4, count - g);
        load_target_lanes_x4(staging, targets, lengths, g, lanes);
        member(table, query, query_length, staging.data, staging.length, lanes, out + g);
    }
}

}  // namespace

}  // namespace quendril::batch_kernels
