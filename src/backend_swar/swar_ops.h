// Portable operations policy: the ops vocabulary of the striped and four-lane
// kernel templates on four 64-bit SWAR words. The shared contexts stripe a
// query over 256 bits of lanes, so one vector here is four words of 8, 4, 2
// or 1 lanes each (lane l of the vector is lane l mod n of word l div n), and
// every operation is the word primitive of swar_lanes.h applied to the four
// words. Baseline x86-64 only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "backend_swar/swar_lanes.h"

namespace quendril::backend_swar {

struct SwarVec {
    SwarWords w{};
};

struct SwarCommon {
    using Vec = SwarVec;
    static constexpr int words = 4;

    template <class F>
    static QUENDRIL_SWAR_INLINE Vec map(Vec a, F f) {
        return Vec{SwarWords{f(a.w[0]), f(a.w[1]), f(a.w[2]), f(a.w[3])}};
    }
    template <class F>
    static QUENDRIL_SWAR_INLINE Vec map(Vec a, Vec b, F f) {
        return Vec{SwarWords{f(a.w[0], b.w[0]), f(a.w[1], b.w[1]), f(a.w[2], b.w[2]), f(a.w[3], b.w[3])}};
    }

    static QUENDRIL_SWAR_INLINE Vec zero() { return Vec{SwarWords{}}; }
    static QUENDRIL_SWAR_INLINE Vec all_ones() { return Vec{~SwarWords{}}; }
    static QUENDRIL_SWAR_INLINE Vec bit_and(Vec a, Vec b) { return Vec{a.w & b.w}; }
    static QUENDRIL_SWAR_INLINE Vec bit_or(Vec a, Vec b) { return Vec{a.w | b.w}; }
    static QUENDRIL_SWAR_INLINE Vec bit_xor(Vec a, Vec b) { return Vec{a.w ^ b.w}; }
    // ~a & b
    static QUENDRIL_SWAR_INLINE Vec bit_andnot(Vec a, Vec b) { return Vec{~a.w & b.w}; }
    static QUENDRIL_SWAR_INLINE Vec bit_not(Vec a) { return Vec{~a.w}; }
    static QUENDRIL_SWAR_INLINE Vec select(Vec mask, Vec if_set, Vec if_clear) {
        return Vec{swar_select(mask.w, if_set.w, if_clear.w)};
    }
    static QUENDRIL_SWAR_INLINE bool any(Vec mask) { return (mask.w[0] | mask.w[1] | mask.w[2] | mask.w[3]) != 0; }

    // The whole vector moved up by `Bits` bits, zeros coming in at the bottom.
    template <int Bits>
    static QUENDRIL_SWAR_INLINE Vec shift_up_bits(Vec v) {
        static_assert(Bits > 0, "shift must move up");
        if constexpr (Bits >= 256) {
            return zero();
        } else {
            constexpr int q = Bits / 64;
            constexpr int r = Bits % 64;
            // Whole words first (lane permutation), then the bits within.
            SwarWords moved;
            if constexpr (q == 0) moved = v.w;
            else if constexpr (q == 1) moved = SwarWords{0, v.w[0], v.w[1], v.w[2]};
            else if constexpr (q == 2) moved = SwarWords{0, 0, v.w[0], v.w[1]};
            else moved = SwarWords{0, 0, 0, v.w[0]};
            if constexpr (r == 0) {
                return Vec{moved};
            } else {
                const SwarWords below = SwarWords{0, moved[0], moved[1], moved[2]};
                return Vec{(moved << r) | (below >> (64 - r))};
            }
        }
    }

    static QUENDRIL_SWAR_INLINE Vec load_bytes(const void* p) {
        Vec v;
        std::memcpy(&v.w, p, sizeof v.w);
        return v;
    }
    static QUENDRIL_SWAR_INLINE void store_bytes(void* p, Vec v) { std::memcpy(p, &v.w, sizeof v.w); }
};

template <class T>
struct SwarOps;

// Signed score lanes: 32 x i8, 16 x i16, 8 x i32 or 4 x i64 per vector.
template <class T, int W>
struct SwarScoreOps : SwarCommon {
    using Lane = T;
    static constexpr std::size_t lanes = 256 / W;

