// Scalar Gotoh scores over tokens of any width, in 64-bit arithmetic: the
// wide-token route's kernels where a striped profile would be too large, and
// its local affine kernel for positive gap scores.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace quendril {

namespace wide_scalar_detail {

inline std::int64_t add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
// Minus infinity stays minus infinity.
inline std::int64_t sentinel_add(std::int64_t a, std::int64_t b) {
    return a == std::numeric_limits<std::int64_t>::min() ? a : add(a, b);
}

}  // namespace wide_scalar_detail

// Local (global = false) or global affine score; a gap of k symbols scores
// gap_open + (k - 1) x gap_extend. Local borders are 0 and a gap that starts
// there pays gap_open; global borders hold one gap each.
template <class Token>
std::int64_t wide_scalar_affine_score(const Token* query, std::uint64_t len_q, const Token* target,
                                      std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                      std::int64_t gap_open, std::int64_t gap_extend, bool global) {
    using wide_scalar_detail::add;
    using wide_scalar_detail::sentinel_add;
    constexpr std::int64_t minus_inf = std::numeric_limits<std::int64_t>::min();
    auto border = [&](std::uint64_t k) -> std::int64_t {
        if (!global || k == 0) return 0;
        return add(gap_open, static_cast<std::int64_t>((k - 1) * static_cast<std::uint64_t>(gap_extend)));
    };
    if (len_q == 0 || len_t == 0) return global ? border(len_q + len_t) : 0;

    const std::size_t cols = static_cast<std::size_t>(len_t) + 1;
    std::vector<std::int64_t> h(cols), e(cols, minus_inf);
    for (std::size_t c = 0; c < cols; ++c) h[c] = border(c);
    std::int64_t best = 0;
    for (std::uint64_t i = 0; i < len_q; ++i) {
        std::int64_t diag = h[0];
        h[0] = border(i + 1);
        std::int64_t f = minus_inf;
        const Token q = query[i];
        for (std::size_t c = 1; c < cols; ++c) {
            const std::int64_t s = q == target[c - 1] ? match : mismatch;
            e[c] = std::max(sentinel_add(e[c], gap_extend), add(h[c], gap_open));
            f = std::max(sentinel_add(f, gap_extend), add(h[c - 1], gap_open));
            std::int64_t cell = std::max({add(diag, s), e[c], f});
            if (!global) cell = std::max<std::int64_t>(cell, 0);
            diag = h[c];
            h[c] = cell;
            best = std::max(best, cell);
        }
    }
    return global ? h[len_t] : best;
}

}  // namespace quendril
