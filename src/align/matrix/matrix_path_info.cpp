// Path statistics of substitution-matrix mode: linear (one score and one
// direction per cell) and affine (three score matrices) dynamic programmes
// with their tracebacks. Scalar baseline code.
#include "align/matrix/matrix_path_info.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace quendril::matrix {

namespace {

// (n + 1) x (m + 1), or std::length_error from 2^60 cells on.
std::size_t cell_count(std::uint64_t n, std::uint64_t m) {
    // Table sizes of 2^60 cells or more raise std::length_error with std::vector's own message
    // text, before any allocation.
    std::uint64_t cells = 0;
    if (__builtin_mul_overflow(n + 1, m + 1, &cells) || cells >= (std::uint64_t{1} << 60)) {
        throw std::length_error("cannot create std::vector larger than max_size()");
    }
    return static_cast<std::size_t>(cells);
}

// Score of query index a against target index b.
inline std::int64_t substitution(const MatrixScores& matrix, std::uint8_t a, std::uint8_t b) {
    // Row-major lookup: row = query index, column = target index. The callers have already checked
    // that both are below the stride.
    return matrix.entries[a * matrix.stride + b];
}

// stop ends the traceback. It marks the global origin and every local cell clamped to zero.
enum Direction : std::uint8_t { stop = 0, diagonal = 1, up = 2, left = 3 };

// Linear-gap programme. Every value is the score of a real path over at most
// n + m symbols, which the caller's bound keeps inside int64.
MatrixPathRecord linear_path(const std::uint8_t* query, std::uint64_t n, const std::uint8_t* target,
                             std::uint64_t m, std::int64_t gap, const MatrixScores& matrix, bool local) {
    MatrixPathRecord record;
    // A local alignment against an empty sequence returns the default record without building any
    // table.
    if (local && (n == 0 || m == 0)) return record;
    const std::size_t cells = cell_count(n, m);
    const std::size_t width = static_cast<std::size_t>(m + 1);
    std::vector<std::int64_t> h(cells, 0);
    std::vector<std::uint8_t> dir(cells, stop);
    // Global borders are cumulative gaps, for example gap -2 gives -6 at i = 3. Their up/left
    // directions let the traceback walk along a border back to the origin.
    if (!local) {
        for (std::uint64_t i = 1; i <= n; ++i) {
            h[i * width] = gap * static_cast<std::int64_t>(i);
            dir[i * width] = up;
        }
        for (std::uint64_t j = 1; j <= m; ++j) {
            h[j] = gap * static_cast<std::int64_t>(j);
            dir[j] = left;
        }
    }
    // Since best starts at 0, only positive cells are recorded. If no cell is positive, the
    // traceback starts at (0, 0), whose direction is stop, and the result has no operations.
    std::int64_t best = 0;
    std::uint64_t best_i = 0;
    std::uint64_t best_j = 0;
    for (std::uint64_t i = 1; i <= n; ++i) {
        // Row of matrix entries for this query symbol, indexed below by the target symbol.
        const std::int8_t* scores = matrix.entries + query[i - 1] * matrix.stride;
        const std::int64_t* above = h.data() + (i - 1) * width;
        std::int64_t* row = h.data() + i * width;
        std::uint8_t* row_dir = dir.data() + i * width;
        for (std::uint64_t j = 1; j <= m; ++j) {
            // Ties keep the diagonal, then up, then left.
            std::int64_t v = above[j - 1] + scores[target[j - 1]];
            std::uint8_t d = diagonal;
            const std::int64_t from_up = above[j] + gap;
            if (from_up > v) {
                v = from_up;
                d = up;
            }
            const std::int64_t from_left = row[j - 1] + gap;
            if (from_left > v) {
                v = from_left;
                d = left;
            }
            // A local cell of zero or less becomes 0 with direction stop, so the traceback ends
            // there and the alignment cannot extend through a non-positive prefix.
            if (local && v <= 0) {
                v = 0;
                d = stop;
            }
            row[j] = v;
            row_dir[j] = d;
            // Strict > keeps the earliest cell among equal maxima.
            if (local && v > best) {  // the first maximum in query-major order
                best = v;
                best_i = i;
                best_j = j;
            }
        }
    }
    std::uint64_t i = local ? best_i : n;
    std::uint64_t j = local ? best_j : m;
    // The global score is the bottom-right cell; the local score is the best cell found.
    record.score = local ? best : h[n * width + m];
    record.query_end = i;
    record.target_end = j;
    // Walks back from the end cell by stored direction. The global origin keeps its initial stop,
    // so a global walk ends at (0, 0).
    for (;;) {
        const std::uint8_t d = dir[i * width + j];
        if (d == diagonal) {
            // '=' or 'X' depends on index equality, not on the entry's sign.
            record.operations.push_back(query[i - 1] == target[j - 1] ? '=' : 'X');
            --i;
            --j;
        } else if (d == up) {
            record.operations.push_back('D');
            --i;
        } else if (d == left) {
            record.operations.push_back('I');
            --j;
        } else {
            break;
        }
    }
    // Operations were collected end to start and are reversed into alignment order. The cell where
    // the walk stopped becomes the 0-based start.
    std::reverse(record.operations.begin(), record.operations.end());
    record.query_start = i;
    record.target_start = j;
    return record;
}

// Minus infinity of the affine programme, and the level at or below which a
// cell counts as minus infinity. The caller's bound keeps every real value
// above -2^60, so no real value is ever read as minus infinity.
constexpr std::int64_t kMinusInfinity = -(std::int64_t{1} << 61);
// extend turns anything at or below this level into exactly kMinusInfinity. Repeated gap penalties
// therefore never drift the sentinel toward real values or wrap it.
constexpr std::int64_t kInfinityLevel = -(std::int64_t{1} << 60);

// cell + score, minus infinity staying minus infinity.
inline std::int64_t extend(std::int64_t cell, std::int64_t score) {
    // For example, extend(kMinusInfinity, -5) stays kMinusInfinity, while extend(10, -5) gives 5.
    return cell <= kInfinityLevel ? kMinusInfinity : cell + score;
}

MatrixPathRecord affine_path(const std::uint8_t* query, std::uint64_t n, const std::uint8_t* target,
                             std::uint64_t m, std::int64_t open, std::int64_t gap_extend,
                             const MatrixScores& matrix, bool local) {
    MatrixPathRecord record;
    const std::size_t cells = cell_count(n, m);
    const std::size_t width = static_cast<std::size_t>(m + 1);
    // Local H starts at 0 everywhere, so an alignment may begin at any cell. Global H is minus
    // infinity except for the origin and the borders set below.
    std::vector<std::int64_t> h(cells, local ? 0 : kMinusInfinity);
    std::vector<std::int64_t> del(cells, kMinusInfinity);  // last operation 'D' (down one row)
    std::vector<std::int64_t> ins(cells, kMinusInfinity);  // last operation 'I' (right one column)
    auto at = [width](std::uint64_t i, std::uint64_t j) { return static_cast<std::size_t>(i * width + j); };
    if (!local) {
        h[0] = 0;
        for (std::uint64_t i = 1; i <= n; ++i) {
            // Global border i costs open + (i - 1) x extend; for example, open -10 and extend -1
            // give -12 at i = 3. The value is written to both H and D so the traceback can
            // recognise a border gap.
            h[at(i, 0)] = del[at(i, 0)] = open + static_cast<std::int64_t>(i - 1) * gap_extend;
        }
        for (std::uint64_t j = 1; j <= m; ++j) {
            h[at(0, j)] = ins[at(0, j)] = open + static_cast<std::int64_t>(j - 1) * gap_extend;
        }
    }
    std::int64_t best = 0;
    std::uint64_t best_i = 0;
    std::uint64_t best_j = 0;
    for (std::uint64_t i = 1; i <= n; ++i) {
        const std::int8_t* scores = matrix.entries + query[i - 1] * matrix.stride;
        const std::size_t row = at(i, 0);
        const std::size_t above = at(i - 1, 0);
        // H(i, j - 1) and I(i, j - 1) ride along the row.
        std::int64_t h_left = h[row];
        std::int64_t ins_left = ins[row];
        for (std::uint64_t j = 1; j <= m; ++j) {
            // D opens a gap from H above or extends the D gap above; the larger value wins.
            const std::int64_t d = std::max(extend(h[above + j], open), extend(del[above + j], gap_extend));
            const std::int64_t in = std::max(extend(h_left, open), extend(ins_left, gap_extend));
            std::int64_t v = std::max(std::max(d, in), extend(h[above + j - 1], scores[target[j - 1]]));
            // Affine local cells are clamped only below 0, and no direction is stored; the
            // traceback recomputes each choice from the three tables.
            if (local && v < 0) v = 0;
            del[row + j] = d;
            ins[row + j] = in;
            h[row + j] = v;
            h_left = v;
            ins_left = in;
            // Strict >, so the first maximum in query-major order is kept, as in linear_path.
            if (local && v > best) {
                best = v;
                best_i = i;
                best_j = j;
            }
        }
    }
    std::uint64_t i = local ? best_i : n;
    std::uint64_t j = local ? best_j : m;
    record.score = local ? best : h[at(n, m)];
    record.query_end = i;
    record.target_end = j;
    // With no positive local cell, the record carries score 0 at (0, 0) and no operations.
    if (local && best <= 0) return record;

    std::string& ops = record.operations;
    // Gap walks: extension is preferred whenever it explains the value.
    auto walk_up = [&] {
        for (;;) {
            ops.push_back('D');
            --i;
            if (i == 0 || del[at(i + 1, j)] != extend(del[at(i, j)], gap_extend)) return;
        }
    };
    auto walk_left = [&] {
        for (;;) {
            ops.push_back('I');
            --j;
            if (j == 0 || ins[at(i, j + 1)] != extend(ins[at(i, j)], gap_extend)) return;
        }
    };
    for (;;) {
        const std::int64_t here = h[at(i, j)];
        if (local) {
            // A local traceback stops at the first cell whose H is 0 or less, which becomes the
            // start.
            if (here <= 0) break;
        } else if (i == 0 || j == 0) {
            if (i == 0 && j == 0) break;
            if (i == 0 && here == ins[at(0, j)]) {
                walk_left();
                continue;
            }
            if (j == 0 && here == del[at(i, 0)]) {
                walk_up();
                continue;
            }
            break;
        }
        // Ties: diagonal, then 'D', then 'I'.
        if (extend(h[at(i - 1, j - 1)], substitution(matrix, query[i - 1], target[j - 1])) == here) {
            ops.push_back(query[i - 1] == target[j - 1] ? '=' : 'X');
            --i;
            --j;
            if (i == 0 && j == 0) break;
        } else if (here == del[at(i, j)]) {
            walk_up();
        } else if (here == ins[at(i, j)]) {
            walk_left();
        } else {
            // No table explains the value, so the walk ends at this cell.
            break;
        }
    }
    // Operations were built from the end backwards. The final (i, j) becomes the 0-based start.
    std::reverse(ops.begin(), ops.end());
    record.query_start = i;
    record.target_start = j;
    return record;
}

}  // namespace

