// Scalar 64-bit Gotoh kernels, one query position (row) at a time.
#include "align/kernels/scalar_affine_i64.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quendril {

// Rows: H and E (the vertical gap, carried from the row above) of the previous
// and the current query position; F (the horizontal gap) runs along the row.
std::int64_t swar_sw_affine_pair_score_i64(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
    if (len_q == 0 || len_t == 0) return 0;
    const std::size_t cols = static_cast<std::size_t>(len_t) + 1;
    std::vector<std::int64_t> h_prev(cols, 0), h_cur(cols, 0);
    std::vector<std::int64_t> e_prev(cols, kScalarNegInf), e_cur(cols, kScalarNegInf);
    std::int64_t best = 0;
    for (std::uint64_t i = 1; i <= len_q; ++i) {
        const std::uint8_t a = query[i - 1];
        h_cur[0] = 0;
        e_cur[0] = kScalarNegInf;
        std::int64_t left = 0;
        std::int64_t f = kScalarNegInf;
        for (std::size_t j = 1; j < cols; ++j) {
            const std::int64_t up_left = h_prev[j - 1];
            std::int64_t diag = 0;
            if (!scalar_is_neg_inf(up_left)) {
                diag = std::max<std::int64_t>(up_left + (a == target[j - 1] ? match : mismatch), 0);
            }
            const std::int64_t e = std::max(scalar_gap_add(h_prev[j], gap_open), scalar_gap_add(e_prev[j], gap_extend));
            e_cur[j] = e;
            f = std::max(scalar_gap_add(f, gap_extend), left + gap_open);
            const std::int64_t h = std::max({diag, e, f});
            h_cur[j] = h;
            left = h;
            best = std::max(best, h);
        }
        std::swap(h_prev, h_cur);
        std::swap(e_prev, e_cur);
    }
    return best;
}

std::int64_t swar_nw_affine_pair_score_i64(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
    const std::size_t cols = static_cast<std::size_t>(len_t) + 1;
    std::vector<std::int64_t> h_prev(cols, 0), h_cur(cols, 0);
    std::vector<std::int64_t> e_prev(cols, kScalarNegInf), e_cur(cols, kScalarNegInf);
    for (std::size_t j = 1; j < cols; ++j) h_prev[j] = gap_open + static_cast<std::int64_t>(j - 1) * gap_extend;
    if (len_q == 0) return h_prev[cols - 1];
    for (std::uint64_t i = 1; i <= len_q; ++i) {
        const std::uint8_t a = query[i - 1];
        const std::int64_t border = gap_open + static_cast<std::int64_t>(i - 1) * gap_extend;
        h_cur[0] = border;
        e_cur[0] = border;
        std::int64_t left = border;
        std::int64_t f = kScalarNegInf;
        for (std::size_t j = 1; j < cols; ++j) {
            const std::int64_t diag = scalar_gap_add(h_prev[j - 1], a == target[j - 1] ? match : mismatch);
            const std::int64_t e = std::max(scalar_gap_add(h_prev[j], gap_open), scalar_gap_add(e_prev[j], gap_extend));
            e_cur[j] = e;
            f = std::max(scalar_gap_add(left, gap_open), scalar_gap_add(f, gap_extend));
            const std::int64_t h = std::max({diag, e, f});
            h_cur[j] = h;
            left = h;
        }
        std::swap(h_prev, h_cur);
        std::swap(e_prev, e_cur);
    }
    return h_prev[cols - 1];
}

}  // namespace quendril
