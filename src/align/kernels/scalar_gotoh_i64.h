// The scalar 64-bit Gotoh recurrence of the portable module, once for every
// substitution source: token pairs (match or mismatch) and substitution
// matrices. Minus infinity is the int64 minimum: the input checks keep the
// score bound below 2^63, and every value the recurrence adds to is the score
// of some alignment of two prefixes, so no real value reaches it and no sum
// of a real value and a gap score wraps. Additions to minus infinity keep it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace quendril {

inline constexpr std::int64_t kScalarNegInf = std::numeric_limits<std::int64_t>::min();

// True for the value that stands for minus infinity.
inline bool scalar_is_neg_inf(std::int64_t x) noexcept { return x == kScalarNegInf; }

// x + g, or minus infinity again when x is minus infinity.
inline std::int64_t scalar_gap_add(std::int64_t x, std::int64_t g) noexcept {
    return scalar_is_neg_inf(x) ? kScalarNegInf : x + g;
}

// Best local (Local) or global score of len_q x len_t cells, one query
// position (row) at a time. row_of(i) gives the substitution scores of query
// position i as a callable over target positions. Rows of H and of the
// vertical gap (from the row above); the horizontal gap runs along the row.
// A gap of k symbols scores gap_open + (k - 1) x gap_extend; the global
// borders hold one gap each.
template <bool Local, class RowOf>
std::int64_t scalar_gotoh_i64(std::uint64_t len_q, std::uint64_t len_t, std::int64_t gap_open,
                              std::int64_t gap_extend, RowOf row_of) {
    if (Local && (len_q == 0 || len_t == 0)) return 0;
    const std::size_t cols = static_cast<std::size_t>(len_t) + 1;
    std::vector<std::int64_t> h_prev(cols, 0), h_cur(cols, 0);
    std::vector<std::int64_t> v_prev(cols, kScalarNegInf), v_cur(cols, kScalarNegInf);
    if constexpr (!Local) {
        for (std::size_t j = 1; j < cols; ++j) h_prev[j] = gap_open + static_cast<std::int64_t>(j - 1) * gap_extend;
        if (len_q == 0) return h_prev[cols - 1];
    }
    std::int64_t best = 0;
    for (std::uint64_t i = 1; i <= len_q; ++i) {
        const auto score = row_of(i - 1);
        const std::int64_t border = Local ? 0 : gap_open + static_cast<std::int64_t>(i - 1) * gap_extend;
        h_cur[0] = border;
        std::int64_t left = border;
        std::int64_t horizontal = kScalarNegInf;
        for (std::size_t j = 1; j < cols; ++j) {
            const std::int64_t up_left = h_prev[j - 1];
            std::int64_t diag;
            if constexpr (Local) {
                // Minus infinity as the diagonal source contributes 0, as a floor does.
                diag = scalar_is_neg_inf(up_left) ? 0 : std::max<std::int64_t>(up_left + score(j - 1), 0);
            } else {
                diag = scalar_gap_add(up_left, score(j - 1));
            }
            const std::int64_t vertical =
                std::max(scalar_gap_add(h_prev[j], gap_open), scalar_gap_add(v_prev[j], gap_extend));
            v_cur[j] = vertical;
            horizontal = std::max(scalar_gap_add(horizontal, gap_extend), scalar_gap_add(left, gap_open));
            left = std::max({diag, vertical, horizontal});
            h_cur[j] = left;
            if constexpr (Local) best = std::max(best, left);
        }
        std::swap(h_prev, h_cur);
        std::swap(v_prev, v_cur);
    }
    return Local ? best : h_prev[cols - 1];
}

}  // namespace quendril
