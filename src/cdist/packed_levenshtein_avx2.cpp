// Packed-segment Myers/Hyyro Levenshtein: 64 / W short queries per 64-bit
// lane, one target per lane, eight targets per step in two vectors.
#include <immintrin.h>

#include <cstring>

#include "cdist/packed_levenshtein.h"

namespace quendril::cdist_simd {

namespace {

// Segment-wise operations: additions never carry across a segment, and the
// compare against zero marks segments whose top bit is set.
template <unsigned W>
struct Segments;
template <>
struct Segments<8> {
    static __m256i add(__m256i a, __m256i b) { return _mm256_add_epi8(a, b); }
    static __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi8(a, b); }
    static __m256i top_set(__m256i a) { return _mm256_cmpgt_epi8(_mm256_setzero_si256(), a); }
    static __m256i one() { return _mm256_set1_epi8(1); }
};
template <>
struct Segments<16> {
    static __m256i add(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
    static __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi16(a, b); }
    static __m256i top_set(__m256i a) { return _mm256_cmpgt_epi16(_mm256_setzero_si256(), a); }
    static __m256i one() { return _mm256_set1_epi16(1); }
};
template <>
struct Segments<32> {
    static __m256i add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
    static __m256i sub(__m256i a, __m256i b) { return _mm256_sub_epi32(a, b); }
    static __m256i top_set(__m256i a) { return _mm256_cmpgt_epi32(_mm256_setzero_si256(), a); }
    static __m256i one() { return _mm256_set1_epi32(1); }
};

// Myers/Hyyro state of four lanes.
struct LaneState {
    __m256i vp, vn, score, result;
};

// One text step. Each query sits in the top bits of its segment, so its last
// row is the segment's top bit. The bits below it start with VP = VN = 0 and
// Eq = 0, and then stay so with HP = 1: shifted up, that HP is exactly the
// +1 boundary the query's first row needs.
template <unsigned W>
inline void step(LaneState& s, __m256i eq, __m256i ones) {
    using S = Segments<W>;
    const __m256i x = _mm256_or_si256(eq, s.vn);
    const __m256i d0 = _mm256_or_si256(_mm256_xor_si256(S::add(_mm256_and_si256(x, s.vp), s.vp), s.vp), x);
    const __m256i hn = _mm256_and_si256(s.vp, d0);
    const __m256i hp = _mm256_or_si256(s.vn, _mm256_andnot_si256(_mm256_or_si256(s.vp, d0), ones));
    s.score = S::add(S::sub(s.score, S::top_set(hp)), S::top_set(hn));
    const __m256i hp1 = _mm256_or_si256(S::add(hp, hp), S::one());
    const __m256i hn1 = S::add(hn, hn);
    s.vn = _mm256_and_si256(hp1, d0);
    s.vp = _mm256_or_si256(hn1, _mm256_andnot_si256(_mm256_or_si256(hp1, d0), ones));
}

inline __m256i gather4(const std::uint64_t* table, std::uint32_t bytes) {
    const __m128i index = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(bytes)));
    return _mm256_i32gather_epi64(reinterpret_cast<const long long*>(table), index, 8);
}

// 1 - d / max(m, n) of four pairs: 1.0 when both are empty, 0.0 once d
// reaches the longer length; the same divisions as the scalar rule.
inline __m256d normalized(__m256d d, __m256d n, __m256d m) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d longer = _mm256_max_pd(n, m);
    const __m256d x = _mm256_div_pd(d, longer);
    __m256d v = _mm256_blendv_pd(_mm256_sub_pd(one, x), _mm256_setzero_pd(), _mm256_cmp_pd(x, one, _CMP_GE_OQ));
    return _mm256_blendv_pd(v, one, _mm256_cmp_pd(longer, _mm256_setzero_pd(), _CMP_EQ_OQ));
}

