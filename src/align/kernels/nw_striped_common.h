// Pieces shared by the striped Needleman-Wunsch kernels, written over an
// operations policy: minus infinity (the lane minimum), the sentinel-aware
// addition and the cross-lane prefix scan of F. Include only from kernel
// translation units of one instruction set.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace quendril::striped {

// Every helper is a template over the policy, so no instance is shared
// between instruction sets.

// a x k in the lane type's wrap-around arithmetic.
template <class Ops, class Lane = typename Ops::Lane>
Lane lane_times(Lane a, std::uint64_t k) {
    return static_cast<Lane>(static_cast<std::uint64_t>(std::int64_t{a}) * k);
}

// a + b x k in the lane type's wrap-around arithmetic.
template <class Ops, class Lane = typename Ops::Lane>
Lane lane_plus_times(Lane a, Lane b, std::uint64_t k) {
    return static_cast<Lane>(static_cast<std::uint64_t>(std::int64_t{a}) +
                             static_cast<std::uint64_t>(std::int64_t{b}) * k);
}

template <class Ops>
void fill_entries(typename Ops::Lane* data, std::size_t count, typename Ops::Lane value) {
    const typename Ops::Vec v = Ops::splat(value);
    std::size_t i = 0;
    for (; i + Ops::lanes <= count; i += Ops::lanes) Ops::storeu(data + i, v);
    for (; i < count; ++i) data[i] = value;
}

// Constant vectors of the global kernels. Minus infinity is the lane minimum;
// every real score lies above it, so it can mark "no value" without wrapping
// as long as additions to it go through sentinel_add.
template <class Ops>
struct NwLaneVectors {
    using Lane = typename Ops::Lane;
    using Vec = typename Ops::Vec;
    static constexpr Lane lane_min = std::numeric_limits<Lane>::min();

    Vec min = Ops::splat(lane_min);
    // All ones in lane 0 only.
    Vec lane0 = Ops::bit_andnot(Ops::template shift_up<1>(Ops::all_ones()), Ops::all_ones());
    // The lane minimum in lane 0 only: a vector shifted up by one lane has 0
    // there, so OR-ing this in sets lane 0 to minus infinity.
    Vec min_lane0 = Ops::bit_and(lane0, min);

    // v with lane 0 (which must be 0) replaced by x.
    Vec with_lane0(Vec v, Lane x) const { return Ops::bit_or(v, Ops::bit_and(lane0, Ops::splat(x))); }
    // x in lane 0, minus infinity in every other lane.
    Vec lane0_else_min(Lane x) const { return Ops::select(lane0, Ops::splat(x), min); }
    // v moved up one lane, minus infinity entering lane 0.
    Vec shift_in_min(Vec v) const { return Ops::bit_or(Ops::template shift_up<1>(v), min_lane0); }
    // x (+) d: minus infinity stays minus infinity.
    Vec sentinel_add(Vec x, Vec d) const { return Ops::select(Ops::cmpeq(x, min), min, Ops::add(x, d)); }
};

// Prefix scan of F across lanes: x := max(x, (x moved up K lanes, minus
// infinity shifted in) (+) K x step) for K = 1, 2, 4, ... below the lane
// count. Afterwards lane l holds the best x0[m] + (l - m) x step over m <= l.
// K x step is taken in the lane type: for a lane that holds a real query
// position it is exact (the score bound covers it); a wrapped value can only
// reach lanes that hold padding alone. The step vectors and the minus
// infinity of the shifted-in lanes are made once per kernel call.
template <class Ops>
struct NwPrefixScan {
    using Vec = typename Ops::Vec;
    using Lane = typename Ops::Lane;
    static constexpr std::size_t steps = std::countr_zero(Ops::lanes);  // log2 of the lane count

    Vec step[steps];
    Vec shifted_in[steps];

    NwPrefixScan(const NwLaneVectors<Ops>& v, std::uint64_t lane_step) {
        fill<0>(v, lane_step);
    }

    inline __attribute__((always_inline)) Vec operator()(const NwLaneVectors<Ops>& v, Vec x) const {
        return scan<0>(v, x);
    }

private:
    template <std::size_t I>
    void fill(const NwLaneVectors<Ops>& v, std::uint64_t lane_step) {
        if constexpr (I < steps) {
            constexpr std::size_t k = std::size_t{1} << I;
            step[I] = Ops::splat(static_cast<Lane>(lane_step * k));
            shifted_in[I] = Ops::bit_andnot(Ops::template shift_up<k>(Ops::all_ones()), v.min);
            fill<I + 1>(v, lane_step);
        }
    }

    template <std::size_t I>
    inline __attribute__((always_inline)) Vec scan(const NwLaneVectors<Ops>& v, Vec x) const {
        if constexpr (I < steps) {
            constexpr std::size_t k = std::size_t{1} << I;
            const Vec shifted = Ops::bit_or(Ops::template shift_up<k>(x), shifted_in[I]);
            return scan<I + 1>(v, Ops::max(x, v.sentinel_add(shifted, step[I])));
        } else {
            return x;
        }
    }
};

}  // namespace quendril::striped
