// Full-matrix linear-gap traceback engines, one template per mode over the
// cell type.
#include "align/traceback/full_matrix_linear.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "align/traceback/alignment_record.h"
#include "align/traceback/cigar.h"
#include "align/traceback/matrix_size.h"

namespace quendril::profile_traceback {

namespace {

using detail::Direction;

// The filled matrix of one alignment and the cell its walk starts from.
template <class T>
struct FilledMatrix {
    // Holds one direction byte per cell in row-major order. Cell (r, c) is at r * columns + c, for
    // r in 0..len_q and c in 0..len_t.
    std::unique_ptr<Direction[]> directions;
    std::uint64_t columns = 0;  // len_t + 1
    // In local mode this is the best cell score. In global mode it is H(len_q, len_t).
    std::int64_t score = 0;
    // The walk's start cell. In global mode it is always (len_q, len_t). In local mode it is the
    // first cell, in row-major order, that is strictly above every earlier score. It stays (0, 0)
    // when no cell is positive, and the walk then returns an empty path.
    std::uint64_t end_row = 0;
    std::uint64_t end_column = 0;
};

// Ties: diagonal, then up, then left, each later candidate only when strictly
// greater. Sums wrap in T; the lane width keeps every real path score in range.
template <class T, bool Local>
FilledMatrix<T> fill(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                     std::uint64_t len_t, T match, T mismatch, T gap) {
    FilledMatrix<T> m;
    m.columns = len_t + 1;
    m.directions.reset(new Direction[traceback::checked_matrix_cells(len_q, len_t)]);
    Direction* d = m.directions.get();
    // prev and cur are the rolling score rows. from_above and row_source keep, per column, the
    // better of the diagonal and up candidates and which one it was, for the left pass.
    std::vector<T> prev(m.columns, T(0));
    std::vector<T> cur(m.columns, T(0));
    std::vector<T> from_above(m.columns, T(0));
    std::vector<std::uint8_t> row_source(m.columns, 0);
    d[0] = Direction::stop;
    // In global mode row 0 holds c x gap and points left. In local mode it stays zero and stops
    // the walk.
    for (std::uint64_t c = 1; c <= len_t; ++c) {
        if constexpr (Local) {
            d[c] = Direction::stop;
        } else {
            prev[c] = T(prev[c - 1] + gap);
            d[c] = Direction::left;
        }
    }
    // Starting at 0 means only a strictly positive cell can become the end cell.
    T best_score = 0;
    for (std::uint64_t r = 1; r <= len_q; ++r) {
        Direction* row = d + r * m.columns;
        if constexpr (Local) {
            cur[0] = 0;
            row[0] = Direction::stop;
        } else {
            // In global mode column 0 holds r x gap and points up, so a global walk always reaches
            // (0, 0).
            cur[0] = T(prev[0] + gap);
            row[0] = Direction::up;
        }
        const std::uint8_t a = query[r - 1];
        const T* __restrict h_prev = prev.data();
        T* __restrict h_cur = cur.data();
        T* __restrict vertical = from_above.data();
        std::uint8_t* __restrict source = row_source.data();
        // The diagonal and up candidates depend on the row above only: one
        // pass the compiler can vectorise. Ties keep the diagonal.
        for (std::uint64_t c = 1; c <= len_t; ++c) {
            // With match 2, mismatch -1 and gap -2: if h_prev[c - 1] is 0 and the symbols agree,
            // diag is 2. If h_prev[c] is 1, up is -1 and the diagonal stays.
            const T diag = T(h_prev[c - 1] + (a == target[c - 1] ? match : mismatch));
            const T up = T(h_prev[c] + gap);
            const bool take_up = up > diag;
            vertical[c] = take_up ? up : diag;
            source[c] = take_up ? std::uint8_t(Direction::up) : std::uint8_t(Direction::diagonal);
        }
        // Then the left candidate, which chains along the row; it wins only
        // when strictly greater.
        T left_from = h_cur[0];
        for (std::uint64_t c = 1; c <= len_t; ++c) {
            const T left = T(left_from + gap);
            const bool take_left = left > vertical[c];
            T best = take_left ? left : vertical[c];
            Direction dir = take_left ? Direction::left : Direction(source[c]);
            if constexpr (Local) {
                const bool positive = best > 0;
                // The best score is checked before clamping. Strict > keeps the earliest row, then
                // the earliest column, on ties.
                if (best > best_score) {
                    best_score = best;
                    m.end_row = r;
                    m.end_column = c;
                }
                // Non-positive cells become 0 and stop, so a local path never passes through them
                // and a left gap restarts from 0.
                best = positive ? best : T(0);
                dir = positive ? dir : Direction::stop;
            }
            h_cur[c] = best;
            row[c] = dir;
            left_from = best;
        }
        // Afterwards prev is the finished row. When the loop ends it holds row len_q, or row 0 if
        // len_q is 0.
        std::swap(prev, cur);
    }
    if constexpr (Local) {
        m.score = best_score;
    } else {
        // With len_q 0 this is row 0's len_t x gap.
        m.score = prev[len_t];
        m.end_row = len_q;
        m.end_column = len_t;
    }
    return m;
}

// Walks from the end cell to a stop cell or (0, 0), handing each operation
// (end of the alignment first) to `emit`; returns the start cell.
template <class T, class Emit>
std::pair<std::uint64_t, std::uint64_t> walk(const FilledMatrix<T>& m, const std::uint8_t* query,
                                             const std::uint8_t* target, Emit&& emit) {
    std::uint64_t r = m.end_row;
    std::uint64_t c = m.end_column;
    const Direction* d = m.directions.get();
    // A global walk ends at (0, 0). A local walk ends at the first stop cell, which becomes the
    // alignment start.
    while (r != 0 || c != 0) {
        switch (d[r * m.columns + c]) {
            case Direction::diagonal:
                --r;
                --c;
                // '=' or 'X' is decided by comparing the tokens themselves, not by the score step.
                emit(query[r] == target[c] ? '=' : 'X');
                break;
            case Direction::up:
                --r;
                // Up consumes a query symbol, written as 'D'. Left consumes a target symbol,
                // written as 'I'.
                emit('D');
                break;
            case Direction::left:
                --c;
                emit('I');
                break;
            case Direction::stop: return {r, c};
        }
    }
    return {r, c};
}

// The walk emits end first, so ops is reversed into alignment order. The returned start cell (r,
// c) becomes query_start and target_start, and the end cell gives the ends.
template <class T, bool Local>
AlignmentPath ops_engine(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                         std::uint64_t len_t, T match, T mismatch, T gap) {
    const FilledMatrix<T> m = fill<T, Local>(query, len_q, target, len_t, match, mismatch, gap);
    std::string ops;
    // A path never exceeds len_q + len_t operations, so this reserve avoids growth.
    ops.reserve(len_q + len_t);
    const auto [r, c] = walk(m, query, target, [&](char op) { ops.push_back(op); });
    std::reverse(ops.begin(), ops.end());
    return traceback::make_alignment_record(m.score, r, m.end_row, c, m.end_column, ops.data(), ops.size());
}

// Builds the same path as ops_engine but as end-first runs, which runs_to_cigar reads backwards.
// The score and coordinates are dropped.
template <class T>
std::string sw_cigar_engine(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                            std::uint64_t len_t, T match, T mismatch, T gap) {
    const FilledMatrix<T> m = fill<T, true>(query, len_q, target, len_t, match, mismatch, gap);
    traceback::CigarRuns runs;
    traceback::reserve_cigar_runs(runs);
    walk(m, query, target, [&](char op) { traceback::push_cigar_run(runs, op); });
    return traceback::runs_to_cigar(runs);
}

}  // namespace

// Defines the three exported entry points for one lane type by forwarding to the templates above.
#define QUENDRIL_FULL_MATRIX_LINEAR(suffix, T)                                                                 \
    AlignmentPath profile_traceback_sw_ops_##suffix(const std::uint8_t* query, std::uint64_t len_q,           \
                                                    const std::uint8_t* target, std::uint64_t len_t, T match, \
                                                    T mismatch, T gap) {                                      \
        return ops_engine<T, true>(query, len_q, target, len_t, match, mismatch, gap);                        \
    }                                                                                                         \
    std::string profile_traceback_sw_cigar_##suffix(const std::uint8_t* query, std::uint64_t len_q,           \
                                                    const std::uint8_t* target, std::uint64_t len_t, T match, \
                                                    T mismatch, T gap) {                                      \
        return sw_cigar_engine<T>(query, len_q, target, len_t, match, mismatch, gap);                         \
    }                                                                                                         \
    AlignmentPath profile_traceback_nw_##suffix(const std::uint8_t* query, std::uint64_t len_q,               \
                                                const std::uint8_t* target, std::uint64_t len_t, T match,     \
                                                T mismatch, T gap) {                                          \
        return ops_engine<T, false>(query, len_q, target, len_t, match, mismatch, gap);                       \
    }
// One set for each cell width: 8, 16, 32 and 64 bits.
QUENDRIL_FULL_MATRIX_LINEAR(i8, std::int8_t)
QUENDRIL_FULL_MATRIX_LINEAR(i16, std::int16_t)
QUENDRIL_FULL_MATRIX_LINEAR(i32, std::int32_t)
QUENDRIL_FULL_MATRIX_LINEAR(i64, std::int64_t)
#undef QUENDRIL_FULL_MATRIX_LINEAR

}  // namespace quendril::profile_traceback