MatrixPathRecord sw_matrix_path_info_core(const std::uint8_t* query, std::uint64_t query_length,
                                          const std::uint8_t* target, std::uint64_t target_length,
                                          std::int64_t gap_score, const MatrixScores& matrix) {
    // Local linear-gap path statistics: linear_path with local = true.
    return linear_path(query, query_length, target, target_length, gap_score, matrix, true);
}

MatrixPathRecord nw_matrix_path_info_core(const std::uint8_t* query, std::uint64_t query_length,
                                          const std::uint8_t* target, std::uint64_t target_length,
                                          std::int64_t gap_score, const MatrixScores& matrix) {
    // Global linear-gap path statistics: linear_path with local = false.
    return linear_path(query, query_length, target, target_length, gap_score, matrix, false);
}

MatrixPathRecord sw_affine_matrix_path_info_core(const std::uint8_t* query, std::uint64_t query_length,
                                                 const std::uint8_t* target, std::uint64_t target_length,
                                                 std::int64_t gap_open, const MatrixScores& matrix,
                                                 std::int64_t gap_extend) {
    // The arguments are reordered here: the public core takes the matrix between gap_open and
    // gap_extend.
    return affine_path(query, query_length, target, target_length, gap_open, gap_extend, matrix, true);
}

MatrixPathRecord nw_affine_matrix_path_info_core(const std::uint8_t* query, std::uint64_t query_length,
                                                 const std::uint8_t* target, std::uint64_t target_length,
                                                 std::int64_t gap_open, const MatrixScores& matrix,
                                                 std::int64_t gap_extend) {
    // Global affine path statistics: affine_path with local = false.
    return affine_path(query, query_length, target, target_length, gap_open, gap_extend, matrix, false);
}

}  // namespace quendril::matrix