    static QUENDRIL_SWAR_INLINE Vec splat(Lane x) {
        const std::uint64_t b = swar_broadcast<W>(x);
        return Vec{SwarWords{b, b, b, b}};
    }
    static QUENDRIL_SWAR_INLINE Vec add(Vec a, Vec b) { return Vec{swar_add_lanes<W>(a.w, b.w)}; }
    static QUENDRIL_SWAR_INLINE Vec sub(Vec a, Vec b) { return Vec{swar_sub_lanes<W>(a.w, b.w)}; }
    static QUENDRIL_SWAR_INLINE Vec max(Vec a, Vec b) { return Vec{swar_max_lanes<W>(a.w, b.w)}; }
    static QUENDRIL_SWAR_INLINE Vec min(Vec a, Vec b) { return Vec{swar_min_lanes<W>(a.w, b.w)}; }
    static QUENDRIL_SWAR_INLINE Vec cmpgt(Vec a, Vec b) { return Vec{swar_gt_mask<W>(a.w, b.w)}; }
    static QUENDRIL_SWAR_INLINE Vec cmpeq(Vec a, Vec b) { return Vec{swar_eq_mask<W>(a.w, b.w)}; }
    static QUENDRIL_SWAR_INLINE Vec load(const Lane* p) { return load_bytes(p); }
    static QUENDRIL_SWAR_INLINE Vec loadu(const Lane* p) { return load_bytes(p); }
    static QUENDRIL_SWAR_INLINE void store(Lane* p, Vec v) { store_bytes(p, v); }
    static QUENDRIL_SWAR_INLINE void storeu(Lane* p, Vec v) { store_bytes(p, v); }
    template <int K>
    static QUENDRIL_SWAR_INLINE Vec shift_up(Vec v) {
        return shift_up_bits<K * W>(v);
    }
    static QUENDRIL_SWAR_INLINE Vec shift_up_1(Vec v) { return shift_up_bits<W>(v); }
    static QUENDRIL_SWAR_INLINE Lane hmax(Vec v) {
        const std::uint64_t m = max_word(max_word(std::uint64_t(v.w[0]), std::uint64_t(v.w[1])),
                                         max_word(std::uint64_t(v.w[2]), std::uint64_t(v.w[3])));
        std::int64_t best = swar_lane<W>(m, 0);
        for (int k = 1; k < SwarLane<W>::lanes; ++k) {
            const std::int64_t x = swar_lane<W>(m, k);
            best = x > best ? x : best;
        }
        return static_cast<Lane>(best);
    }

private:
    static QUENDRIL_SWAR_INLINE std::uint64_t max_word(std::uint64_t a, std::uint64_t b) {
        return swar_max_lanes<W>(a, b);
    }
};

template <>
struct SwarOps<std::int8_t> : SwarScoreOps<std::int8_t, 8> {};
template <>
struct SwarOps<std::int16_t> : SwarScoreOps<std::int16_t, 16> {};
template <>
struct SwarOps<std::int32_t> : SwarScoreOps<std::int32_t, 32> {};
template <>
struct SwarOps<std::int64_t> : SwarScoreOps<std::int64_t, 64> {};

// 8-bit lanes whose additions saturate (the local batch roads' first pass):
// exact below 127, a true score of 127 or more shows as 127.
struct SwarSaturatingOps8 : SwarOps<std::int8_t> {
    static QUENDRIL_SWAR_INLINE Vec add(Vec a, Vec b) { return Vec{swar_adds_lanes<8>(a.w, b.w)}; }
    static QUENDRIL_SWAR_INLINE Vec sub(Vec a, Vec b) { return Vec{swar_subs_lanes<8>(a.w, b.w)}; }
};

// Four unsigned 64-bit lanes, one word each: the bit vectors, lengths and
// positions of the four-lane edit kernels. Compares are signed, as the
// kernels expect.
template <>
struct SwarOps<std::uint64_t> : SwarCommon {
    using Lane = std::uint64_t;
    static constexpr std::size_t lanes = 4;

