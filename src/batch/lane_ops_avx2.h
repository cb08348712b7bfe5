// Four unsigned 64-bit lanes per AVX2 vector: the operations the batch
// kernels of the edit family need. Included only by *_avx2.cpp units.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quendril::levenshtein_simd {

struct Avx2Ops {
    using Vec = __m256i;
    static constexpr int lanes = 4;

    static Vec zero() { return _mm256_setzero_si256(); }
    static Vec ones() { return _mm256_set1_epi64x(-1); }
    static Vec splat(std::uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    // Lanes 0..3 from four scalars, without a round trip through memory.
    static Vec set4(std::uint64_t l0, std::uint64_t l1, std::uint64_t l2, std::uint64_t l3) {
        return _mm256_set_epi64x(static_cast<long long>(l3), static_cast<long long>(l2), static_cast<long long>(l1),
                                 static_cast<long long>(l0));
    }
    static Vec load(const std::uint64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Vec load(const std::int64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(std::uint64_t* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static void store(std::int64_t* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

    static Vec bit_and(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static Vec bit_or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    static Vec bit_xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
    // ~a & b
    static Vec and_not(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }
    static Vec bit_not(Vec a) { return _mm256_xor_si256(a, ones()); }
    static Vec add(Vec a, Vec b) { return _mm256_add_epi64(a, b); }
    static Vec sub(Vec a, Vec b) { return _mm256_sub_epi64(a, b); }
    static Vec shl1(Vec a) { return _mm256_slli_epi64(a, 1); }
    template <int N>
    static Vec shr(Vec a) {
        return _mm256_srli_epi64(a, N);
    }
    // Per-lane shifts; a count of 64 or more gives 0.
    static Vec shl_var(Vec a, Vec count) { return _mm256_sllv_epi64(a, count); }
    static Vec shr_var(Vec a, Vec count) { return _mm256_srlv_epi64(a, count); }

    // Lane masks (all ones where true). Signed compares: every value compared
    // this way is a length, a position or a score, far below 2^63.
    static Vec eq(Vec a, Vec b) { return _mm256_cmpeq_epi64(a, b); }
    static Vec gt(Vec a, Vec b) { return _mm256_cmpgt_epi64(a, b); }
    static Vec is_zero(Vec a) { return _mm256_cmpeq_epi64(a, zero()); }
    static Vec select(Vec mask, Vec if_true, Vec if_false) { return _mm256_blendv_epi8(if_false, if_true, mask); }
    static Vec min_small(Vec a, Vec b) { return select(gt(a, b), b, a); }
    static bool none_set(Vec mask) { return _mm256_movemask_pd(_mm256_castsi256_pd(mask)) == 0; }

    // Byte k (0 to 7) of each lane, zero-extended: one byte shuffle.
    static Vec byte_at(Vec a, int k) {
        alignas(32) static constexpr std::uint8_t pick[8][32] = {
#define QUENDRIL_PICK(k) \
    {k, 128, 128, 128, 128, 128, 128, 128, 8 + k, 128, 128, 128, 128, 128, 128, 128, \
     k, 128, 128, 128, 128, 128, 128, 128, 8 + k, 128, 128, 128, 128, 128, 128, 128}
            QUENDRIL_PICK(0), QUENDRIL_PICK(1), QUENDRIL_PICK(2), QUENDRIL_PICK(3),
            QUENDRIL_PICK(4), QUENDRIL_PICK(5), QUENDRIL_PICK(6), QUENDRIL_PICK(7),
#undef QUENDRIL_PICK
        };
        return _mm256_shuffle_epi8(a, _mm256_load_si256(reinterpret_cast<const __m256i*>(pick[k])));
    }

    // base[index[l]] for each lane.
    static Vec gather(const std::uint64_t* base, Vec index) {
        return _mm256_i64gather_epi64(reinterpret_cast<const long long*>(base), index, 8);
    }
};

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

}  // namespace quendril::levenshtein_simd
