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
template <unsigned W, PackedMetric M>
void run_query_lanes(const std::uint8_t* const* queries, const std::uint64_t* query_lens, unsigned n_queries,
                     const std::uint8_t* const* targets, const std::uint64_t* target_lens, std::uint64_t count,
                     std::int64_t* const* out_rows, double* const* normalized_rows) {
    constexpr bool lcs = M == PackedMetric::indel;
    constexpr bool hamming = M == PackedMetric::hamming;
    using Lanes = std::conditional_t<lcs, LcsLanes<W>, std::conditional_t<hamming, MatchLanes<W>, EditLanes<W, M>>>;
    constexpr std::uint64_t segment_mask = low_bits(W);
    constexpr auto lane_of = segment_word<W>;
    constexpr auto shift_of = segment_shift<W>;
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
    alignas(32) std::uint64_t result[8];
    // Query lengths as doubles, padded to whole vectors.
    alignas(32) double lengths[64 + 4] = {};
    alignas(32) double distances[64 + 4] = {};
    alignas(32) double values[64 + 4];
    for (unsigned q = 0; q < n_queries; ++q) lengths[q] = static_cast<double>(static_cast<std::int32_t>(query_lens[q]));
    for (std::uint64_t t = 0; t < count; ++t) {
        const std::uint8_t* bytes = targets[t];
        const std::uint64_t n = target_lens[t];
        Lanes a = start_a, b = start_b;
        for (std::uint64_t j = 0; j < n; ++j) {
            const std::uint64_t* entry = table[bytes[j]];
            a.step(load(entry), ones);
            b.step(load(entry + 4), ones);
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(result), a.value());
        _mm256_store_si256(reinterpret_cast<__m256i*>(result + 4), b.value());
        for (unsigned q = 0; q < n_queries; ++q) {
            const std::uint64_t m = query_lens[q];
            const std::uint64_t segment = (result[lane_of(q)] >> shift_of(q)) & segment_mask;
            std::uint64_t d;
            if constexpr (lcs) {
                d = m + n - 2 * static_cast<std::uint64_t>(W - __builtin_popcountll(segment));
            } else if constexpr (hamming) {
                d = m - static_cast<std::uint64_t>(__builtin_popcountll(segment));
            } else {
                d = segment;
                if constexpr (W == 8) {
                    // The 8-bit counter keeps the distance modulo 256; the
                    // distance lies in [|n - m|, max(n, m)], a range
                    // narrower than 256, so the low end fixes it.
                    const std::uint64_t low = n > m ? n - m : m - n;
                    d = low + ((d - low) & 0xFF);
                }
            }
            if (normalized_rows == nullptr)
                out_rows[q][t] = static_cast<std::int64_t>(d);
            else
                distances[q] = static_cast<double>(static_cast<std::int32_t>(d));
        }
        if (normalized_rows == nullptr) continue;
        // Four pairs per division, without a branch on the value.
        const __m256d target_length = _mm256_set1_pd(static_cast<double>(static_cast<std::int32_t>(n)));
        for (unsigned q = 0; q < n_queries; q += 4) {
            const __m256d d = _mm256_load_pd(distances + q);
            const __m256d m = _mm256_load_pd(lengths + q);
            if constexpr (lcs)
                _mm256_store_pd(values + q, indel_normalized(d, target_length, m));
            else if constexpr (hamming)
                _mm256_store_pd(values + q, hamming_normalized(d, target_length));
            else
                _mm256_store_pd(values + q, edit_normalized(d, target_length, m));
        }
        for (unsigned q = 0; q < n_queries; ++q) normalized_rows[q][t] = values[q];
    }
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
