// Scalar substitution-matrix kernels and entries of the portable module.
#include "align/matrix/matrix_portable.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "align/kernels/scalar_gotoh_i64.h"
#include "align/matrix/matrix_inputs.h"
#include "bindings/errors.h"
#include "input/input_views.h"

namespace quendril::matrix {

namespace {


// Each row takes three passes: the substitution scores of the query symbol
// against the target, then the diagonal and the cell above (no chain from
// cell to cell, so the compiler can use vector instructions), then the cell
// to the left, which runs along the row.
template <class T, bool Local>
std::int64_t linear_rowdp(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                          std::uint64_t len_t, const MatrixScores& matrix, T gap) {
    // A local score of an empty pair is 0. A global one falls through: with len_q of 0 the border
    // row gives len_t x gap, and with len_t of 0 each row adds gap to column 0, e.g. 3 x -2 = -6.
    if (Local && (len_q == 0 || len_t == 0)) return 0;
    const std::size_t cols = static_cast<std::size_t>(len_t) + 1;
    // prev holds row i - 1 and cur holds row i. upper keeps each cell's diagonal-or-above value
    // and scores keeps the substitution row. The zero fill is row 0 and column 0 of a local score.
    std::vector<T> prev(cols, T(0)), cur(cols, T(0)), upper(cols, T(0)), scores(cols, T(0));
    if constexpr (!Local) {
        // Global row 0 charges one gap per target symbol: with gap -2, prev becomes 0, -2, -4, ...
        for (std::size_t j = 1; j < cols; ++j) prev[j] = T(prev[j - 1] + gap);
    }
    // Starts at 0, so a local score is never negative.
    T best = 0;
    for (std::uint64_t i = 1; i <= len_q; ++i) {
        // The matrix row of this query symbol. The symbol must be below matrix.stride, which
        // check_indices ensures on the Python path.
        const std::int8_t* row = matrix.entries + std::size_t(query[i - 1]) * matrix.stride;
        // The four buffers are distinct vectors, so the no-alias promise holds and lets the first
        // two passes vectorize.
        const T* __restrict hp = prev.data();
        T* __restrict hc = cur.data();
        T* __restrict up = upper.data();
        T* __restrict s = scores.data();
        // The entries are int8, which fit every cell type.
        for (std::size_t j = 1; j < cols; ++j) s[j] = T(row[target[j - 1]]);
        // Reads only the previous row, so no cell waits on its neighbour.
        for (std::size_t j = 1; j < cols; ++j) {
            const T diag = T(hp[j - 1] + s[j]);
            const T above = T(hp[j] + gap);
            T v = diag > above ? diag : above;
            // Local cells are floored at 0 here. The left pass only raises a value, so the
            // finished cell keeps the floor.
            if constexpr (Local) v = v > T(0) ? v : T(0);
            up[j] = v;
        }
        // Column 0 is 0 locally and i x gap globally, since hp[0] already holds (i - 1) x gap.
        hc[0] = Local ? T(0) : T(hp[0] + gap);
        T left = hc[0];
        T row_best = 0;
        // Serial: left carries H(i, j - 1), so a run of horizontal gaps adds one gap per column.
        for (std::size_t j = 1; j < cols; ++j) {
            const T from_left = T(left + gap);
            left = up[j] > from_left ? up[j] : from_left;
            hc[j] = left;
            if constexpr (Local) row_best = row_best > left ? row_best : left;
        }
        if constexpr (Local) best = best > row_best ? best : row_best;
        // cur keeps stale values, which does no harm because the next row writes every cell of it,
        // column 0 included.
        std::swap(prev, cur);
    }
    // After the last swap prev is row len_q, so a global score is its bottom-right cell. The
    // T(...) casts return int-promoted sums to T, whose width linear_score picks from the score
    // bound.
    return Local ? std::int64_t(best) : std::int64_t(prev[cols - 1]);
}

// Hands the recurrence to scalar_gotoh_i64 with a row factory. Given a 0-based query index it
// returns a lookup against a 0-based target index, unlike the 1-based loop of linear_rowdp. The
// inner lambda copies row and target, so it outlives the factory call.
template <bool Local>
std::int64_t affine_rowdp(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                          std::uint64_t len_t, const MatrixScores& matrix, std::int64_t gap_open,
                          std::int64_t gap_extend) {
    return scalar_gotoh_i64<Local>(len_q, len_t, gap_open, gap_extend, [&](std::uint64_t i) {
        const std::int8_t* row = matrix.entries + std::size_t(query[i]) * matrix.stride;
        return [=](std::size_t j) { return std::int64_t{row[target[j]]}; };
    });
}

// One checked pair: all three objects byte-compatible, the buffer exactly
// stride x stride, and every index inside the matrix.
struct CheckedPair {
    ByteView query;
    ByteView target;
    MatrixScores matrix;
};

// All three objects are classified before any view is taken, so a wrong type in any of them raises
// a type error with `message`. The size check comes before the index checks, and both use the
// stride that matrix_scores uses to lay out rows.
CheckedPair checked_pair(nb::handle query, nb::handle target, nb::handle matrix, std::uint64_t stride,
                         const char* message) {
    const TextKind kinds[3] = {classify_text_input(query), classify_text_input(target), classify_text_input(matrix)};
    for (const TextKind kind : kinds) {
        if (!is_byte_compatible(kind)) throw_type_error(message);
    }
    CheckedPair pair;
    pair.query = text_view_of(query, kinds[0]);
    pair.target = text_view_of(target, kinds[1]);
    const ByteView buffer = text_view_of(matrix, kinds[2]);
    check_matrix_size(buffer.size, stride);
    check_indices(pair.query, stride);
    check_indices(pair.target, stride);
    pair.matrix = matrix_scores(buffer, stride);
    return pair;
}

// The bound covers the combined length of both sequences. Linear callers pass their one gap score
// as both open and extend.
std::uint64_t pair_bound(const CheckedPair& p, std::int64_t gap_open, std::int64_t gap_extend) {
    return matrix_score_bound(std::uint64_t(p.query.size) + p.target.size, p.matrix, gap_open, gap_extend);
}

template <bool Local>
std::int64_t linear_score(const CheckedPair& p, std::int64_t gap) {
    // The narrowest cells that hold the bound; 2^63 and above is refused.
    const std::uint8_t width = matrix_lane_width(pair_bound(p, gap, gap));
    const std::uint8_t* q = p.query.data;
    const std::uint8_t* t = p.target.data;
    // Width 8, 16 or 32 selects that cell type and narrows gap with a plain cast. Any other width,
    // 64 included, runs on int64.
    switch (width) {
        case 8: return linear_rowdp<std::int8_t, Local>(q, p.query.size, t, p.target.size, p.matrix, std::int8_t(gap));
        case 16:
            return linear_rowdp<std::int16_t, Local>(q, p.query.size, t, p.target.size, p.matrix, std::int16_t(gap));
        case 32:
            return linear_rowdp<std::int32_t, Local>(q, p.query.size, t, p.target.size, p.matrix, std::int32_t(gap));
        default: return linear_rowdp<std::int64_t, Local>(q, p.query.size, t, p.target.size, p.matrix, gap);
    }
}

// Affine scores have no width dispatch: after the bound check they always run on int64 cells.
template <bool Local>
std::int64_t affine_score(const CheckedPair& p, std::int64_t gap_open, std::int64_t gap_extend) {
    // Values at or below -2^60 would read as minus infinity.
    check_path_bound(pair_bound(p, gap_open, gap_extend), true);
    return affine_rowdp<Local>(p.query.data, p.query.size, p.target.data, p.target.size, p.matrix, gap_open,
                               gap_extend);
}

// Reads `targets` once; an empty sequence checks nothing else.
template <class Score>
nb::list batch(nb::handle targets, Score score) {
    // PySequence_Fast returns a list or tuple as a new reference, which steal takes over, so an
    // iterator is read once. On failure it returns null with a TypeError carrying the message,
    // which python_error rethrows.
    const nb::object items =
        nb::steal(PySequence_Fast(targets.ptr(), "targets must be a sequence of target sequences"));
    if (!items.is_valid()) throw nb::python_error();
    const std::size_t count = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
    PyObject** objects = PySequence_Fast_ITEMS(items.ptr());
    std::vector<std::int64_t> scores;
    scores.reserve(count);
    // Every score is computed before any Python int is made, so an exception from a target leaves
    // no partial list. An empty sequence returns an empty list without checking query or matrix.
    for (std::size_t i = 0; i < count; ++i) scores.push_back(score(nb::handle(objects[i])));
    nb::list out;
    for (const std::int64_t value : scores) out.append(nb::int_(value));
    return out;
}

}  // namespace

// Defines the local and global linear kernels of each cell width declared in the header, all
// forwarding to linear_rowdp.
#define QUENDRIL_MATRIX_ROWDP(suffix, T)                                                                           \
    std::int64_t sw_matrix_rowdp_score_##suffix(const std::uint8_t* query, std::uint64_t len_q,                    \
                                                const std::uint8_t* target, std::uint64_t len_t,                   \
                                                const MatrixScores& matrix, T gap) {                               \
        return linear_rowdp<T, true>(query, len_q, target, len_t, matrix, gap);                                    \
    }                                                                                                              \
    std::int64_t nw_matrix_rowdp_score_##suffix(const std::uint8_t* query, std::uint64_t len_q,                    \
                                                const std::uint8_t* target, std::uint64_t len_t,                   \
                                                const MatrixScores& matrix, T gap) {                               \
        return linear_rowdp<T, false>(query, len_q, target, len_t, matrix, gap);                                   \
    }
