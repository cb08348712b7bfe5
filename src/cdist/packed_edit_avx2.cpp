// Packed-segment bit-parallel edit distances: up to 512 / W queries of at
// most W bytes share two vectors, one W-bit segment each, and step through
// one target at a time, so every step loads the byte's pattern entry. Myers /
// Hyyro for Levenshtein, the same with the transposition term for OSA, the
// LCS word step for Indel and a position match for Hamming.
#include <immintrin.h>

#include <cstring>
#include <type_traits>

#include "cdist/packed_kernels.h"
#include "cdist/packed_segments.h"

namespace quendril::cdist_simd {

namespace {

// Each query sits in the top bits of its segment, so its last row is the
// segment's top bit. The bits below it start with VP = VN = 0 and Eq = 0, and
// then stay so with HP = 1 (D0 and the transposition term stay 0 there too):
// shifted up, that HP is exactly the +1 boundary the query's first row needs.
template <unsigned W, PackedMetric M>
struct EditLanes {
    using S = Segments<W>;
    __m256i vp, vn, score, pm, d0;

    EditLanes(__m256i start_vp, __m256i start_score)
        : vp(start_vp), vn(_mm256_setzero_si256()), score(start_score), pm(vn), d0(vn) {}

    void step(__m256i eq, __m256i ones) {
        const __m256i x = _mm256_or_si256(eq, vn);
        __m256i d = _mm256_or_si256(_mm256_xor_si256(S::add(_mm256_and_si256(x, vp), vp), vp), x);
        if constexpr (M == PackedMetric::osa) {
            // A transposition continues the diagonal of two steps back.
            const __m256i shifted = _mm256_andnot_si256(d0, eq);
            d = _mm256_or_si256(d, _mm256_and_si256(S::add(shifted, shifted), pm));
            pm = eq;
            d0 = d;
        }
        const __m256i hn = _mm256_and_si256(vp, d);
        const __m256i hp = _mm256_or_si256(vn, _mm256_andnot_si256(_mm256_or_si256(vp, d), ones));
        score = S::add(S::sub(score, S::top_set(hp)), S::top_set(hn));
        const __m256i hp1 = _mm256_or_si256(S::add(hp, hp), S::one());
        const __m256i hn1 = S::add(hn, hn);
        vn = _mm256_and_si256(hp1, d);
        vp = _mm256_or_si256(hn1, _mm256_andnot_si256(_mm256_or_si256(hp1, d), ones));
    }
    __m256i value() const { return score; }
};

// LCS word step: a zero bit of V is a query position in the common
// subsequence. Bits below the query stay 1 (no match, no carry reaches them),
// and the segment-wise addition drops the carry out of its top.
template <unsigned W>
struct LcsLanes {
    using S = Segments<W>;
    __m256i v;

    explicit LcsLanes(__m256i start) : v(start) {}
    void step(__m256i eq, __m256i) {
        const __m256i u = _mm256_and_si256(v, eq);
        v = _mm256_or_si256(S::add(v, u), _mm256_andnot_si256(u, v));
    }
    __m256i value() const { return v; }
};

// Hamming over inputs of one length: position j of a query is bit j of its
// segment, and step j keeps that bit of the byte's entry.
template <unsigned W>
struct MatchLanes {
    using S = Segments<W>;
    __m256i matched, position;

    explicit MatchLanes(__m256i first) : matched(_mm256_setzero_si256()), position(first) {}
    void step(__m256i eq, __m256i) {
        matched = _mm256_or_si256(matched, _mm256_and_si256(eq, position));
        position = S::add(position, position);
    }
    __m256i value() const { return matched; }
};

// 1 - d / n of four pairs of one length n (at least 1): the scalar rule's
// division.
inline __m256d hamming_normalized(__m256d d, __m256d n) {
    return _mm256_sub_pd(_mm256_set1_pd(1.0), _mm256_div_pd(d, n));
}

// 1 - d / max(m, n) of four pairs: 1.0 when both are empty, 0.0 once d
// reaches the longer length; the same divisions as the scalar rule.
inline __m256d edit_normalized(__m256d d, __m256d n, __m256d m) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d longer = _mm256_max_pd(n, m);
    const __m256d x = _mm256_div_pd(d, longer);
    __m256d v = _mm256_blendv_pd(_mm256_sub_pd(one, x), _mm256_setzero_pd(), _mm256_cmp_pd(x, one, _CMP_GE_OQ));
    return _mm256_blendv_pd(v, one, _mm256_cmp_pd(longer, _mm256_setzero_pd(), _CMP_EQ_OQ));
}

// 1 - d / (m + n) of four pairs, 1.0 when both are empty: the scalar rule's
// division.
inline __m256d indel_normalized(__m256d d, __m256d n, __m256d m) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d total = _mm256_add_pd(n, m);
    const __m256d v = _mm256_sub_pd(one, _mm256_div_pd(d, total));
    return _mm256_blendv_pd(v, one, _mm256_cmp_pd(total, _mm256_setzero_pd(), _CMP_EQ_OQ));
}