template <unsigned W>
void run(const std::uint8_t* const* queries, const std::uint64_t* query_lens, unsigned n_queries,
         const PackedTargetsView& t, std::int64_t* const* out_rows, double* const* normalized_rows) {
    constexpr std::uint64_t segment_mask = W == 32 ? 0xFFFFFFFFull : (std::uint64_t{1} << W) - 1;
    alignas(32) std::uint64_t peq[256];
    std::memset(peq, 0, sizeof peq);
    std::uint64_t vp0 = 0;
    std::uint64_t score0 = 0;
    for (unsigned q = 0; q < n_queries; ++q) {
        const std::uint64_t m = query_lens[q];
        const std::uint64_t base = q * W + (W - m);
        for (std::uint64_t i = 0; i < m; ++i) peq[queries[q][i]] |= std::uint64_t{1} << (base + i);
        vp0 |= ((std::uint64_t{1} << m) - 1) << base;
        score0 |= m << (q * W);
    }
    const __m256i ones = _mm256_set1_epi64x(-1);
    const __m256i one64 = _mm256_set1_epi64x(1);
    const __m256i start_vp = _mm256_set1_epi64x(static_cast<long long>(vp0));
    const __m256i start_score = _mm256_set1_epi64x(static_cast<long long>(score0));
    alignas(32) std::uint64_t result[8];

    for (std::uint64_t g = 0; g < t.groups; ++g) {
        const std::uint8_t* column = t.columns + t.offsets[g];
        const std::uint64_t* lens = t.lens + g * packed_group_size;
        const __m256i len_a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lens));
        const __m256i len_b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lens + 4));
        LaneState a{start_vp, _mm256_setzero_si256(), start_score, start_score};
        LaneState b = a;
        __m256i step_count = _mm256_setzero_si256();
        const std::uint64_t rows = t.rows[g];
        for (std::uint64_t r = 0; r < rows; ++r) {
            std::uint64_t bytes;
            std::memcpy(&bytes, column + r * 8, 8);
            step<W>(a, gather4(peq, static_cast<std::uint32_t>(bytes)), ones);
            step<W>(b, gather4(peq, static_cast<std::uint32_t>(bytes >> 32)), ones);
            // A lane's result is its score after its last byte.
            step_count = _mm256_add_epi64(step_count, one64);
            a.result = _mm256_blendv_epi8(a.result, a.score, _mm256_cmpeq_epi64(step_count, len_a));
            b.result = _mm256_blendv_epi8(b.result, b.score, _mm256_cmpeq_epi64(step_count, len_b));
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(result), a.result);
        _mm256_store_si256(reinterpret_cast<__m256i*>(result + 4), b.result);
        const std::uint64_t first_slot = g * packed_group_size;
        const std::uint64_t lanes = t.count - first_slot < packed_group_size ? t.count - first_slot : packed_group_size;
        for (unsigned q = 0; q < n_queries; ++q) {
            const std::uint64_t m = query_lens[q];
            alignas(32) double distances[8];
            for (std::uint64_t l = 0; l < packed_group_size; ++l) {
                const std::uint64_t n = lens[l];
                std::uint64_t d = (result[l] >> (q * W)) & segment_mask;
                if (W == 8) {
                    // The 8-bit counter keeps the distance modulo 256; the
                    // distance lies in [|n - m|, max(n, m)], a range narrower
                    // than 256, so the low end fixes it.
                    const std::uint64_t low = n > m ? n - m : m - n;
                    d = low + ((d - low) & 0xFF);
                }
                distances[l] = static_cast<double>(static_cast<std::int32_t>(d));
                if (normalized_rows == nullptr && l < lanes)
                    out_rows[q][t.slot_target[first_slot + l]] = static_cast<std::int64_t>(d);
            }
            if (normalized_rows == nullptr) continue;
            alignas(32) double lengths[8];
            for (std::uint64_t l = 0; l < packed_group_size; ++l)
                lengths[l] = static_cast<double>(static_cast<std::int32_t>(lens[l]));
            const __m256d query_length = _mm256_set1_pd(static_cast<double>(static_cast<std::int32_t>(m)));
            alignas(32) double values[8];
            _mm256_store_pd(values, normalized(_mm256_load_pd(distances), _mm256_load_pd(lengths), query_length));
            _mm256_store_pd(values + 4,
                            normalized(_mm256_load_pd(distances + 4), _mm256_load_pd(lengths + 4), query_length));
            for (std::uint64_t l = 0; l < lanes; ++l) normalized_rows[q][t.slot_target[first_slot + l]] = values[l];
        }
    }
}

}  // namespace

void levenshtein_packed(unsigned width, const std::uint8_t* const* queries, const std::uint64_t* query_lens,
                        unsigned n_queries, const PackedTargetsView& targets, std::int64_t* const* out_rows,
                        double* const* normalized_rows) {
    if (width == 8)
        run<8>(queries, query_lens, n_queries, targets, out_rows, normalized_rows);
    else if (width == 16)
        run<16>(queries, query_lens, n_queries, targets, out_rows, normalized_rows);
    else
        run<32>(queries, query_lens, n_queries, targets, out_rows, normalized_rows);
}

}  // namespace quendril::cdist_simd
