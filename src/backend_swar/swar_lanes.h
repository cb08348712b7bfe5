// SWAR lanes: several narrow signed score lanes packed into one unsigned
// 64-bit word, worked on with ordinary integer instructions. Lane k of a word
// of W-bit lanes occupies bits k*W .. k*W + W - 1 (lane 0 low), so a word read
// from memory little-endian lines up with an array of W-bit values. Nothing
// here saturates: callers pick the lane width from the score bound.
#pragma once

#include <cstdint>

namespace quendril::backend_swar {

#define QUENDRIL_SWAR_INLINE inline __attribute__((always_inline))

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
template <int W>
QUENDRIL_SWAR_INLINE std::uint64_t swar_add_lanes(std::uint64_t x, std::uint64_t y) {
    using C = SwarLane<W>;
    if constexpr (W == 64) return x + y;
    return ((x & C::low) + (y & C::low)) ^ ((x ^ y) & C::high);
}

// Lane-wise wrapping subtract: the minuend's top bits are set so that no lane
// borrows from the next one.
template <int W>
QUENDRIL_SWAR_INLINE std::uint64_t swar_sub_lanes(std::uint64_t x, std::uint64_t y) {
    using C = SwarLane<W>;
    if constexpr (W == 64) return x - y;
    return ((x | C::high) - (y & C::low)) ^ ((x ^ ~y) & C::high);
}

// Spreads each lane's top bit over its whole lane.
template <int W>
QUENDRIL_SWAR_INLINE std::uint64_t swar_spread_top(std::uint64_t top_bits) {
    using C = SwarLane<W>;
    return (top_bits >> (W - 1)) * C::lane_mask;
}

// All ones in each lane where f > h (signed), else zero.
template <int W>
QUENDRIL_SWAR_INLINE std::uint64_t swar_gt_mask(std::uint64_t f, std::uint64_t h) {
    using C = SwarLane<W>;
    if constexpr (W == 64) return static_cast<std::int64_t>(f) > static_cast<std::int64_t>(h) ? ~0ull : 0ull;
    // Signed as unsigned: flip the sign bits. Then h >= f per lane: the low
    // bits compared by a borrow-free subtract, the top bits directly.
    const std::uint64_t a = h ^ C::high;
    const std::uint64_t b = f ^ C::high;
    const std::uint64_t d = (a | C::high) - (b & C::low);
    const std::uint64_t h_ge_f = ((a & ~b) | (~(a ^ b) & d)) & C::high;
    return swar_spread_top<W>(~h_ge_f & C::high);
}

// All ones in each lane where a == b.
template <int W>
QUENDRIL_SWAR_INLINE std::uint64_t swar_eq_mask(std::uint64_t a, std::uint64_t b) {
    using C = SwarLane<W>;
    if constexpr (W == 64) return a == b ? ~0ull : 0ull;
    const std::uint64_t x = a ^ b;
    // Top bit of a lane set when any bit of the lane is.
    const std::uint64_t nonzero = (((x & C::low) + C::low) | x) & C::high;
    return swar_spread_top<W>(~nonzero & C::high);
}

QUENDRIL_SWAR_INLINE std::uint64_t swar_select(std::uint64_t mask, std::uint64_t if_set, std::uint64_t if_clear) {
    return (if_set & mask) | (if_clear & ~mask);
}

template <int W>
QUENDRIL_SWAR_INLINE std::uint64_t swar_max_lanes(std::uint64_t x, std::uint64_t y) {
    return swar_select(swar_gt_mask<W>(x, y), x, y);
}

template <int W>
QUENDRIL_SWAR_INLINE std::uint64_t swar_min_lanes(std::uint64_t x, std::uint64_t y) {
    return swar_select(swar_gt_mask<W>(x, y), y, x);
}

// Negative lanes become 0.
template <int W>
QUENDRIL_SWAR_INLINE std::uint64_t swar_clamp_zero(std::uint64_t x) {
    using C = SwarLane<W>;
    return x & ~swar_spread_top<W>(x & C::high);
}

// The global kernels' add: a lane at the lane minimum stays there.
template <int W>
QUENDRIL_SWAR_INLINE std::uint64_t swar_add_lanes_keep_min(std::uint64_t x, std::uint64_t g) {
    using C = SwarLane<W>;
    return swar_select(swar_eq_mask<W>(x, C::high), x, swar_add_lanes<W>(x, g));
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
