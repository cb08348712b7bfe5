// Scalar Gotoh kernel for local affine alignment scores.
#include "align/kernels/scalar_affine.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <vector>

namespace quendril {

namespace {

// Two's-complement addition in T without signed overflow.
template <class T>
T wrap_add(T a, T b) {
    using U = std::make_unsigned_t<T>;
    // Adds in the unsigned type of the same width, where overflow wraps modulo 2^bits, then
    // converts back to a signed value from the low bits; for int8, 100 + 100 gives 200, returned
    // as -56.
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
}

// Minus infinity stays minus infinity: MIN (+) d = MIN.
template <class T>
T sentinel_add(T a, T b) {
    // Used only on E and F, whose minimum marks a gap not yet opened; sums on H go through
    // wrap_add directly.
    return a == std::numeric_limits<T>::min() ? a : wrap_add(a, b);
}

template <class T>
std::int64_t sw_affine_scalar(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                              std::uint64_t len_t, std::int64_t match64, std::int64_t mismatch64,
                              std::int64_t open64, std::int64_t extend64) {
    // An empty side has no cell, so the best local score is 0 and no row is built.
    if (len_q == 0 || len_t == 0) return 0;
    // Narrowing keeps the low bits: with T = int8_t a match64 of 300 becomes 44 (300 - 256).
    const T match = static_cast<T>(match64);
    const T mismatch = static_cast<T>(mismatch64);
    const T open = static_cast<T>(open64);
    const T extend = static_cast<T>(extend64);
    constexpr T minus_inf = std::numeric_limits<T>::min();

    // Entry c stands for target position c - 1; entry 0 is the empty prefix.
    const std::size_t cols = static_cast<std::size_t>(len_t) + 1;
    // Row 0 of H is all 0 and column 0 is reset to 0 each row, so a local alignment may start
    // anywhere at no cost.
    std::vector<T> h_prev(cols, T{0}), h_cur(cols, T{0});
    // E starts at minus infinity because no vertical gap ends above the first query position.
    std::vector<T> e_prev(cols, minus_inf), e_cur(cols, minus_inf);
    T best = 0;
    for (std::uint64_t i = 0; i < len_q; ++i) {
        h_cur[0] = 0;
        e_cur[0] = minus_inf;
        // h_left is H of the cell to the left in this row, beginning at the column-0 border; f is
        // the horizontal gap ending there, unopened at each row start.
        T h_left = 0;
        T f = minus_inf;
        const std::uint8_t q = query[i];
        for (std::size_t c = 1; c < cols; ++c) {
            const T s = q == target[c - 1] ? match : mismatch;
            // The floor at 0 makes every H non-negative, so best and every gap opening start from
            // 0 or more.
            const T diag = std::max<T>(wrap_add(h_prev[c - 1], s), T{0});
            // E extends the gap from the row above or opens one from H above: with open = -5,
            // extend = -1, H above 10 and E above minus infinity, E is max(MIN, 5) = 5.
            const T e = std::max(sentinel_add(e_prev[c], extend), wrap_add(h_prev[c], open));
            e_cur[c] = e;
            // Must read h_left before it is replaced by this cell's H below, so that F opens from
            // the cell on the left.
            f = std::max(sentinel_add(f, extend), wrap_add(h_left, open));
            const T h = std::max({diag, e, f});
            h_cur[c] = h;
            h_left = h;
            best = std::max(best, h);
        }
        // The old previous row becomes the scratch row; entries 1.. are overwritten before they
        // are read, and entry 0 is reset at the row start.
        std::swap(h_prev, h_cur);
        std::swap(e_prev, e_cur);
    }
    return static_cast<std::int64_t>(best);
}

}  // namespace

// The four entry points differ only in lane width; a narrower T wraps at a smaller score.
std::int64_t sw_affine_scalar_score_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                       std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                       std::int64_t gap_open, std::int64_t gap_extend) {
    return sw_affine_scalar<std::int8_t>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
}

std::int64_t sw_affine_scalar_score_i16(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                        std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                        std::int64_t gap_open, std::int64_t gap_extend) {
    return sw_affine_scalar<std::int16_t>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
}

std::int64_t sw_affine_scalar_score_i32(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                        std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                        std::int64_t gap_open, std::int64_t gap_extend) {
    return sw_affine_scalar<std::int32_t>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
}

std::int64_t sw_affine_scalar_score_i64(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                        std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                        std::int64_t gap_open, std::int64_t gap_extend) {
    return sw_affine_scalar<std::int64_t>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
}

}  // namespace quendril
