// Four-lane Jaro kernels: the query as bit masks (W words of 64 positions),
// four targets per step, each target position claiming the lowest unmatched
// query position of its window that holds the same byte.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "batch/batch_kernels.h"
#include "batch/lane_ops_avx2.h"
#include "metrics/jaro.h"

namespace quendril::cdist_simd {

namespace {

using levenshtein_simd::Avx2Ops;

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

double jaro_from_flags(const std::uint8_t* query, std::uint64_t q_len, const std::uint8_t* target,
                       std::uint64_t t_len, const std::uint64_t* qf, int words, const std::uint64_t* tf,
                       int target_words) {
    if (q_len == 0 && t_len == 0) return 1.0;
    if (q_len == 0 || t_len == 0) return 0.0;
    std::uint64_t m = 0;
    for (int w = 0; w < words; ++w) m += static_cast<std::uint64_t>(std::popcount(qf[w]));
    if (m == 0) return 0.0;
    // Pair the k-th matched query position with the k-th matched target position.
    std::uint64_t differing = 0;
    int v = 0;
    std::uint64_t t_bits = tf[0];
    for (int w = 0; w < words; ++w) {
        for (std::uint64_t q_bits = qf[w]; q_bits != 0; q_bits &= q_bits - 1) {
            while (t_bits == 0 && v + 1 < target_words) t_bits = tf[++v];
            const std::uint64_t p = 64 * static_cast<std::uint64_t>(w) + std::countr_zero(q_bits);
            const std::uint64_t t = 64 * static_cast<std::uint64_t>(v) + std::countr_zero(t_bits);
            t_bits &= t_bits - 1;
            if (query[p] != target[t]) ++differing;
        }
    }
    const double md = static_cast<double>(m);
    const double tr = static_cast<double>(differing / 2);
    return ((md / static_cast<double>(q_len) + md / static_cast<double>(t_len)) + (md - tr) / md) / 3.0;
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
        const std::uint64_t big = std::max(q_len, lane_length[l]);
        radius[l] = lane_length[l] == 0 || big < 2 ? 0 : big / 2 - 1;
        longest = std::max(longest, lane_length[l]);
    }
    const Vec r = Ops::load(radius);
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
            const Vec lo = Ops::bit_and(Ops::gt(iv, r), Ops::sub(iv, r));
            const Vec hi = Ops::min_small(qlen_v, Ops::add(iv, r_plus_one));
            Vec claimed = Ops::zero();
            for (int w = 0; w < W; ++w) {
                const Vec base = Ops::splat(64 * static_cast<std::uint64_t>(w));
                // Start bit max(lo, base) - base; end shift 64 - min(hi - base, 64).
                // A range that is empty in this word leaves the mask zero (shift counts
                // of 64 or more, or an end below the start).
                Vec start = lo, end_shift = Ops::sub(sixty_four, hi);  // one word: hi <= |q| <= 64
                if constexpr (W > 1) {
                    start = Ops::bit_and(Ops::gt(lo, base), Ops::sub(lo, base));
                    end_shift = Ops::sub(sixty_four, Ops::min_small(Ops::sub(hi, base), sixty_four));
                }
                const Vec window = Ops::bit_and(Ops::shl_var(Ops::ones(), start), Ops::shr_var(Ops::ones(), end_shift));
                const Vec cand = Ops::and_not(qf[w], Ops::bit_and(pattern[w], window));
                const Vec has = Ops::bit_not(Ops::is_zero(cand));
                const Vec take = Ops::and_not(claimed, has);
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
    for (int w = 0; w < W; ++w) Ops::store(qf_lanes[w], qf[w]);
    for (int v = 0; v < TW; ++v) Ops::store(tf_lanes[v], tf[v]);
    for (std::uint64_t l = 0; l < lanes; ++l) {
        std::uint64_t q_words[W], t_words[TW];
        for (int w = 0; w < W; ++w) q_words[w] = qf_lanes[w][l];
        for (int v = 0; v < TW; ++v) t_words[v] = tf_lanes[v][l];
        out[l] = jaro_from_flags(query, q_len, lane_data[l], lane_length[l], q_words, W, t_words, TW);
    }
}

#define QUENDRIL_JARO_MEMBER(w, t)                                                                              \
    void jaro_batch_kernel_w##w##_t##t(const std::uint64_t* table, const std::uint8_t* query,                 \
                                       std::uint64_t q_len, const std::uint8_t* const* lane_data,            \
                                       const std::uint64_t* lane_length, std::uint64_t lanes, double* out) { \
        jaro_batch_kernel<Avx2Ops, w, (t) / 64>(table, query, q_len, lane_data, lane_length, lanes, out);     \
    }
QUENDRIL_JARO_MEMBER(2, 64)
QUENDRIL_JARO_MEMBER(2, 128)
QUENDRIL_JARO_MEMBER(2, 192)
QUENDRIL_JARO_MEMBER(2, 256)
QUENDRIL_JARO_MEMBER(3, 64)
QUENDRIL_JARO_MEMBER(3, 128)
QUENDRIL_JARO_MEMBER(3, 192)
QUENDRIL_JARO_MEMBER(3, 256)
QUENDRIL_JARO_MEMBER(4, 64)
QUENDRIL_JARO_MEMBER(4, 128)
QUENDRIL_JARO_MEMBER(4, 192)
QUENDRIL_JARO_MEMBER(4, 256)
#undef QUENDRIL_JARO_MEMBER

using JaroMember = void (*)(const std::uint64_t*, const std::uint8_t*, std::uint64_t, const std::uint8_t* const*,
                            const std::uint64_t*, std::uint64_t, double*);

// Rows: W = 2, 3, 4; columns: T = 64, 128, 192, 256.
constexpr JaroMember jaro_members[3][4] = {
    {jaro_batch_kernel_w2_t64, jaro_batch_kernel_w2_t128, jaro_batch_kernel_w2_t192, jaro_batch_kernel_w2_t256},
    {jaro_batch_kernel_w3_t64, jaro_batch_kernel_w3_t128, jaro_batch_kernel_w3_t192, jaro_batch_kernel_w3_t256},
    {jaro_batch_kernel_w4_t64, jaro_batch_kernel_w4_t128, jaro_batch_kernel_w4_t192, jaro_batch_kernel_w4_t256},
};

std::uint64_t size_class(std::uint64_t length) { return length <= 64 ? 1 : (length + 63) / 64; }

}  // namespace

