// Packed-segment bit-parallel edit distances: 64 / W short queries per 64-bit
// lane, one target per lane, eight targets per step in two vectors. Myers /
// Hyyro for Levenshtein, the same with the transposition term for OSA, and
// the LCS word step for Indel.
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

inline __m256i gather4(const std::uint64_t* table, std::uint32_t bytes) {
    const __m128i index = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(bytes)));
    return _mm256_i32gather_epi64(reinterpret_cast<const long long*>(table), index, 8);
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

template <unsigned W, PackedMetric M>
void run(const std::uint8_t* const* queries, const std::uint64_t* query_lens, unsigned n_queries,
         const PackedTargetsView& t, std::int64_t* const* out_rows, double* const* normalized_rows) {
    constexpr bool lcs = M == PackedMetric::indel;
    using Lanes = std::conditional_t<lcs, LcsLanes<W>, EditLanes<W, M>>;
    constexpr std::uint64_t segment_mask = low_bits(W);
    alignas(32) std::uint64_t peq[256];
    std::memset(peq, 0, sizeof peq);
    std::uint64_t vp0 = 0;
    std::uint64_t score0 = 0;
    for (unsigned q = 0; q < n_queries; ++q) {
        const std::uint64_t m = query_lens[q];
        const std::uint64_t base = q * W + (W - m);
        for (std::uint64_t i = 0; i < m; ++i) peq[queries[q][i]] |= std::uint64_t{1} << (base + i);
        vp0 |= low_bits(m) << base;
        score0 |= m << (q * W);
    }
    const __m256i ones = _mm256_set1_epi64x(-1);
    const __m256i one64 = _mm256_set1_epi64x(1);
    const auto start = [&] {
        if constexpr (lcs)
            return Lanes(ones);
        else
            return Lanes(_mm256_set1_epi64x(static_cast<long long>(vp0)),
                         _mm256_set1_epi64x(static_cast<long long>(score0)));
    };
    alignas(32) std::uint64_t result[8];

    for (std::uint64_t g = 0; g < t.groups; ++g) {
        const std::uint8_t* column = t.columns + t.offsets[g];
        const std::uint64_t* lens = t.lens + g * packed_group_size;
        const __m256i len_a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lens));
        const __m256i len_b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lens + 4));
        Lanes a = start();
        Lanes b = a;
        __m256i result_a = a.value();
        __m256i result_b = b.value();
        __m256i step_count = _mm256_setzero_si256();
        const std::uint64_t rows = t.rows[g];
        for (std::uint64_t r = 0; r < rows; ++r) {
            std::uint64_t bytes;
            std::memcpy(&bytes, column + r * 8, 8);
            a.step(gather4(peq, static_cast<std::uint32_t>(bytes)), ones);
            b.step(gather4(peq, static_cast<std::uint32_t>(bytes >> 32)), ones);
            // A lane's result is its state after its last byte.
            step_count = _mm256_add_epi64(step_count, one64);
            result_a = _mm256_blendv_epi8(result_a, a.value(), _mm256_cmpeq_epi64(step_count, len_a));
            result_b = _mm256_blendv_epi8(result_b, b.value(), _mm256_cmpeq_epi64(step_count, len_b));
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(result), result_a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(result + 4), result_b);
        const std::uint64_t first_slot = g * packed_group_size;
        const std::uint64_t lanes = t.count - first_slot < packed_group_size ? t.count - first_slot : packed_group_size;
        alignas(32) double lengths[8];
        if (normalized_rows != nullptr)
            for (std::uint64_t l = 0; l < packed_group_size; ++l)
                lengths[l] = static_cast<double>(static_cast<std::int32_t>(lens[l]));
        for (unsigned q = 0; q < n_queries; ++q) {
            const std::uint64_t m = query_lens[q];
            alignas(32) double distances[8];
            for (std::uint64_t l = 0; l < packed_group_size; ++l) {
                const std::uint64_t n = lens[l];
                const std::uint64_t segment = (result[l] >> (q * W)) & segment_mask;
                std::uint64_t d;
                if constexpr (lcs) {
                    const auto common = static_cast<std::uint64_t>(W - __builtin_popcountll(segment));
                    d = m + n - 2 * common;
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
                distances[l] = static_cast<double>(static_cast<std::int32_t>(d));
                if (normalized_rows == nullptr && l < lanes)
                    out_rows[q][t.slot_target[first_slot + l]] = static_cast<std::int64_t>(d);
            }
            if (normalized_rows == nullptr) continue;
            const __m256d query_length = _mm256_set1_pd(static_cast<double>(static_cast<std::int32_t>(m)));
            const auto normalized = [](__m256d d, __m256d n, __m256d m) {
                if constexpr (lcs)
                    return indel_normalized(d, n, m);
                else
                    return edit_normalized(d, n, m);
            };
            alignas(32) double values[8];
            _mm256_store_pd(values, normalized(_mm256_load_pd(distances), _mm256_load_pd(lengths), query_length));
            _mm256_store_pd(values + 4,
                            normalized(_mm256_load_pd(distances + 4), _mm256_load_pd(lengths + 4), query_length));
            for (std::uint64_t l = 0; l < lanes; ++l) normalized_rows[q][t.slot_target[first_slot + l]] = values[l];
        }
    }
}

template <PackedMetric M>
void run_width(unsigned width, const std::uint8_t* const* queries, const std::uint64_t* query_lens,
               unsigned n_queries, const PackedTargetsView& targets, std::int64_t* const* out_rows,
               double* const* normalized_rows) {
    switch (width) {
        case 8: run<8, M>(queries, query_lens, n_queries, targets, out_rows, normalized_rows); return;
        case 16: run<16, M>(queries, query_lens, n_queries, targets, out_rows, normalized_rows); return;
        case 32: run<32, M>(queries, query_lens, n_queries, targets, out_rows, normalized_rows); return;
        default: run<64, M>(queries, query_lens, n_queries, targets, out_rows, normalized_rows); return;
    }
}

}  // namespace

void edit_packed(PackedMetric metric, unsigned width, const std::uint8_t* const* queries,
                 const std::uint64_t* query_lens, unsigned n_queries, const PackedTargetsView& targets,
                 std::int64_t* const* out_rows, double* const* normalized_rows) {
    switch (metric) {
        case PackedMetric::levenshtein:
            run_width<PackedMetric::levenshtein>(width, queries, query_lens, n_queries, targets, out_rows,
                                                 normalized_rows);
            return;
        case PackedMetric::osa:
            run_width<PackedMetric::osa>(width, queries, query_lens, n_queries, targets, out_rows, normalized_rows);
            return;
        case PackedMetric::indel:
            run_width<PackedMetric::indel>(width, queries, query_lens, n_queries, targets, out_rows,
                                           normalized_rows);
            return;
    }
}

}  // namespace quendril::cdist_simd
