// Scalar dynamic programmes of the linear-gap local and global scores, for
// any sign of the gap and substitution scores: the portable build's kernels
// where no closed form answers. One template over the token and cell types;
// rows follow the query, columns the target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace quendril {

// Match and mismatch scores in the kernel's cell type.
template <class Cell>
struct SubstitutionPair {
    Cell match;
    Cell mismatch;
};

namespace rowdp {

// The local recurrence H(i, j) = max(0, H(i-1, j) + gap, H(i-1, j-1) + s(i, j),
// H(i, j-1) + gap) with a zero border (the best cell is the score; a positive
// gap counts from the border), or the global one without the 0 and with the
// borders H(i, 0) = i x gap, H(0, j) = j x gap (the last cell is the score).
// It is evaluated one anti-diagonal (i + j constant) at a time: no cell of a
// diagonal depends on another, so the inner loop runs in the compiler's
// baseline vectors. Three diagonals of len_q + 1 cells are kept. Diagonals are indexed by the query
// position i; the target is read reversed so that target[j - 1] advances
// with i. Index 0 and index d of diagonal d hold the borders H(0, d) and
// H(d, 0) where those exist.
template <bool Local, class W, class Token>
std::int64_t wavefront_run(const Token* query, std::size_t n, const Token* target, std::size_t m, W match,
                           W mismatch, W gap) {
    std::vector<Token> reversed(target, target + m);
    std::reverse(reversed.begin(), reversed.end());
    std::vector<W> d2(n + 1, W{0});
    std::vector<W> d1(n + 1, W{0});
    std::vector<W> d0(n + 1, W{0});
    const auto border = [gap](std::size_t k) { return Local ? W{0} : static_cast<W>(static_cast<W>(k) * gap); };
    // Diagonal 0 is H(0, 0); diagonal 1 the two border cells.
    d1[0] = border(1);
    d1[1] = border(1);
    W best = 0;
    for (std::size_t d = 2; d <= n + m; ++d) {
        if (d <= m) d0[0] = border(d);
        if (d <= n) d0[d] = border(d);
        const std::size_t lo = d > m ? d - m : 1;
        const std::size_t hi = d - 1 < n ? d - 1 : n;
        const std::size_t count = hi - lo + 1;
        const W* up = d1.data() + lo - 1;    // H(i - 1, j): diagonal d - 1, index i - 1
        const W* left = d1.data() + lo;      // H(i, j - 1): diagonal d - 1, index i
        const W* diag = d2.data() + lo - 1;  // H(i - 1, j - 1): diagonal d - 2, index i - 1
        const Token* q = query + lo - 1;     // query[i - 1]
        const Token* t = reversed.data() + (m + lo - d);  // target[d - i - 1] = reversed[m - d + i]
        W* out = d0.data() + lo;
        W diagonal_best = 0;
        for (std::size_t k = 0; k < count; ++k) {
            W h = std::max<W>(static_cast<W>(up[k] + gap), static_cast<W>(left[k] + gap));
            h = std::max<W>(h, static_cast<W>(diag[k] + (q[k] == t[k] ? match : mismatch)));
            if (Local) {
                h = std::max<W>(h, W{0});
                diagonal_best = std::max(diagonal_best, h);
            }
            out[k] = h;
        }
        best = std::max(best, diagonal_best);
        d2.swap(d1);
        d1.swap(d0);
    }
    if (Local) return best;
    return d1[n];
}


// Every cell of the two recurrences lies within (len_q + len_t) x the largest
// score magnitude of zero; the narrowest lanes holding that run the loop.
inline std::uint64_t cell_bound(std::uint64_t len_q, std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                std::int64_t gap) {
    const auto magnitude = [](std::int64_t v) {
        return v < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    };
    const std::uint64_t top = std::max({magnitude(match), magnitude(mismatch), magnitude(gap)});
    if (top == 0) return 0;
    const std::uint64_t length = len_q + len_t;
    return length > std::numeric_limits<std::uint64_t>::max() / top ? std::numeric_limits<std::uint64_t>::max()
                                                                     : length * top;
}

template <bool Local, class Token, class Cell>
Cell wavefront_score(const Token* query, std::uint64_t len_q, const Token* target, std::uint64_t len_t,
                     SubstitutionPair<Cell> scores, Cell gap_score) {
    const std::size_t n = static_cast<std::size_t>(len_q);
    const std::size_t m = static_cast<std::size_t>(len_t);
    if (n == 0 || m == 0) {
        if (Local) return Cell{0};
        return static_cast<Cell>(static_cast<Cell>(n + m) * gap_score);
    }
    if constexpr (sizeof(Token) > 2) {
        // Tokens that fit 16 bits are compared as such: baseline vectors have
        // no 64-bit compare.
        const auto small = [](Token t) { return t <= Token{0xFFFF}; };
        if (std::all_of(query, query + n, small) && std::all_of(target, target + m, small)) {
            const std::vector<std::uint16_t> q(query, query + n);
            const std::vector<std::uint16_t> t(target, target + m);
            return wavefront_score<Local>(q.data(), len_q, t.data(), len_t, scores, gap_score);
        }
    }
    const std::uint64_t bound = cell_bound(len_q, len_t, scores.match, scores.mismatch, gap_score);
    if (bound <= static_cast<std::uint64_t>(std::numeric_limits<std::int16_t>::max())) {
        return static_cast<Cell>(wavefront_run<Local, std::int16_t>(
            query, n, target, m, static_cast<std::int16_t>(scores.match), static_cast<std::int16_t>(scores.mismatch),
            static_cast<std::int16_t>(gap_score)));
    }
    if constexpr (sizeof(Cell) == 8) {
        if (bound > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return wavefront_run<Local, std::int64_t>(query, n, target, m, scores.match, scores.mismatch, gap_score);
        }
    }
    return static_cast<Cell>(wavefront_run<Local, std::int32_t>(
        query, n, target, m, static_cast<std::int32_t>(scores.match), static_cast<std::int32_t>(scores.mismatch),
        static_cast<std::int32_t>(gap_score)));
}

}  // namespace rowdp