void jaro_batch_dispatch(const std::uint8_t* query, std::uint64_t query_length, const std::uint8_t* const* targets,
                         const std::uint64_t* lengths, std::uint64_t count, std::uint64_t longest, double* out) {
    if (count == 0) return;
    // The target class bounds the target-flag words: take it from the real
    // lengths so that no target can outgrow it.
    for (std::uint64_t i = 0; i < count; ++i) longest = std::max(longest, lengths[i]);
    if (query_length > jaro_batch_length_cap || longest > jaro_batch_length_cap) {
        for (std::uint64_t i = 0; i < count; ++i)
            out[i] = metrics::jaro_bytes(query, query_length, targets[i], lengths[i]);
        return;
    }
    const bool single_word = query_length <= 64 && longest <= 64;
    const std::uint64_t words = single_word ? 1 : std::max<std::uint64_t>(2, size_class(query_length));

    alignas(64) std::uint64_t table[4 * block_size];
    std::memset(table, 0, words * block_size * sizeof(std::uint64_t));
    for (std::uint64_t i = 0; i < query_length; ++i) table[(i / 64) * block_size + query[i]] |= 1ull << (i % 64);

    TargetLanes staging;
    for (std::uint64_t g = 0; g < count; g += 4) {
        const std::uint64_t lanes = std::min<std::uint64_t>(4, count - g);
        load_target_lanes_x4(staging, targets, lengths, g, lanes);
        if (single_word)
            jaro_batch_kernel<Avx2Ops, 1, 1>(table, query, query_length, staging.data, staging.length, lanes,
                                             out + g);
        else
            jaro_members[words - 2][size_class(longest) - 1](table, query, query_length, staging.data,
                                                             staging.length, lanes, out + g);
    }
}

}  // namespace quendril::cdist_simd
