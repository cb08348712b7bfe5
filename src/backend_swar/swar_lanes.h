// SWAR lanes: several narrow signed score lanes packed into one unsigned
// 64-bit word, worked on with ordinary integer instructions. Lane k of a word
// of W-bit lanes occupies bits k*W .. k*W + W - 1 (lane 0 low), so a word read
// from memory little-endian lines up with an array of W-bit values. Nothing
// here saturates: callers pick the lane width from the score bound.
#pragma once

#include <cstdint>
#include <type_traits>

namespace quendril::backend_swar {

// Word vectors are passed only between always-inline functions of one unit,
// so the ABI note about 256-bit vectors without AVX concerns no real call.
#pragma GCC diagnostic ignored "-Wpsabi"

#define QUENDRIL_SWAR_INLINE inline __attribute__((always_inline))

// A word type: one 64-bit word, or a compiler vector of them (the same
// formulas then run on several words at once in baseline SSE2 registers).
using SwarWords = std::uint64_t __attribute__((vector_size(32)));
using SwarSignedWords = std::int64_t __attribute__((vector_size(32)));

template <int W>
struct SwarLane {
    static_assert(W == 8 || W == 16 || W == 32 || W == 64, "lane width");
    static constexpr int bits = W;
    static constexpr int lanes = 64 / W;
    // One in the lowest bit of every lane: the broadcast multiplier.
    static constexpr std::uint64_t ones = W == 8    ? 0x0101010101010101ull
                                          : W == 16 ? 0x0001000100010001ull
                                          : W == 32 ? 0x0000000100000001ull
                                                    : 1ull;
    static constexpr std::uint64_t high = ones << (W - 1);  // H: the sign bit of every lane
    static constexpr std::uint64_t low = ~high;             // L
    static constexpr std::uint64_t lane_mask = W == 64 ? ~0ull : (1ull << W) - 1;
};

// x's low W bits in every lane.
template <int W>
QUENDRIL_SWAR_INLINE std::uint64_t swar_broadcast(std::int64_t x) {
    using C = SwarLane<W>;
    return (static_cast<std::uint64_t>(x) & C::lane_mask) * C::ones;
}

// Lane-wise wrapping add: the masked add cannot carry out of a lane, the XOR
// restores each lane's top bit.
template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_add_lanes(U x, U y) {
    using C = SwarLane<W>;
    if constexpr (W == 64) return x + y;
    return ((x & C::low) + (y & C::low)) ^ ((x ^ y) & C::high);
}

// Lane-wise wrapping subtract: the minuend's top bits are set so that no lane
// borrows from the next one.
template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_sub_lanes(U x, U y) {
    using C = SwarLane<W>;
    if constexpr (W == 64) return x - y;
    return ((x | C::high) - (y & C::low)) ^ ((x ^ ~y) & C::high);
}

// Lane-wise saturating add and subtract (W < 64): a lane that overflows takes
// the lane maximum or minimum on the side of x, as the 8-bit first passes need.
template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_saturate(U x, U sum, U overflow_top) {
    using C = SwarLane<W>;
    const U limit = U{} + C::low + ((x & C::high) >> (W - 1));  // 0x7F.. or 0x80.. per lane
    const U m = overflow_top >> (W - 1);
    const U mask = (m << W) - m;
    return (limit & mask) | (sum & ~mask);
}
template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_adds_lanes(U x, U y) {
    using C = SwarLane<W>;
    const U sum = swar_add_lanes<W>(x, y);
    return swar_saturate<W>(x, sum, ~(x ^ y) & (x ^ sum) & C::high);
}
template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_subs_lanes(U x, U y) {
    using C = SwarLane<W>;
    const U difference = swar_sub_lanes<W>(x, y);
    return swar_saturate<W>(x, difference, (x ^ y) & (x ^ difference) & C::high);
}

// Spreads each lane's top bit over its whole lane.
template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_spread_top(U top_bits) {
    // (m << W) - m sets every lane holding a 1 in m, no borrow crossing lanes.
    const U m = top_bits >> (W - 1);
    if constexpr (W == 64) return U{} - m;
    else return (m << W) - m;
}

// All ones in each lane where f > h (signed), else zero.
template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_gt_mask(U f, U h) {
    using C = SwarLane<W>;
    if constexpr (W == 64) {
        if constexpr (std::is_same_v<U, std::uint64_t>)
            return static_cast<std::int64_t>(f) > static_cast<std::int64_t>(h) ? ~0ull : 0ull;
        else return reinterpret_cast<U>((SwarSignedWords)f > (SwarSignedWords)h);
    }
    // Signed as unsigned: flip the sign bits. Then h >= f per lane: the low
    // bits compared by a borrow-free subtract, the top bits directly.
    const U a = h ^ C::high;
    const U b = f ^ C::high;
    const U d = (a | C::high) - (b & C::low);
    const U h_ge_f = ((a & ~b) | (~(a ^ b) & d)) & C::high;
    return swar_spread_top<W>(~h_ge_f & C::high);
}

// All ones in each lane where a == b.
template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_eq_mask(U a, U b) {
    using C = SwarLane<W>;
    if constexpr (W == 64) {
        if constexpr (std::is_same_v<U, std::uint64_t>) return a == b ? ~0ull : 0ull;
        else return reinterpret_cast<U>(a == b);
    }
    const U x = a ^ b;
    // Top bit of a lane set when any bit of the lane is.
    const U nonzero = (((x & C::low) + C::low) | x) & C::high;
    return swar_spread_top<W>(~nonzero & C::high);
}

template <class U>
QUENDRIL_SWAR_INLINE U swar_select(U mask, U if_set, U if_clear) {
    return (if_set & mask) | (if_clear & ~mask);
}

template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_max_lanes(U x, U y) {
    return swar_select(swar_gt_mask<W>(x, y), x, y);
}

template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_min_lanes(U x, U y) {
    return swar_select(swar_gt_mask<W>(x, y), y, x);
}

// Negative lanes become 0.
template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_clamp_zero(U x) {
    using C = SwarLane<W>;
    return x & ~swar_spread_top<W>(x & C::high);
}

// The global kernels' add: a lane at the lane minimum stays there.
template <int W, class U>
QUENDRIL_SWAR_INLINE U swar_add_lanes_keep_min(U x, U g) {
    using C = SwarLane<W>;
    return swar_select(swar_eq_mask<W>(x, U{} + C::high), x, swar_add_lanes<W>(x, g));
}

// Lane k + 1 receives lane k, lane 0 receives 0: the Farrar carry.
template <int W>
QUENDRIL_SWAR_INLINE std::uint64_t swar_shift_lane(std::uint64_t x) {
    if constexpr (W == 64) return 0;
    else return x << W;
}

// Lane k as a signed 64-bit value.
template <int W>
QUENDRIL_SWAR_INLINE std::int64_t swar_lane(std::uint64_t x, int k) {
    if constexpr (W == 64) return static_cast<std::int64_t>(x);
    else return static_cast<std::int64_t>(x << (64 - W * (k + 1))) >> (64 - W);
}

// Maximum over the lanes, floored at 0 (the local kernels' result).
template <int W>
QUENDRIL_SWAR_INLINE std::int64_t swar_horizontal_max(std::uint64_t x) {
    std::int64_t m = 0;
    for (int k = 0; k < SwarLane<W>::lanes; ++k) {
        const std::int64_t v = swar_lane<W>(x, k);
        m = v > m ? v : m;
    }
    return m;
}

}  // namespace quendril::backend_swar
