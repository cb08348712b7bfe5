// Packed-segment Jaro: up to 512 / W queries of at most W bytes share two
// vectors, one W-bit segment each, and step through one target at a time, so
// every step loads the symbol's pattern entry instead of gathering it.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "cdist/packed_kernels.h"
#include "cdist/packed_segments.h"
#include "metrics/jaro.h"  // jaro_match_radius

namespace quendril::cdist_simd {

namespace {

constexpr std::uint64_t longest_target = 256;

template <unsigned W>
void run(const std::uint8_t* const* queries, const std::uint64_t* query_lens, unsigned n_queries,
         const std::uint8_t* const* targets, const std::uint64_t* target_lens, std::uint64_t count,
         double* const* out_rows) {
    using S = Segments<W>;
    constexpr std::uint64_t segment_mask = low_bits(W);
    constexpr auto lane_of = segment_word<W>;
    constexpr auto shift_of = segment_shift<W>;

    // Query bit i of segment q is set in the entry of the query's byte i;
    // bits at or past the query's length hold no pattern bit.
    alignas(32) std::uint64_t table[256][8];
    std::memset(table, 0, sizeof table);
    for (unsigned q = 0; q < n_queries; ++q)
        for (std::uint64_t i = 0; i < query_lens[q]; ++i)
            table[queries[q][i]][lane_of(q)] |= std::uint64_t{1} << (shift_of(q) + i);

    // Per target length: the first window, query positions [0, r], and r - 1
    // of each segment (the radius depends on both lengths). Filled on first use.
    alignas(32) std::uint64_t first_window[longest_target + 1][8];
    alignas(32) std::uint64_t radius_less_one[longest_target + 1][8];
    bool ready[longest_target + 1] = {};
    const auto prepare = [&](std::uint64_t n) {
        std::memset(first_window[n], 0, sizeof first_window[n]);
        std::memset(radius_less_one[n], 0, sizeof radius_less_one[n]);
        for (unsigned q = 0; q < n_queries; ++q) {
            const std::uint64_t r = metrics::jaro_match_radius(query_lens[q], n);  // at most 127
            first_window[n][lane_of(q)] |= low_bits(std::min<std::uint64_t>(r + 1, W)) << shift_of(q);
            radius_less_one[n][lane_of(q)] |= ((r - 1) & segment_mask) << shift_of(q);
        }
        ready[n] = true;
    };

    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi64x(-1);
    const __m256i one = S::one();
    alignas(32) __m256i missed[longest_target][2];
    // Per query, padded to whole groups of eight: its length.
    constexpr unsigned n_groups = (512 / W + 7) / 8;
    alignas(32) double lengths[8 * n_groups];
    for (unsigned q = 0; q < 8 * n_groups; ++q) lengths[q] = q < n_queries ? static_cast<double>(query_lens[q]) : 1.0;
    void* rows[64];
    for (unsigned q = 0; q < n_queries; ++q) rows[q] = out_rows[q];
    // Four targets' results per query.
    alignas(32) std::uint64_t cells[4][64];
    for (std::uint64_t t = 0; t < count; ++t) {
        const std::uint8_t* bytes = targets[t];
        const std::uint64_t n = target_lens[t];
        if (!ready[n]) prepare(n);
        const auto load = [](const std::uint64_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); };
        // Target position j claims the lowest unmatched query position of its
        // window [j - r, j + r] that holds its byte. The window's top moves up
        // each step; its bottom once j reaches r.
        __m256i high_a = load(first_window[n]), high_b = load(first_window[n] + 4);
        const __m256i r_a = load(radius_less_one[n]), r_b = load(radius_less_one[n] + 4);
        __m256i low_a = ones, low_b = ones;
        __m256i qf_a = zero, qf_b = zero;
        for (std::uint64_t j = 0; j < n; ++j) {
            const std::uint64_t* entry = table[bytes[j]];
            const __m256i cand_a =
                _mm256_andnot_si256(qf_a, _mm256_and_si256(load(entry), _mm256_and_si256(high_a, low_a)));
            const __m256i cand_b =
                _mm256_andnot_si256(qf_b, _mm256_and_si256(load(entry + 4), _mm256_and_si256(high_b, low_b)));
            const __m256i take_a = _mm256_and_si256(cand_a, S::sub(zero, cand_a));
            const __m256i take_b = _mm256_and_si256(cand_b, S::sub(zero, cand_b));
            qf_a = _mm256_or_si256(qf_a, take_a);
            qf_b = _mm256_or_si256(qf_b, take_b);
            missed[j][0] = S::is_zero(take_a);
            missed[j][1] = S::is_zero(take_b);
            // Radii are at most 127, so a clock held at 127 still passes them.
            const __m256i clock = S::splat(static_cast<int>(W == 8 ? std::min<std::uint64_t>(j, 127) : j));
            high_a = _mm256_or_si256(S::add(high_a, high_a), one);
            high_b = _mm256_or_si256(S::add(high_b, high_b), one);
            low_a = S::add(low_a, _mm256_and_si256(low_a, S::greater(clock, r_a)));
            low_b = S::add(low_b, _mm256_and_si256(low_b, S::greater(clock, r_b)));
        }
        // Transpositions: the k-th matched target byte against the k-th
        // matched query position, in order.
        __m256i rest_a = qf_a, rest_b = qf_b;
        __m256i diff_a = zero, diff_b = zero;
        for (std::uint64_t j = 0; j < n; ++j) {
            const std::uint64_t* entry = table[bytes[j]];
            const __m256i next_a = _mm256_and_si256(rest_a, S::sub(zero, rest_a));
            const __m256i next_b = _mm256_and_si256(rest_b, S::sub(zero, rest_b));
            const __m256i matched_a = _mm256_xor_si256(missed[j][0], ones);
            const __m256i matched_b = _mm256_xor_si256(missed[j][1], ones);
            rest_a = _mm256_xor_si256(rest_a, _mm256_and_si256(next_a, matched_a));
            rest_b = _mm256_xor_si256(rest_b, _mm256_and_si256(next_b, matched_b));
            diff_a = S::sub(diff_a, _mm256_and_si256(matched_a, S::is_zero(_mm256_and_si256(load(entry), next_a))));
            diff_b = S::sub(diff_b, _mm256_and_si256(matched_b, S::is_zero(_mm256_and_si256(load(entry + 4), next_b))));
        }
        // Per query: its matches, and half its differing matched bytes.
        __m256i match_groups[n_groups], differing_groups[n_groups];
        segment_groups<W, true>(qf_a, qf_b, match_groups);
        segment_groups<W, false>(diff_a, diff_b, differing_groups);
        // ((m / |q| + m / |t|) + (m - t) / m) / 3 in this order, four pairs
        // at a time; 0 without a match (an empty target included).
        const __m256d target_length = _mm256_set1_pd(static_cast<double>(n));
        const __m256d third = _mm256_set1_pd(3.0);
        double* cell = reinterpret_cast<double*>(cells[t % 4]);
        for (unsigned g = 0; g < n_groups && 8 * g < n_queries; ++g) {
            const __m256i halves32 = _mm256_srli_epi32(differing_groups[g], 1);
            for (unsigned h = 0; h < 2; ++h) {
                const auto half = [h](__m256i v) {
                    return _mm256_cvtepi32_pd(h == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1));
                };
                const __m256d m = half(match_groups[g]);
                const __m256d sum = _mm256_add_pd(_mm256_div_pd(m, _mm256_load_pd(lengths + 8 * g + 4 * h)),
                                                  _mm256_div_pd(m, target_length));
                const __m256d v =
                    _mm256_div_pd(_mm256_add_pd(sum, _mm256_div_pd(_mm256_sub_pd(m, half(halves32)), m)), third);
                const __m256d none = _mm256_cmp_pd(m, _mm256_setzero_pd(), _CMP_EQ_OQ);
                _mm256_store_pd(cell + 8 * g + 4 * h, _mm256_blendv_pd(v, _mm256_setzero_pd(), none));
            }
        }
        if (t % 4 == 3) store_four_targets(cells, n_queries, rows, t - 3);
    }
    store_last_targets(cells, n_queries, rows, count);
}

}  // namespace

void jaro_packed(unsigned width, const std::uint8_t* const* queries, const std::uint64_t* query_lens,
                 unsigned n_queries, const std::uint8_t* const* targets, const std::uint64_t* target_lens,
                 std::uint64_t count, double* const* out_rows) {
    switch (width) {
        case 8: run<8>(queries, query_lens, n_queries, targets, target_lens, count, out_rows); return;
        case 16: run<16>(queries, query_lens, n_queries, targets, target_lens, count, out_rows); return;
        case 32: run<32>(queries, query_lens, n_queries, targets, target_lens, count, out_rows); return;
        default: run<64>(queries, query_lens, n_queries, targets, target_lens, count, out_rows); return;
    }
}

}  // namespace quendril::cdist_simd