// Queries in the segments of two vectors, one target per step: the step
// loads the byte's pattern entry, and every segment ends with the target.
// The distances come out of the segments eight queries at a time, and four
// targets' results go to each query row as one vector.
template <unsigned W, PackedMetric M>
void run_query_lanes(const std::uint8_t* const* queries, const std::uint64_t* query_lens, unsigned n_queries,
                     const std::uint8_t* const* targets, const std::uint64_t* target_lens, std::uint64_t count,
                     std::int64_t* const* out_rows, double* const* normalized_rows) {
    constexpr bool lcs = M == PackedMetric::indel;
    constexpr bool hamming = M == PackedMetric::hamming;
    using Lanes = std::conditional_t<lcs, LcsLanes<W>, std::conditional_t<hamming, MatchLanes<W>, EditLanes<W, M>>>;
    constexpr auto lane_of = segment_word<W>;
    constexpr auto shift_of = segment_shift<W>;
    constexpr unsigned n_groups = (512 / W + 7) / 8;
    alignas(32) std::uint64_t table[256][8];
    std::memset(table, 0, sizeof table);
    alignas(32) std::uint64_t vp0[8] = {};
    alignas(32) std::uint64_t score0[8] = {};
    alignas(32) std::uint64_t first_bit[8] = {};
    for (unsigned q = 0; q < n_queries; ++q) {
        const std::uint64_t m = query_lens[q];
        const unsigned lane = lane_of(q);
        const std::uint64_t base = shift_of(q) + (W - m);
        for (std::uint64_t i = 0; i < m; ++i) table[queries[q][i]][lane] |= std::uint64_t{1} << (base + i);
        vp0[lane] |= low_bits(m) << base;
        score0[lane] |= m << shift_of(q);
        first_bit[lane] |= std::uint64_t{1} << base;
    }
    const __m256i ones = _mm256_set1_epi64x(-1);
    const auto load = [](const std::uint64_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); };
    const auto start = [&](unsigned half) {
        if constexpr (lcs)
            return Lanes(ones);
        else if constexpr (hamming)
            return Lanes(load(first_bit + 4 * half));
        else
            return Lanes(load(vp0 + 4 * half), load(score0 + 4 * half));
    };
    const Lanes start_a = start(0), start_b = start(1);
    // Query lengths as 32-bit integers and as doubles, padded to whole groups.
    alignas(32) std::int32_t lengths32[64] = {};
    alignas(32) double lengths[64] = {};
    for (unsigned q = 0; q < n_queries; ++q) {
        lengths32[q] = static_cast<std::int32_t>(query_lens[q]);
        lengths[q] = static_cast<double>(lengths32[q]);
    }
    const bool normalized = normalized_rows != nullptr;
    void* rows[64];
    for (unsigned q = 0; q < n_queries; ++q)
        rows[q] = normalized ? static_cast<void*>(normalized_rows[q]) : static_cast<void*>(out_rows[q]);
    // Four targets' results per query, as int64 or double bits.
    alignas(32) std::uint64_t cells[4][64];
    for (std::uint64_t t = 0; t < count; ++t) {
        const std::uint8_t* bytes = targets[t];
        const std::uint64_t n = target_lens[t];
        Lanes a = start_a, b = start_b;
        for (std::uint64_t j = 0; j < n; ++j) {
            const std::uint64_t* entry = table[bytes[j]];
            a.step(load(entry), ones);
            b.step(load(entry + 4), ones);
        }
        __m256i groups[n_groups];
        segment_groups<W, lcs || hamming>(a.value(), b.value(), groups);
        const __m256i target_length32 = _mm256_set1_epi32(static_cast<std::int32_t>(n));
        const __m256d target_length = _mm256_set1_pd(static_cast<double>(static_cast<std::int32_t>(n)));
        std::uint64_t* cell = cells[t % 4];
        for (unsigned g = 0; g < n_groups && 8 * g < n_queries; ++g) {
            const __m256i m32 = _mm256_load_si256(reinterpret_cast<const __m256i*>(lengths32 + 8 * g));
            __m256i d;
            if constexpr (lcs) {
                // m + n - 2 * lcs, and the segment's zero bits are the lcs.
                d = _mm256_add_epi32(_mm256_sub_epi32(_mm256_add_epi32(m32, target_length32),
                                                      _mm256_set1_epi32(2 * static_cast<int>(W))),
                                     _mm256_add_epi32(groups[g], groups[g]));
            } else if constexpr (hamming) {
                d = _mm256_sub_epi32(m32, groups[g]);
            } else {
                d = groups[g];
                if constexpr (W == 8) {
                    // The 8-bit counter keeps the distance modulo 256; the
                    // distance lies in [|n - m|, max(n, m)], a range
                    // narrower than 256, so the low end fixes it.
                    const __m256i low = _mm256_abs_epi32(_mm256_sub_epi32(target_length32, m32));
                    d = _mm256_add_epi32(low, _mm256_and_si256(_mm256_sub_epi32(d, low), _mm256_set1_epi32(0xFF)));
                }
            }
            if (!normalized) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(cell + 8 * g),
                                   _mm256_cvtepi32_epi64(_mm256_castsi256_si128(d)));
                _mm256_store_si256(reinterpret_cast<__m256i*>(cell + 8 * g + 4),
                                   _mm256_cvtepi32_epi64(_mm256_extracti128_si256(d, 1)));
                continue;
            }
            // Four pairs per division, without a branch on the value.
            for (unsigned h = 0; h < 2; ++h) {
                const __m256d dd =
                    _mm256_cvtepi32_pd(h == 0 ? _mm256_castsi256_si128(d) : _mm256_extracti128_si256(d, 1));
                const __m256d m = _mm256_load_pd(lengths + 8 * g + 4 * h);
                __m256d v;
                if constexpr (lcs)
                    v = indel_normalized(dd, target_length, m);
                else if constexpr (hamming)
                    v = hamming_normalized(dd, target_length);
                else
                    v = edit_normalized(dd, target_length, m);
                _mm256_store_pd(reinterpret_cast<double*>(cell + 8 * g + 4 * h), v);
            }
        }
        if (t % 4 == 3) store_four_targets(cells, n_queries, rows, t - 3);
    }
    store_last_targets(cells, n_queries, rows, count);
}

