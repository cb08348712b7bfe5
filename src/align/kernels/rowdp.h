// Scalar two-row dynamic programmes of the linear-gap local and global
// scores, for any sign of the gap score: the portable build's kernels where
// no closed form answers. One template per kernel over the token and cell
// types; rows follow the query, columns the target.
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

// Cells are kept in at least 16 bits (the cell width keeps every value in
// range; 16-bit work gives the compiler's baseline vector max).
template <class Cell>
using Work = std::conditional_t<(sizeof(Cell) < 2), std::int16_t, Cell>;

// One row in two passes: the vertical and diagonal candidates of every column
// first (no dependency between columns, so the loop vectorises), then the
// horizontal gaps left to right.
template <class Token, class W>
inline void vertical_and_diagonal(const W* up_row, W* out, Token symbol, const Token* target, std::uint64_t len_t,
                                  W match, W mismatch, W gap, W floor) {
    for (std::uint64_t j = 1; j <= len_t; ++j) {
        const W up = std::max<W>(static_cast<W>(up_row[j] + gap), floor);
        const W diag = static_cast<W>(up_row[j - 1] + (symbol == target[j - 1] ? match : mismatch));
        out[j] = std::max(up, diag);
    }
}

template <class W>
inline void horizontal(W* out, std::uint64_t len_t, W left, W gap) {
    for (std::uint64_t j = 1; j <= len_t; ++j) {
        left = std::max<W>(out[j], static_cast<W>(left + gap));
        out[j] = left;
    }
}

// Best cell of the local matrix with a zero border; a cell reached by a gap
// from a negative value starts from 0, so a positive gap counts from the border.
template <class Token, class Cell>
Cell sw_linear_score(const Token* query, std::uint64_t len_q, const Token* target, std::uint64_t len_t,
                     SubstitutionPair<Cell> scores, Cell gap_score) {
    using W = Work<Cell>;
    if (len_q == 0 || len_t == 0) return Cell{0};
    const W match = scores.match;
    const W mismatch = scores.mismatch;
    const W gap = gap_score;
    std::vector<W> prev(static_cast<std::size_t>(len_t) + 1, W{0});
    std::vector<W> cur(static_cast<std::size_t>(len_t) + 1, W{0});
    W best = 0;
    for (std::uint64_t i = 0; i < len_q; ++i) {
        W* out = cur.data();
        vertical_and_diagonal(prev.data(), out, query[i], target, len_t, match, mismatch, gap, W{0});
        horizontal(out, len_t, W{0}, gap);
        best = std::max(best, *std::max_element(out + 1, out + len_t + 1));
        prev.swap(cur);
    }
    return static_cast<Cell>(best);
}

// Last cell (len_q, len_t) of the global matrix whose borders are multiples
// of the gap score.
template <class Token, class Cell>
Cell nw_linear_score(const Token* query, std::uint64_t len_q, const Token* target, std::uint64_t len_t,
                     SubstitutionPair<Cell> scores, Cell gap_score) {
    using W = Work<Cell>;
    const W match = scores.match;
    const W mismatch = scores.mismatch;
    const W gap = gap_score;
    std::vector<W> prev(static_cast<std::size_t>(len_t) + 1);
    std::vector<W> cur(static_cast<std::size_t>(len_t) + 1);
    for (std::uint64_t j = 0; j <= len_t; ++j) prev[j] = static_cast<W>(static_cast<W>(j) * gap);
    // No floor: the vertical candidate is never raised.
    const W floor = std::numeric_limits<W>::min();
    for (std::uint64_t i = 1; i <= len_q; ++i) {
        W* out = cur.data();
        const W border = static_cast<W>(static_cast<W>(i) * gap);
        vertical_and_diagonal(prev.data(), out, query[i - 1], target, len_t, match, mismatch, gap, floor);
        out[0] = border;
        horizontal(out, len_t, border, gap);
        prev.swap(cur);
    }
    return static_cast<Cell>(prev[static_cast<std::size_t>(len_t)]);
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
