// Hirschberg linear-space global CIGAR for linear gap scores, per cell type.
#include "align/linear_space/hirschberg.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "align/kernels/aligned_storage.h"
#include "align/linear_space/checkpoint_cigar.h"
#include "align/linear_space/last_row_kernels.h"
#include "align/traceback/cigar.h"
#include "bindings/backend.h"

namespace quendril::linear_space {

namespace {

// Direction codes of the traceback matrices.
constexpr std::uint8_t kStop = 0;
constexpr std::uint8_t kDiagonal = 1;
constexpr std::uint8_t kUp = 2;
constexpr std::uint8_t kLeft = 3;

template <class T>
T add(T a, T b) {
    return static_cast<T>(a + b);
}

// The logical symbols of a span, copied forwards so that the row loops read
// one contiguous array whatever the span's direction.
void copy_symbols(const TokenSpan& span, std::vector<std::uint8_t>& out) {
    const std::uint64_t n = span.size();
    out.resize(static_cast<std::size_t>(n));
    if (span.reversed) {
        for (std::uint64_t k = 0; k < n; ++k) out[k] = span.tokens[span.end - 1 - k];
    } else {
        std::copy(span.tokens + span.begin, span.tokens + span.end, out.begin());
    }
}

// One row of the linear global recurrence, values only. The row is done in
// two passes: max(diagonal, up) for every cell (no dependency along the row),
// then the left candidates as a running scan. H is the maximum of the three
// either way, so the values equal the one-pass recurrence.
template <class T>
void linear_row(const T* prev, T* cur, std::uint8_t symbol, const std::uint8_t* target, std::uint64_t n, T match,
                T mismatch, T gap, T border) {
    cur[0] = border;
    for (std::uint64_t j = 1; j <= n; ++j) {
        const T diag = add<T>(prev[j - 1], symbol == target[j - 1] ? match : mismatch);
        const T up = add<T>(prev[j], gap);
        cur[j] = diag >= up ? diag : up;
    }
    T run = border;
    for (std::uint64_t j = 1; j <= n; ++j) {
        const T left = add<T>(run, gap);
        run = cur[j] >= left ? cur[j] : left;
        cur[j] = run;
    }
}

// The same row with its directions: diagonal wins ties against up, and that
// winner wins ties against left.
template <class T>
void linear_row_directions(const T* prev, T* cur, std::uint8_t* dirs, std::uint8_t symbol,
                           const std::uint8_t* target, std::uint64_t n, T match, T mismatch, T gap, T border) {
    cur[0] = border;
    dirs[0] = kUp;
    for (std::uint64_t j = 1; j <= n; ++j) {
        const T diag = add<T>(prev[j - 1], symbol == target[j - 1] ? match : mismatch);
        const T up = add<T>(prev[j], gap);
        const bool take_diag = diag >= up;
        cur[j] = take_diag ? diag : up;
        dirs[j] = take_diag ? kDiagonal : kUp;
    }
    T run = border;
    for (std::uint64_t j = 1; j <= n; ++j) {
        const T left = add<T>(run, gap);
        if (cur[j] < left) {
            cur[j] = left;
            dirs[j] = kLeft;
        }
        run = cur[j];
    }
}

// Fills a direction matrix of (m + 1) x (n + 1) bytes over the logical
// symbols q and t; returns H(m, n).
template <class T>
T fill_directions(const std::uint8_t* q, std::uint64_t m, const std::uint8_t* t, std::uint64_t n, T match,
                     T mismatch, T gap, std::uint8_t* dirs) {
    const std::size_t columns = static_cast<std::size_t>(n + 1);
    std::vector<T> prev(columns), cur(columns);
    dirs[0] = kStop;
    // Row 0 takes one gap per column: a step past the last column could
    // leave the cell type, whose range holds only real alignment scores.
    T border = 0;
    prev[0] = border;
    for (std::uint64_t j = 1; j <= n; ++j) {
        border = add<T>(border, gap);
        prev[j] = border;
        dirs[j] = kLeft;
    }
    border = 0;
    for (std::uint64_t i = 1; i <= m; ++i) {
        border = add<T>(border, gap);
        linear_row_directions<T>(prev.data(), cur.data(), dirs + i * columns, q[i - 1], t, n, match, mismatch, gap,
                                 border);
        prev.swap(cur);
    }
    return prev[n];
}

// Scratch reused by every level of one recursion: the two score rows of a
// pass, the forward and backward last rows, and the logical target symbols.
template <class T>
struct Workspace {
    std::vector<T> scratch;
    std::vector<T> forward;
    std::vector<T> backward;
    std::vector<std::uint8_t> query_symbols;
    std::vector<std::uint8_t> target_symbols;
    std::string block;
    std::vector<std::int16_t> narrow;
    std::vector<std::int16_t> narrow_mid;
    std::vector<std::uint8_t> trace;
    AlignedVector<T> vector_work;
    AlignedVector<std::int16_t> narrow_work;
};

template <class T>
std::uint64_t magnitude(T x) {
    const std::int64_t v = x;
    return v < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Spans from which the vector kernel pays for its setup.
constexpr std::uint64_t kVectorMinRows = 16;
constexpr std::uint64_t kVectorMinColumns = 64;

inline void last_row_vector(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                            std::int16_t match, std::int16_t mismatch, std::int16_t gap, std::int16_t* out,
                            std::int16_t* work, std::uint64_t mid_row, std::int16_t* mid) {
    nw_last_row_vector_i16(rows, m, cols, n, match, mismatch, gap, out, work, mid_row, mid);
}
inline void last_row_vector(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                            std::int32_t match, std::int32_t mismatch, std::int32_t gap, std::int32_t* out,
                            std::int32_t* work, std::uint64_t mid_row, std::int32_t* mid) {
    nw_last_row_vector_i32(rows, m, cols, n, match, mismatch, gap, out, work, mid_row, mid);
}
inline void last_row_vector(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                            std::int64_t match, std::int64_t mismatch, std::int64_t gap, std::int64_t* out,
                            std::int64_t* work, std::uint64_t mid_row, std::int64_t* mid) {
    nw_last_row_vector_i64(rows, m, cols, n, match, mismatch, gap, out, work, mid_row, mid);
}

// out[k] = global score of the query span against the first k target
// symbols; with `mid` set, mid the same of the first mid_row query symbols
// (1 <= mid_row <= the query's length), from the same pass.
template <class T>
void last_row(const TokenSpan& query, const TokenSpan& target, T match, T mismatch, T gap, std::vector<T>& out,
              Workspace<T>& ws, std::uint64_t mid_row = 0, std::vector<T>* mid = nullptr) {
    const std::uint64_t n = target.size();
    if (mid != nullptr) mid->resize(static_cast<std::size_t>(n + 1));
    // Long spans take the striped kernel where the CPU has it: the same
    // values, a vector of cells at a time. 8-bit cells only ever hold short
    // pairs (their score bound is below 128).
    if constexpr (sizeof(T) > 1) {
        const std::uint64_t m = query.size();
        if (gap <= 0 && m >= kVectorMinRows && n >= kVectorMinColumns && backend_available()) {
            copy_symbols(query, ws.query_symbols);
            copy_symbols(target, ws.target_symbols);
            out.resize(static_cast<std::size_t>(n + 1));
            // A span whose own score bound fits 16 bits runs twice the lanes;
            // every value of the pass lies within that bound.
            const std::uint64_t largest = std::max({magnitude(match), magnitude(mismatch), magnitude(gap)});
            if (sizeof(T) > 2 && largest <= 32767 / (m + n)) {
                ws.narrow.resize(static_cast<std::size_t>(n + 1));
                ws.narrow_mid.resize(static_cast<std::size_t>(n + 1));
                ws.narrow_work.resize(static_cast<std::size_t>(vector_work_cells<std::int16_t>(n)));
                last_row_vector(ws.query_symbols.data(), m, ws.target_symbols.data(), n, std::int16_t(match),
                                std::int16_t(mismatch), std::int16_t(gap), ws.narrow.data(), ws.narrow_work.data(),
                                mid_row, mid != nullptr ? ws.narrow_mid.data() : nullptr);
                std::copy(ws.narrow.begin(), ws.narrow.end(), out.begin());
                if (mid != nullptr) std::copy(ws.narrow_mid.begin(), ws.narrow_mid.end(), mid->begin());
                return;
            }
            ws.vector_work.resize(static_cast<std::size_t>(vector_work_cells<T>(n)));
            last_row_vector(ws.query_symbols.data(), m, ws.target_symbols.data(), n, match, mismatch, gap,
                            out.data(), ws.vector_work.data(), mid_row, mid != nullptr ? mid->data() : nullptr);
            return;
        }
    }
    out.resize(static_cast<std::size_t>(n + 1));
    T value = 0;
    out[0] = value;
    for (std::uint64_t k = 1; k <= n; ++k) {
        value = add<T>(value, gap);
        out[k] = value;
    }
    const std::uint64_t m = query.size();
    if (m == 0) return;
    copy_symbols(target, ws.target_symbols);
    ws.scratch.resize(static_cast<std::size_t>(n + 1));
    T border = 0;
    for (std::uint64_t i = 0; i < m; ++i) {
        border = add<T>(border, gap);
        linear_row<T>(out.data(), ws.scratch.data(), query.at(i), ws.target_symbols.data(), n, match, mismatch, gap,
                      border);
        out.swap(ws.scratch);
        if (mid != nullptr && i + 1 == mid_row) std::copy(out.begin(), out.end(), mid->begin());
    }
}

// Boxes of this many rows and more fill their directions a strip of rows at
// a time where the CPU has the vector kernels; thinner ones would leave most
// of a strip's lanes idle.
constexpr std::uint64_t kStripMinRows = 8;

// The affine strip fill of the cell type S, with open = extend = gap.
template <class S>
S strip_trace(const std::uint8_t* q, std::uint64_t m, const std::uint8_t* t, std::uint64_t n, S match, S mismatch,
              S gap, std::uint8_t* trace) {
    if constexpr (std::is_same_v<S, std::int8_t>)
        return nw_affine_strip_trace_i8(q, m, t, n, match, mismatch, gap, gap, trace);
    else if constexpr (std::is_same_v<S, std::int16_t>)
        return nw_affine_strip_trace_i16(q, m, t, n, match, mismatch, gap, gap, trace);
    else if constexpr (std::is_same_v<S, std::int32_t>)
        return nw_affine_strip_trace_i32(q, m, t, n, match, mismatch, gap, gap, trace);
    else
        return nw_affine_strip_trace_i64(q, m, t, n, match, mismatch, gap, gap, trace);
}

// One step of a walk back from cell (i, j) along direction d (anything
// neither diagonal nor up goes left): its operation appended, (i, j) moved.
inline void step_back(std::uint8_t d, const std::uint8_t* q, const std::uint8_t* t, std::uint64_t& i,
                      std::uint64_t& j, std::string& ops) {
    if (d == kDiagonal) {
        ops.push_back(q[i - 1] == t[j - 1] ? '=' : 'X');
        --i;
        --j;
    } else if (d == kUp) {
        ops.push_back('D');
        --i;
    } else {
        ops.push_back('I');
        --j;
    }
}

// The box's directions from the affine strips with open = extend = gap: E is
// then H above plus the gap (E never exceeds H) and F H left plus the gap, so
// the values are the linear recurrence's, and the strips' source bits rank
// diagonal, vertical, horizontal as the linear rule does. Only the source
// bits are read: the linear walk takes each cell's own direction. Operations
// go into `ops` end to start; returns H(m, n). S is the strips' cell type.
template <class S>
S strip_block(const std::uint8_t* q, std::uint64_t m, const std::uint8_t* t, std::uint64_t n, S match, S mismatch,
              S gap, std::vector<std::uint8_t>& trace, std::string& ops) {
    constexpr std::uint64_t lanes = 32 / sizeof(S);
    const std::uint64_t strip_bytes = (n + lanes) * lanes;
    trace.resize(static_cast<std::size_t>(((m + lanes - 1) / lanes) * strip_bytes));
    const S score = strip_trace(q, m, t, n, match, mismatch, gap, trace.data());
    std::uint64_t i = m, j = n;
    while (i > 0 && j > 0) {
        const std::uint64_t k = (i - 1) % lanes;
        step_back(trace[((i - 1) / lanes) * strip_bytes + (j + k) * lanes + k] & 3, q, t, i, j, ops);
    }
    // Row 0 leads left, column 0 up.
    ops.append(static_cast<std::size_t>(j), 'I');
    ops.append(static_cast<std::size_t>(i), 'D');
    return score;
}

// The box's operations, start to end, into `ops`; returns its global score.
template <class T>
T block_ops(const TokenSpan& query, const TokenSpan& target, T match, T mismatch, T gap, std::string& ops,
            Workspace<T>& ws) {
    const std::uint64_t m = query.size();
    const std::uint64_t n = target.size();
    std::vector<std::uint8_t>& q = ws.query_symbols;
    std::vector<std::uint8_t>& t = ws.target_symbols;
    copy_symbols(query, q);
    copy_symbols(target, t);
    ops.clear();
    ops.reserve(static_cast<std::size_t>(m + n));
    if (m >= kStripMinRows && n >= 1 && backend_available()) {
        // Wider cells run 16-bit strips when the box's own bound fits them:
        // every value is a real alignment score of the box, at most
        // (m + n) x the largest score in magnitude, so none reaches the
        // strips' minus infinity (-32768).
        const std::uint64_t largest = std::max({magnitude(match), magnitude(mismatch), magnitude(gap)});
        T score;
        if (sizeof(T) > 2 && largest <= 32767 / (m + n)) {
            score = strip_block<std::int16_t>(q.data(), m, t.data(), n, std::int16_t(match), std::int16_t(mismatch),
                                              std::int16_t(gap), ws.trace, ops);
        } else {
            score = strip_block<T>(q.data(), m, t.data(), n, match, mismatch, gap, ws.trace, ops);
        }
        std::reverse(ops.begin(), ops.end());
        return score;
    }
    std::vector<std::uint8_t> dirs(static_cast<std::size_t>((m + 1) * (n + 1)));
    const T score = fill_directions<T>(q.data(), m, t.data(), n, match, mismatch, gap, dirs.data());
    std::uint64_t i = m, j = n;
    while (i > 0 || j > 0) {
        const std::uint8_t d = dirs[i * (n + 1) + j];
        if (d != kDiagonal && d != kUp && d != kLeft) break;
        step_back(d, q.data(), t.data(), i, j, ops);
    }
    std::reverse(ops.begin(), ops.end());
    return score;
}

// Appends the box's operations; returns its global score (a real alignment
// score, so it fits the cell type: a gap run scores symbols x gap).
//
// A box's first half starts where the box starts, so its forward row is a
// row of the box's own forward pass, and likewise the second half's backward
// row one of the box's backward pass: each pass keeps that row on its way
// and hands it down (`forward_given`, `backward_given`: n + 1 values, the
// box's own rows) instead of the half computing it again.
template <class T>
T hirschberg(const TokenSpan& query, const TokenSpan& target, T match, T mismatch, T gap, std::string& ops,
             Workspace<T>& ws, const T* forward_given = nullptr, const T* backward_given = nullptr) {
    const std::uint64_t m = query.size();
    const std::uint64_t n = target.size();
    if (m == 0) {
        ops.append(static_cast<std::size_t>(n), 'I');
        return static_cast<T>(static_cast<std::int64_t>(n) * std::int64_t{gap});
    }
    if (n == 0) {
        ops.append(static_cast<std::size_t>(m), 'D');
        return static_cast<T>(static_cast<std::int64_t>(m) * std::int64_t{gap});
    }
    // A single query symbol cannot be split at its middle (the first half
    // would be empty and the box would recurse unchanged): its two-row matrix
    // is linear in the target anyway.
    if (m <= kBlockCells / n || m == 1) {
        const T score = block_ops<T>(query, target, match, mismatch, gap, ws.block, ws);
        ops += ws.block;
        return score;
    }
    const std::uint64_t h = m / 2;
    const TokenSpan q1 = query.head(h);
    const TokenSpan q2 = query.tail(h);
    // The halves split at h / 2 and (m - h) / 2 rows of their own.
    const std::uint64_t first_mid = h / 2;
    const std::uint64_t second_mid = (m - h) - (m - h) / 2;
    std::vector<T> first_forward, second_backward;
    const T* forward = forward_given;
    const T* backward = backward_given;
    if (forward == nullptr) {
        last_row<T>(q1, target, match, mismatch, gap, ws.forward, ws, first_mid,
                    first_mid != 0 ? &first_forward : nullptr);
        forward = ws.forward.data();
    }
    if (backward == nullptr) {
        last_row<T>(q2.reverse(), target.reverse(), match, mismatch, gap, ws.backward, ws, second_mid,
                    second_mid != 0 ? &second_backward : nullptr);
        backward = ws.backward.data();
    }
    // First k that maximises F[k] + B[n - k].
    std::uint64_t split = 0;
    T best = add<T>(forward[0], backward[n]);
    for (std::uint64_t k = 1; k <= n; ++k) {
        const T sum = add<T>(forward[k], backward[n - k]);
        if (sum > best) {
            best = sum;
            split = k;
        }
    }
    hirschberg<T>(q1, target.head(split), match, mismatch, gap, ops, ws,
                  first_forward.empty() ? nullptr : first_forward.data());
    hirschberg<T>(q2, target.tail(split), match, mismatch, gap, ops, ws, nullptr,
                  second_backward.empty() ? nullptr : second_backward.data());
    // The best path through the middle row is an optimal one.
    return best;
}

template <class T>
std::string full_matrix_cigar(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                              std::uint64_t len_t, T match, T mismatch, T gap) {
    const std::uint64_t columns = len_t + 1;
    std::unique_ptr<std::uint8_t[]> dirs(new std::uint8_t[static_cast<std::size_t>((len_q + 1) * columns)]);
    fill_directions<T>(query, len_q, target, len_t, match, mismatch, gap, dirs.get());
    traceback::CigarRuns runs;
    traceback::reserve_cigar_runs(runs);
    std::uint64_t i = len_q, j = len_t;
    while (i > 0 || j > 0) {
        const std::uint8_t d = dirs[i * columns + j];
        if (d == kDiagonal) {
            traceback::push_cigar_run(runs, query[i - 1] == target[j - 1] ? '=' : 'X');
            --i;
            --j;
        } else if (d == kUp) {
            traceback::push_cigar_deletion(runs);
            --i;
        } else if (d == kLeft) {
            traceback::push_cigar_insertion(runs);
            --j;
        } else {
            break;
        }
    }
    return traceback::runs_to_cigar(runs);
}

template <class T>
std::string nw_linear_cigar(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                            std::uint64_t len_t, T match, T mismatch, T gap) {
    // The full matrix costs one byte per cell; the test divides rather than
    // multiplies so that no product can wrap.
    if (len_t == 0 || len_q <= kFullMatrixCells / len_t) {
        return full_matrix_cigar<T>(query, len_q, target, len_t, match, mismatch, gap);
    }
    std::string ops;
    ops.reserve(static_cast<std::size_t>(len_q + len_t));
    Workspace<T> ws;
    hirschberg<T>(TokenSpan{query, 0, len_q, false}, TokenSpan{target, 0, len_t, false}, match, mismatch, gap, ops,
                  ws);
    return traceback::ops_to_cigar(ops.data(), ops.size());
}

}  // namespace

#define QUENDRIL_HIRSCHBERG_MEMBERS(suffix, T)                                                                        \
    std::string nw_linear_cigar_##suffix(const std::uint8_t* query, std::uint64_t len_q,                              \
                                         const std::uint8_t* target, std::uint64_t len_t, T match, T mismatch,        \
                                         T gap) {                                                                     \
        return nw_linear_cigar<T>(query, len_q, target, len_t, match, mismatch, gap);                                 \
    }                                                                                                                 \
    T hirschberg_ops_##suffix(const TokenSpan& query, const TokenSpan& target, T match, T mismatch, T gap,            \
                              std::string& ops) {                                                                     \
        Workspace<T> ws;                                                                                              \
        return hirschberg<T>(query, target, match, mismatch, gap, ops, ws);                                           \
    }                                                                                                                 \
    void last_row_scores_##suffix(const TokenSpan& query, const TokenSpan& target, T match, T mismatch, T gap,        \
                                  std::vector<T>& out) {                                                              \
        Workspace<T> ws;                                                                                              \
        last_row<T>(query, target, match, mismatch, gap, out, ws);                                                    \
    }                                                                                                                 \
    std::string hirschberg_block_ops_##suffix(const TokenSpan& query, const TokenSpan& target, T match,               \
                                              T mismatch, T gap) {                                                    \
        std::string ops;                                                                                              \
        Workspace<T> ws;                                                                                              \
        block_ops<T>(query, target, match, mismatch, gap, ops, ws);                                                   \
        return ops;                                                                                                   \
    }

QUENDRIL_HIRSCHBERG_MEMBERS(i8, std::int8_t)
QUENDRIL_HIRSCHBERG_MEMBERS(i16, std::int16_t)
QUENDRIL_HIRSCHBERG_MEMBERS(i32, std::int32_t)
QUENDRIL_HIRSCHBERG_MEMBERS(i64, std::int64_t)

#undef QUENDRIL_HIRSCHBERG_MEMBERS

}  // namespace quendril::linear_space