template <PackedMetric M>
void query_lanes_width(unsigned width, const std::uint8_t* const* queries, const std::uint64_t* query_lens,
                       unsigned n_queries, const std::uint8_t* const* targets, const std::uint64_t* target_lens,
                       std::uint64_t count, std::int64_t* const* out_rows, double* const* normalized_rows) {
    switch (width) {
        case 8:
            run_query_lanes<8, M>(queries, query_lens, n_queries, targets, target_lens, count, out_rows,
                                  normalized_rows);
            return;
        case 16:
            run_query_lanes<16, M>(queries, query_lens, n_queries, targets, target_lens, count, out_rows,
                                   normalized_rows);
            return;
        case 32:
            run_query_lanes<32, M>(queries, query_lens, n_queries, targets, target_lens, count, out_rows,
                                   normalized_rows);
            return;
        default:
            run_query_lanes<64, M>(queries, query_lens, n_queries, targets, target_lens, count, out_rows,
                                   normalized_rows);
            return;
    }
}

}  // namespace

void edit_packed(PackedMetric metric, unsigned width, const std::uint8_t* const* queries,
                 const std::uint64_t* query_lens, unsigned n_queries, const std::uint8_t* const* targets,
                 const std::uint64_t* target_lens, std::uint64_t count, std::int64_t* const* out_rows,
                 double* const* normalized_rows) {
    switch (metric) {
        case PackedMetric::levenshtein:
            query_lanes_width<PackedMetric::levenshtein>(width, queries, query_lens, n_queries, targets,
                                                         target_lens, count, out_rows, normalized_rows);
            return;
        case PackedMetric::osa:
            query_lanes_width<PackedMetric::osa>(width, queries, query_lens, n_queries, targets, target_lens,
                                                 count, out_rows, normalized_rows);
            return;
        case PackedMetric::hamming:
            query_lanes_width<PackedMetric::hamming>(width, queries, query_lens, n_queries, targets, target_lens,
                                                     count, out_rows, normalized_rows);
            return;
        case PackedMetric::indel:
            query_lanes_width<PackedMetric::indel>(width, queries, query_lens, n_queries, targets, target_lens,
                                                   count, out_rows, normalized_rows);
            return;
    }
}

}  // namespace quendril::cdist_simd