QUENDRIL_MATRIX_ROWDP(i8, std::int8_t)
QUENDRIL_MATRIX_ROWDP(i16, std::int16_t)
QUENDRIL_MATRIX_ROWDP(i32, std::int32_t)
QUENDRIL_MATRIX_ROWDP(i64, std::int64_t)
#undef QUENDRIL_MATRIX_ROWDP

std::int64_t sw_matrix_affine_rowdp_score_i64(const std::uint8_t* query, std::uint64_t len_q,
                                              const std::uint8_t* target, std::uint64_t len_t,
                                              const MatrixScores& matrix, std::int64_t gap_open,
                                              std::int64_t gap_extend) {
    return affine_rowdp<true>(query, len_q, target, len_t, matrix, gap_open, gap_extend);
}

std::int64_t nw_matrix_affine_rowdp_score_i64(const std::uint8_t* query, std::uint64_t len_q,
                                              const std::uint8_t* target, std::uint64_t len_t,
                                              const MatrixScores& matrix, std::int64_t gap_open,
                                              std::int64_t gap_extend) {
    return affine_rowdp<false>(query, len_q, target, len_t, matrix, gap_open, gap_extend);
}

// checked_pair validates types, size and indices, then linear_score sizes the cells from the
// bound.
std::int64_t swar_sw_matrix_score(nb::handle query, nb::handle target, nb::handle matrix, std::uint64_t stride,
                                  std::int64_t gap) {
    return linear_score<true>(checked_pair(query, target, matrix, stride, kPairMessage), gap);
}