    static QUENDRIL_SWAR_INLINE Vec splat(Lane x) { return Vec{SwarWords{x, x, x, x}}; }
    static QUENDRIL_SWAR_INLINE Vec set4(Lane l0, Lane l1, Lane l2, Lane l3) { return Vec{SwarWords{l0, l1, l2, l3}}; }
    static QUENDRIL_SWAR_INLINE Vec loadu(const std::uint64_t* p) { return load_bytes(p); }
    static QUENDRIL_SWAR_INLINE Vec loadu(const std::int64_t* p) { return load_bytes(p); }
    static QUENDRIL_SWAR_INLINE void storeu(std::uint64_t* p, Vec v) { store_bytes(p, v); }
    static QUENDRIL_SWAR_INLINE Vec add(Vec a, Vec b) {
        return map(a, b, [](std::uint64_t x, std::uint64_t y) { return x + y; });
    }
    static QUENDRIL_SWAR_INLINE Vec sub(Vec a, Vec b) {
        return map(a, b, [](std::uint64_t x, std::uint64_t y) { return x - y; });
    }
    static QUENDRIL_SWAR_INLINE Vec shl1(Vec a) {
        return map(a, [](std::uint64_t x) { return x << 1; });
    }
    template <int N>
    static QUENDRIL_SWAR_INLINE Vec shr(Vec a) {
        return map(a, [](std::uint64_t x) { return x >> N; });
    }
    static QUENDRIL_SWAR_INLINE Vec shl_var(Vec a, Vec count) {
        return map(a, count, [](std::uint64_t x, std::uint64_t c) { return c >= 64 ? 0 : x << c; });
    }
    static QUENDRIL_SWAR_INLINE Vec shr_var(Vec a, Vec count) {
        return map(a, count, [](std::uint64_t x, std::uint64_t c) { return c >= 64 ? 0 : x >> c; });
    }
    static QUENDRIL_SWAR_INLINE Vec cmpeq(Vec a, Vec b) {
        return map(a, b, [](std::uint64_t x, std::uint64_t y) { return x == y ? ~0ull : 0ull; });
    }
    static QUENDRIL_SWAR_INLINE Vec cmpgt(Vec a, Vec b) {
        return map(a, b, [](std::uint64_t x, std::uint64_t y) {
            return static_cast<std::int64_t>(x) > static_cast<std::int64_t>(y) ? ~0ull : 0ull;
        });
    }
    static QUENDRIL_SWAR_INLINE Vec is_zero(Vec a) { return cmpeq(a, zero()); }
    static QUENDRIL_SWAR_INLINE Vec min(Vec a, Vec b) { return select(cmpgt(a, b), b, a); }
    static QUENDRIL_SWAR_INLINE Vec byte_at(Vec a, int k) {
        const int shift = 8 * k;
        return map(a, [shift](std::uint64_t x) { return (x >> shift) & 0xFF; });
    }
    static QUENDRIL_SWAR_INLINE Vec gather(const std::uint64_t* base, Vec index) {
        return map(index, [base](std::uint64_t i) { return base[i]; });
    }
    // Bytes below n at which a and b differ, eight at a time.
    static QUENDRIL_SWAR_INLINE std::uint64_t count_differing_bytes(const std::uint8_t* a, const std::uint8_t* b,
                                                                     std::size_t n, std::size_t /*readable*/) {
        using C = SwarLane<8>;
        std::uint64_t differing = 0;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            const std::uint64_t d = x ^ y;
            differing += static_cast<std::uint64_t>(std::popcount((((d & C::low) + C::low) | d) & C::high));
        }
        for (; i < n; ++i) differing += a[i] != b[i] ? 1 : 0;
        return differing;
    }
    // The bits of `word` at the set bits of `mask`, packed low.
    static QUENDRIL_SWAR_INLINE std::uint64_t extract_bits(std::uint64_t word, std::uint64_t mask) {
        std::uint64_t out = 0;
        for (std::uint64_t bit = 1; mask != 0; bit <<= 1) {
            const std::uint64_t lowest = mask & -mask;
            if (word & lowest) out |= bit;
            mask ^= lowest;
        }
        return out;
    }
};

}  // namespace quendril::backend_swar
