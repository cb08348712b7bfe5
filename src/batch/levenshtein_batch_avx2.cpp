// Four-lane bit-parallel Levenshtein (Myers/Hyyrö, 1 to 4 query words) and
// OSA (one query word) kernels: one byte target per unsigned 64-bit lane.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "batch/batch_kernels.h"
#include "batch/lane_ops_avx2.h"
#include "metrics/levenshtein.h"
#include "metrics/osa.h"

namespace quendril::levenshtein_simd {

namespace {

constexpr std::int64_t never_done = std::numeric_limits<std::int64_t>::max();

// One group of up to four consecutive targets, staged lane by lane. Missing
// lanes have length 0 and are never read.
struct LaneGroup {
    const std::uint8_t* data[4] = {nullptr, nullptr, nullptr, nullptr};
    std::uint64_t length[4] = {0, 0, 0, 0};
    std::int64_t limit[4] = {never_done, never_done, never_done, never_done};
    std::int64_t cutoff[4] = {-1, -1, -1, -1};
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

    // Symbols of step j; a lane past its end reads 0. Below the shortest
    // length every lane has a byte and needs no test.
    template <class Ops>
    typename Ops::Vec symbols(std::uint64_t j) const {
        if (j < shortest) return Ops::set4(data[0][j], data[1][j], data[2][j], data[3][j]);
        return Ops::set4(j < length[0] ? data[0][j] : 0, j < length[1] ? data[1][j] : 0,
                         j < length[2] ? data[2][j] : 0, j < length[3] ? data[3][j] : 0);
    }

    void write(std::int64_t* out, const std::uint64_t* score, const std::uint64_t* done) const {
        for (std::uint64_t l = 0; l < lanes; ++l)
            out[l] = done[l] ? cutoff[l] + 1 : static_cast<std::int64_t>(score[l]);
    }
};

// Shared per-step bookkeeping of both kernels: adds the last word's delta to
// the lanes still scoring, then marks lanes whose bound is exceeded. Returns
// true when no present lane can change any more.
template <class Ops, bool kCutoff>
struct ScoreTrack {
    using Vec = typename Ops::Vec;
    Vec score, lens, limit, done;

    ScoreTrack(std::uint64_t m, const LaneGroup& group)
        : score(Ops::splat(m)),
          lens(Ops::load(group.length)),
          limit(Ops::load(group.limit)),
          done(Ops::zero()) {}

    bool step(std::uint64_t j, Vec hp_set, Vec hn_set) {
        const Vec active = Ops::gt(lens, Ops::splat(j));
        const Vec scoring = kCutoff ? Ops::and_not(done, active) : active;
        // hp_set / hn_set are all ones where the bit is set: +1 for HP, -1 for HN.
        score = Ops::add(score, Ops::bit_and(scoring, Ops::sub(hn_set, hp_set)));
        if constexpr (kCutoff) {
            done = Ops::bit_or(done, Ops::bit_and(scoring, Ops::gt(score, Ops::sub(limit, Ops::splat(j)))));
            const Vec more = Ops::gt(lens, Ops::splat(j + 1));
            return Ops::none_set(Ops::and_not(done, more));
        }
        return false;
    }