std::int64_t swar_nw_matrix_score(nb::handle query, nb::handle target, nb::handle matrix, std::uint64_t stride,
                                  std::int64_t gap) {
    return linear_score<false>(checked_pair(query, target, matrix, stride, kPairMessage), gap);
}

// Same checks with the affine message, then the int64 score after the path bound check.
std::int64_t swar_sw_matrix_affine_score(nb::handle query, nb::handle target, nb::handle matrix,
                                         std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend) {
    return affine_score<true>(checked_pair(query, target, matrix, stride, kAffinePairMessage), gap_open, gap_extend);
}

std::int64_t swar_nw_matrix_affine_score(nb::handle query, nb::handle target, nb::handle matrix,
                                         std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend) {
    return affine_score<false>(checked_pair(query, target, matrix, stride, kAffinePairMessage), gap_open,
                               gap_extend);
}

// Each target takes the full single-pair path, so query and matrix are classified and checked
// again for every target. A failing target raises, and no scores are returned.
nb::list swar_sw_matrix_scores(nb::handle query, nb::handle targets, nb::handle matrix, std::uint64_t stride,
                               std::int64_t gap) {
    return batch(targets, [&](nb::handle target) { return swar_sw_matrix_score(query, target, matrix, stride, gap); });
}

nb::list swar_nw_matrix_scores(nb::handle query, nb::handle targets, nb::handle matrix, std::uint64_t stride,
                               std::int64_t gap) {
    return batch(targets, [&](nb::handle target) { return swar_nw_matrix_score(query, target, matrix, stride, gap); });
}

nb::list swar_sw_matrix_affine_scores(nb::handle query, nb::handle targets, nb::handle matrix,
                                      std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend) {
    return batch(targets, [&](nb::handle target) {
        return swar_sw_matrix_affine_score(query, target, matrix, stride, gap_open, gap_extend);
    });
}

nb::list swar_nw_matrix_affine_scores(nb::handle query, nb::handle targets, nb::handle matrix,
                                      std::uint64_t stride, std::int64_t gap_open, std::int64_t gap_extend) {
    return batch(targets, [&](nb::handle target) {
        return swar_nw_matrix_affine_score(query, target, matrix, stride, gap_open, gap_extend);
    });
}

}  // namespace quendril::matrix