// Local row DP on w-bit tokens with w-bit cells: the best cell, never negative.
std::int64_t sw_linear_rowdp_score_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                      std::uint64_t len_t, SubstitutionPair<std::int8_t> scores, std::int8_t gap);
std::int64_t sw_linear_rowdp_score_i16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                                       std::uint64_t len_t, SubstitutionPair<std::int16_t> scores, std::int16_t gap);
std::int64_t sw_linear_rowdp_score_i32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                                       std::uint64_t len_t, SubstitutionPair<std::int32_t> scores, std::int32_t gap);
std::int64_t sw_linear_rowdp_score_i64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                                       std::uint64_t len_t, SubstitutionPair<std::int64_t> scores, std::int64_t gap);

// Global row DP on w-bit tokens with w-bit cells: the last cell.
std::int64_t nw_linear_rowdp_score_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                      std::uint64_t len_t, SubstitutionPair<std::int8_t> scores, std::int8_t gap);
std::int64_t nw_linear_rowdp_score_i16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                                       std::uint64_t len_t, SubstitutionPair<std::int16_t> scores, std::int16_t gap);
std::int64_t nw_linear_rowdp_score_i32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                                       std::uint64_t len_t, SubstitutionPair<std::int32_t> scores, std::int32_t gap);
std::int64_t nw_linear_rowdp_score_i64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                                       std::uint64_t len_t, SubstitutionPair<std::int64_t> scores, std::int64_t gap);

// The local row DP on 8-bit alignment codes with cells of 8 to 64 bits; the
// scores are narrowed to the cell type.
std::int8_t sw_linear_scalar_score_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                      std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                      std::int64_t gap);
std::int16_t sw_linear_scalar_score_i16(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                        std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                        std::int64_t gap);
std::int32_t sw_linear_scalar_score_i32(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                        std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                        std::int64_t gap);
std::int64_t sw_linear_scalar_score_i64(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                        std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                        std::int64_t gap);

}  // namespace quendril