    void finish(const LaneGroup& group, std::int64_t* out) const {
        alignas(32) std::uint64_t s[4];
        alignas(32) std::uint64_t d[4];
        Ops::store(s, score);
        Ops::store(d, done);
        group.write(out, s, d);
    }
};

// Levenshtein over W query words: VP/VN per word, the sum's carry and the
// HP/HN shifts ripple from word 0 upward as in one long bit vector.
template <class Ops, int W, bool kCutoff>
void levenshtein_groups(const std::uint64_t* table, std::uint64_t m, const std::uint8_t* const* targets,
                        const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* cutoffs,
                        std::int64_t* out) {
    using Vec = typename Ops::Vec;
    // r = query bits in the last word; for m = 0 the last word holds none and
    // the high bit is 63, which never sees a query bit.
    const std::uint64_t r = m - 64 * (W - 1);
    const std::uint64_t high = r == 0 ? (1ull << 63) : (1ull << (r - 1));
    const std::uint64_t last_vp = r == 0 ? 0 : (r == 64 ? ~0ull : (1ull << r) - 1);
    const Vec high_v = Ops::splat(high);

    for (std::uint64_t g = 0; g < n; g += 4) {
        const LaneGroup group(targets, lengths, cutoffs, g, n);
        ScoreTrack<Ops, kCutoff> track(m, group);
        Vec vp[W], vn[W];
        for (int w = 0; w < W; ++w) {
            vp[w] = w == W - 1 ? Ops::splat(last_vp) : Ops::ones();
            vn[w] = Ops::zero();
        }
        // The pattern words of step j + 1 are gathered during step j: the
        // gathers depend only on the targets, so their latency overlaps.
        Vec pm_next[W];
        for (int w = 0; w < W; ++w) pm_next[w] = Ops::zero();
        if (group.longest > 0) {
            const Vec sym = group.template symbols<Ops>(0);
            for (int w = 0; w < W; ++w) pm_next[w] = Ops::gather(table + 256 * w, sym);
        }
        for (std::uint64_t j = 0; j < group.longest; ++j) {
            Vec pm_step[W];
            for (int w = 0; w < W; ++w) pm_step[w] = pm_next[w];
            if (j + 1 < group.longest) {
                const Vec sym = group.template symbols<Ops>(j + 1);
                for (int w = 0; w < W; ++w) pm_next[w] = Ops::gather(table + 256 * w, sym);
            }
            Vec carry = Ops::zero();
            Vec hp_in = Ops::splat(1);
            Vec hn_in = Ops::zero();
            Vec hp_set = Ops::zero(), hn_set = Ops::zero();
            for (int w = 0; w < W; ++w) {
                const Vec pm = pm_step[w];
                const Vec x = Ops::bit_or(pm, vn[w]);
                const Vec t = Ops::bit_and(x, vp[w]);
                const Vec s1 = Ops::add(t, vp[w]);
                const Vec s = Ops::add(s1, carry);
                if (w + 1 < W) carry = Ops::top_bit(Ops::bit_or(Ops::ult(s1, t), Ops::ult(s, s1)));
                const Vec d0 = Ops::bit_or(Ops::bit_xor(s, vp[w]), x);
                const Vec hp = Ops::bit_or(vn[w], Ops::bit_not(Ops::bit_or(d0, vp[w])));
                const Vec hn = Ops::bit_and(vp[w], d0);
                if (w == W - 1) {
                    hp_set = Ops::eq(Ops::bit_and(hp, high_v), high_v);
                    hn_set = Ops::eq(Ops::bit_and(hn, high_v), high_v);
                }
                const Vec hp_shift = Ops::bit_or(Ops::shl1(hp), hp_in);
                const Vec hn_shift = Ops::bit_or(Ops::shl1(hn), hn_in);
                hp_in = Ops::top_bit(hp);
                hn_in = Ops::top_bit(hn);
                vp[w] = Ops::bit_or(hn_shift, Ops::bit_not(Ops::bit_or(d0, hp_shift)));
                vn[w] = Ops::bit_and(d0, hp_shift);
            }
            if (track.step(j, hp_set, hn_set)) break;
        }
        track.finish(group, out + g);
    }
}

// OSA: the one-word Levenshtein step plus the transposition term
// TR = ((~D0_prev & PM) << 1) & PM_prev.
template <class Ops, bool kCutoff>
void osa_groups(const std::uint64_t* table, std::uint64_t m, const std::uint8_t* const* targets,
                const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* limits, std::int64_t* out) {
    using Vec = typename Ops::Vec;
    const Vec high_v = Ops::splat(1ull << (m - 1));
    const std::uint64_t init_vp = m == 64 ? ~0ull : (1ull << m) - 1;

    for (std::uint64_t g = 0; g < n; g += 4) {
        const LaneGroup group(targets, lengths, limits, g, n);
        ScoreTrack<Ops, kCutoff> track(m, group);
        Vec vp = Ops::splat(init_vp), vn = Ops::zero();
        Vec pm_prev = Ops::zero(), d0_prev = Ops::zero();
        Vec pm_next = group.longest > 0 ? Ops::gather(table, group.template symbols<Ops>(0)) : Ops::zero();
        for (std::uint64_t j = 0; j < group.longest; ++j) {
            const Vec pm = pm_next;
            if (j + 1 < group.longest) pm_next = Ops::gather(table, group.template symbols<Ops>(j + 1));
            const Vec tr = Ops::bit_and(Ops::shl1(Ops::and_not(d0_prev, pm)), pm_prev);
            const Vec sum = Ops::add(Ops::bit_and(pm, vp), vp);
            const Vec d0 = Ops::bit_or(Ops::bit_or(Ops::bit_xor(sum, vp), pm), Ops::bit_or(vn, tr));
            const Vec hp = Ops::bit_or(vn, Ops::bit_not(Ops::bit_or(d0, vp)));
            const Vec hn = Ops::bit_and(vp, d0);
            const Vec hp_set = Ops::eq(Ops::bit_and(hp, high_v), high_v);
            const Vec hn_set = Ops::eq(Ops::bit_and(hn, high_v), high_v);
            const Vec hp_shift = Ops::bit_or(Ops::shl1(hp), Ops::splat(1));
            const Vec hn_shift = Ops::shl1(hn);
            vp = Ops::bit_or(hn_shift, Ops::bit_not(Ops::bit_or(d0, hp_shift)));
            vn = Ops::bit_and(d0, hp_shift);
            pm_prev = pm;
            d0_prev = d0;
            if (track.step(j, hp_set, hn_set)) break;
        }
        track.finish(group, out + g);
    }
}

template <int W>
void levenshtein_words(const std::uint64_t* table, std::uint64_t m, const std::uint8_t* const* targets,
                       const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* cutoffs,
                       std::int64_t* out) {
    if (cutoffs != nullptr)
        levenshtein_groups<Avx2Ops, W, true>(table, m, targets, lengths, n, cutoffs, out);
    else
        levenshtein_groups<Avx2Ops, W, false>(table, m, targets, lengths, n, nullptr, out);
}

// Scalar OSA path of a query beyond the kernel's word: the pair kernel's
// distance, clamped like a kernel lane (a negative entry is no limit; a pair
// with an empty side gives the other side's length).
std::int64_t clamp_to_limit(std::uint64_t distance, std::uint64_t m, std::uint64_t n, std::int64_t limit) {
    const auto d = static_cast<std::int64_t>(distance);
    return limit >= 0 && m != 0 && n != 0 && d > limit ? limit + 1 : d;
}

// Bit i of entry w * 256 + b is set when query byte 64 w + i equals b.
void build_pattern_table(const std::uint8_t* query, std::uint64_t m, std::uint64_t words, std::uint64_t* table) {
    std::memset(table, 0, words * 256 * sizeof(std::uint64_t));
    for (std::uint64_t i = 0; i < m; ++i) table[(i / 64) * 256 + query[i]] |= 1ull << (i % 64);
}

}  // namespace

void levenshtein_batch_bitparallel_avx2(const std::uint8_t* query, std::uint64_t m,
                                        const std::uint8_t* const* targets, const std::uint64_t* lengths,
                                        std::uint64_t n, const std::int64_t* cutoffs, std::int64_t* out) {
    if (n == 0) return;
    if (m > levenshtein_batch_query_cap) {
        for (std::uint64_t i = 0; i < n; ++i) {
            // The pair kernel's cutoff rules are the lane's; a negative entry is no cutoff.
            const std::int64_t cutoff = cutoffs != nullptr && cutoffs[i] >= 0 ? cutoffs[i] : -1;
            out[i] = static_cast<std::int64_t>(
                levenshtein::levenshtein_distance_bytes(query, m, targets[i], lengths[i], cutoff));
        }
        return;
    }
    const std::uint64_t words = m == 0 ? 1 : (m + 63) / 64;
    alignas(32) std::uint64_t table[4 * 256];
    build_pattern_table(query, m, words, table);
    switch (words) {
        case 1: levenshtein_words<1>(table, m, targets, lengths, n, cutoffs, out); break;
        case 2: levenshtein_words<2>(table, m, targets, lengths, n, cutoffs, out); break;
        case 3: levenshtein_words<3>(table, m, targets, lengths, n, cutoffs, out); break;
        default: levenshtein_words<4>(table, m, targets, lengths, n, cutoffs, out); break;
    }
}

void osa_batch_kernel_avx2(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                           const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* limits,
                           std::int64_t* out) {
    if (n == 0) return;
    if (m == 0) {
        for (std::uint64_t i = 0; i < n; ++i) out[i] = static_cast<std::int64_t>(lengths[i]);
        return;
    }
    if (m > osa_batch_query_cap) {
        for (std::uint64_t i = 0; i < n; ++i)
            out[i] = clamp_to_limit(metrics::osa_distance_u8(query, m, targets[i], lengths[i]), m, lengths[i],
                                    limits ? limits[i] : -1);
        return;
    }
    alignas(32) std::uint64_t table[256];
    build_pattern_table(query, m, 1, table);
    if (limits != nullptr)
        osa_groups<Avx2Ops, true>(table, m, targets, lengths, n, limits, out);
    else
        osa_groups<Avx2Ops, false>(table, m, targets, lengths, n, nullptr, out);
}

}  // namespace quendril::levenshtein_simd
