// Smith-Waterman trade CIGAR engines, per cell type.
#include "align/linear_space/trade_cigar.h"

#include <vector>

#include "align/kernels/aligned_storage.h"
#include "align/linear_space/hirschberg.h"
#include "align/linear_space/last_row_kernels.h"
#include "align/traceback/cigar.h"
#include "bindings/backend.h"
#include "bindings/errors.h"

namespace quendril::linear_space {

namespace {

// For 8- and 16-bit T the operands are promoted to int, so the cast brings the sum back to T;
// callers keep scores inside T's range.
template <class T>
T add(T a, T b) {
    return static_cast<T>(a + b);
}

// Each width's Hirschberg member, reached from the template by cell type.
template <class T>
T hirschberg_ops(const TokenSpan& q, const TokenSpan& t, T match, T mismatch, T gap, std::string& ops) {
    // Only the branch whose size matches T is instantiated, so T must be 1, 2, 4 or 8 bytes wide
    // for a value to be returned.
    if constexpr (sizeof(T) == 1) return hirschberg_ops_i8(q, t, match, mismatch, gap, ops);
    if constexpr (sizeof(T) == 2) return hirschberg_ops_i16(q, t, match, mismatch, gap, ops);
    if constexpr (sizeof(T) == 4) return hirschberg_ops_i32(q, t, match, mismatch, gap, ops);
    if constexpr (sizeof(T) == 8) return hirschberg_ops_i64(q, t, match, mismatch, gap, ops);
}

// Passes long enough for the vector kernels, where the CPU has them. 8-bit
// cells only ever hold short pairs (their score bound is below 128).
constexpr std::uint64_t kVectorMinRows = 16;
// Example: 16 query rows and 64 target columns take the vector kernels, while 15 rows or 63
// columns stay in the scalar loops below.
constexpr std::uint64_t kVectorMinColumns = 64;

// The vector kernels require gap <= 0 and have no 8-bit instances, so both are checked here along
// with the size thresholds and the backend.
template <class T>
bool use_vector(std::uint64_t m, std::uint64_t n, T gap) {
    return sizeof(T) > 1 && gap <= 0 && m >= kVectorMinRows && n >= kVectorMinColumns && backend_available();
}

// Overloads by cell type, so forward_pass and reverse_pass reach the width-suffixed kernel from
// the template; there is no i8 version because use_vector rejects 1-byte cells.
#define QUENDRIL_TRADE_VECTOR_OVERLOADS(suffix, T)                                                                    \
    inline void best_cell_vector(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols,                 \
                                 std::uint64_t n, T match, T mismatch, T gap, T& score, std::uint64_t& row,           \
                                 std::uint64_t& column, T* work) {                                                    \
        sw_best_cell_vector_##suffix(rows, m, cols, n, match, mismatch, gap, score, row, column, work);               \
    }                                                                                                                 \
    inline void first_equal_vector(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols,               \
                                   std::uint64_t n, T match, T mismatch, T gap, T best, std::uint64_t& row,           \
                                   std::uint64_t& column, T* work) {                                                  \
        nw_first_equal_vector_##suffix(rows, m, cols, n, match, mismatch, gap, best, row, column, work);              \
    }
QUENDRIL_TRADE_VECTOR_OVERLOADS(i16, std::int16_t)
QUENDRIL_TRADE_VECTOR_OVERLOADS(i32, std::int32_t)
QUENDRIL_TRADE_VECTOR_OVERLOADS(i64, std::int64_t)
#undef QUENDRIL_TRADE_VECTOR_OVERLOADS

template <class T>
TradeBestCell<T> forward_pass(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                              std::uint64_t len_t, T match, T mismatch, T gap) {
    if constexpr (sizeof(T) > 1) {
        if (use_vector<T>(len_q, len_t, gap)) {
            TradeBestCell<T> best{0, 0, 0};
            // Work area for the striped rows, with columns as the striped dimension. Example:
            // int16 has 16 lanes, so len_t = 100 needs 9 x 7 x 16 = 1008 cells.
            AlignedVector<T> work(static_cast<std::size_t>(vector_work_cells<T>(len_t)));
            best_cell_vector(query, len_q, target, len_t, match, mismatch, gap, best.score, best.query_end,
                             best.target_end, work.data());
            return best;
        }
    }
    // Row 0 and column 0 of the local matrix are 0, hence the zero fill and cur[0] = 0 on every
    // row.
    std::vector<T> prev(static_cast<std::size_t>(len_t + 1), T{0}), cur(static_cast<std::size_t>(len_t + 1), T{0});
    TradeBestCell<T> best{0, 0, 0};
    for (std::uint64_t i = 1; i <= len_q; ++i) {
        const std::uint8_t symbol = query[i - 1];
        // max(0, diagonal, up) has no dependency along the row; the left
        // candidates follow as a running scan, then the row's first strict
        // maximum is compared with the best so far.
        cur[0] = 0;
        for (std::uint64_t j = 1; j <= len_t; ++j) {
            const T diag = add<T>(prev[j - 1], symbol == target[j - 1] ? match : mismatch);
            T up = add<T>(prev[j], gap);
            // Flooring the up candidate at 0 also floors the cell, because the cell is the max of
            // diag and up and the left scan only raises it.
            if (up < 0) up = 0;
            cur[j] = diag >= up ? diag : up;
        }
        // run starts as H(i, 0) = 0, so the first left candidate is gap.
        T run = 0;
        // Starting from the best score so far, only strictly larger cells are recorded, and the
        // first of them in the row wins. This gives the first strict maximum in row-major order:
        // if 5 was found at (2, 3), a later 5 at (4, 1) is ignored.
        T row_best = best.score;
        std::uint64_t row_column = 0;
        for (std::uint64_t j = 1; j <= len_t; ++j) {
            const T left = add<T>(run, gap);
            run = cur[j] >= left ? cur[j] : left;
            cur[j] = run;
            if (run > row_best) {
                row_best = run;
                row_column = j;
            }
        }
        // row_column stays 0 when no cell of this row beat the earlier best.
        if (row_column != 0) best = {row_best, i, row_column};
        prev.swap(cur);
    }
    return best;
}

// Runs the global recurrence over the spans as given; trade_cigar passes reversed prefixes ending
// at the best cell. The row and column of the first cell equal to best are then the query and
// target lengths of the local alignment's start extent.
template <class T>
TradeStartExtent reverse_pass(const TokenSpan& query, const TokenSpan& target, T best, T match, T mismatch, T gap) {
    const std::uint64_t m = query.size();
    const std::uint64_t n = target.size();
    std::vector<std::uint8_t> t(static_cast<std::size_t>(n));
    // The target is copied into a contiguous buffer, because at() may read backwards and the inner
    // loop indexes it directly.
    for (std::uint64_t k = 0; k < n; ++k) t[k] = target.at(k);
    if constexpr (sizeof(T) > 1) {
        if (use_vector<T>(m, n, gap)) {
            std::vector<std::uint8_t> q(static_cast<std::size_t>(m));
            for (std::uint64_t r = 0; r < m; ++r) q[r] = query.at(r);
            std::uint64_t row = 0, column = 0;
            AlignedVector<T> work(static_cast<std::size_t>(vector_work_cells<T>(n)));
            first_equal_vector(q.data(), m, t.data(), n, match, mismatch, gap, best, row, column, work.data());
            return {row, column, row != 0};
        }
    }
    std::vector<T> prev(static_cast<std::size_t>(n + 1)), cur(static_cast<std::size_t>(n + 1));
    T value = 0;
    // Global row 0: prev[k] = k x gap, e.g. gap -2 gives 0, -2, -4, ...
    for (std::uint64_t k = 0; k <= n; ++k) {
        prev[k] = value;
        value = add<T>(value, gap);
    }
    T border = 0;
    for (std::uint64_t r = 1; r <= m; ++r) {
        const std::uint8_t symbol = query.at(r - 1);
        // border is H(r, 0) = r x gap.
        border = add<T>(border, gap);
        cur[0] = border;
        for (std::uint64_t k = 1; k <= n; ++k) {
            const T diag = add<T>(prev[k - 1], symbol == t[k - 1] ? match : mismatch);
            const T up = add<T>(prev[k], gap);
            cur[k] = diag >= up ? diag : up;
        }
        // Cells of row r before the first equal one are final as the scan
        // reaches it, so stopping there equals stopping right after
        // computing that cell.
        T run = border;
        for (std::uint64_t k = 1; k <= n; ++k) {
            const T left = add<T>(run, gap);
            run = cur[k] >= left ? cur[k] : left;
            cur[k] = run;
            // Returning at the first equal cell in row-major order makes the smallest row win, and
            // within it the smallest column.
            if (run == best) return {r, k, true};
        }
        prev.swap(cur);
    }
    // No cell holds best; trade_cigar reports this as nullopt.
    return {0, 0, false};
}

// Forward pass finds the end cell and score, the reverse pass finds the start lengths, and
// Hirschberg aligns the box between them. nullopt means this engine cannot produce the alignment,
// while an empty string means there is no positive local alignment.
template <class T>
std::optional<std::string> trade_cigar(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                       std::uint64_t len_t, T match, T mismatch, T gap) {
    // An empty sequence gives an empty CIGAR without running either pass.
    if (len_q == 0 || len_t == 0) return std::string();
    const TradeBestCell<T> best = forward_pass<T>(query, len_q, target, len_t, match, mismatch, gap);
    // A best score of 0 means no cell is positive, so there is no local alignment to report.
    if (best.score <= 0) return std::string();
    // Logical position 0 of each reversed span is the token at the best cell (query[query_end -
    // 1]), so the reverse pass grows the alignment backwards from its end.
    const TradeStartExtent start = reverse_pass<T>(TokenSpan{query, 0, best.query_end, true},
                                                   TokenSpan{target, 0, best.target_end, true}, best.score, match,
                                                   mismatch, gap);
    if (!start.found) return std::nullopt;
    // The box runs forwards up to the end cell. Example: query_end 10 with query_length 4 covers
    // query[6 .. 10).
    const TokenSpan box_q{query, best.query_end - start.query_length, best.query_end, false};
    const TokenSpan box_t{target, best.target_end - start.target_length, best.target_end, false};
    // The box's global score, recomputed forwards (the recursion's score of
    // its alignment is the box's optimum), must equal the best score found
    // backwards; anything else means the engine cannot vouch for it.
    std::string ops;
    ops.reserve(static_cast<std::size_t>(start.query_length + start.target_length));
    if (hirschberg_ops<T>(box_q, box_t, match, mismatch, gap, ops) != best.score) return std::nullopt;
    // The op string from the recursion is turned into CIGAR text.
    return traceback::ops_to_cigar(ops.data(), ops.size());
}

}  // namespace

// Exported per-width members, each wrapping its template. The i8 members always take the scalar
// loops because use_vector rejects 1-byte cells.
#define QUENDRIL_TRADE_MEMBERS(suffix, T)                                                                             \
    std::optional<std::string> sw_trade_cigar_##suffix(const std::uint8_t* query, std::uint64_t len_q,                \
                                                       const std::uint8_t* target, std::uint64_t len_t, T match,      \
                                                       T mismatch, T gap) {                                           \
        return trade_cigar<T>(query, len_q, target, len_t, match, mismatch, gap);                                     \
    }                                                                                                                 \
    TradeBestCell<T> sw_trade_forward_pass_##suffix(const std::uint8_t* query, std::uint64_t len_q,                   \
                                                    const std::uint8_t* target, std::uint64_t len_t, T match,         \
                                                    T mismatch, T gap) {                                              \
        return forward_pass<T>(query, len_q, target, len_t, match, mismatch, gap);                                    \
    }                                                                                                                 \
    TradeStartExtent sw_trade_reverse_pass_##suffix(const TokenSpan& query, const TokenSpan& target, T best,          \
                                                    T match, T mismatch, T gap) {                                     \
        return reverse_pass<T>(query, target, best, match, mismatch, gap);                                            \
    }

QUENDRIL_TRADE_MEMBERS(i8, std::int8_t)
QUENDRIL_TRADE_MEMBERS(i16, std::int16_t)
QUENDRIL_TRADE_MEMBERS(i32, std::int32_t)
QUENDRIL_TRADE_MEMBERS(i64, std::int64_t)

#undef QUENDRIL_TRADE_MEMBERS

}  // namespace quendril::linear_space
