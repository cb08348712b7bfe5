// Scalar affine engines: global score rows, full-matrix and banded Gotoh
// tracebacks over AffineTraceByte cells, and their dispatchers.
#include "align/traceback/affine_traceback.h"

#include <limits>
#include <memory>
#include <vector>

#include "align/kernels/scalar_affine.h"
#include "align/context/striped_profile.h"
#include "align/kernels/aligned_storage.h"
#include "align/linear_space/checkpoint_strip_kernels.h"
#include "align/traceback/cigar.h"
#include "align/traceback/matrix_size.h"
#include "align/traceback/trace_buffer.h"

namespace quendril::traceback {

namespace {

// Minus infinity is the lane minimum; every sum tests its operand first so
// the sentinel never wraps. Real values stay strictly above it by the lane
// width rule (the score bound fits the signed width).
template <class T>
constexpr T kNegInf = std::numeric_limits<T>::min();

// Leaves minus infinity unchanged whatever score is added, so an unreachable state stays
// unreachable instead of wrapping to a large value. Any other sum is truncated back to T, which
// the lane width rule keeps in range.
template <class T>
inline T plus(T x, T score) {
    return x == kNegInf<T> ? x : T(x + score);
}

// One gap state: the extension wins ties; an extension of minus infinity
// counts as one only when the opening is minus infinity too.
template <class T>
struct GapStep {
    T value;
    // True when the gap continues the previous cell's gap rather than opening from H. The
    // tracebacks follow this flag to decide whether a gap run goes on.
    bool extends;
};
template <class T>
inline GapStep<T> gap_step(T previous_gap, T h_before, T gap_open, T gap_extend) {
    // Example with gap_open -4 and gap_extend -1: previous gap -5 and H 3 give extend -6 against
    // open -1, so the gap opens at -1. Previous gap -2 and H 0 give -3 against -4, so it extends.
    const T extend = plus(previous_gap, gap_extend);
    const T open = plus(h_before, gap_open);
    const bool extends = extend >= open;
    return {extends ? extend : open, extends};
}

// Source of H by the shared tie order: diagonal, then vertical, then horizontal.
template <class T>
inline std::uint8_t pick_source(T diagonal, T vertical, T horizontal, T& h) {
    // Selects rather than branches: the winner changes from cell to cell.
    const bool take_vertical = vertical > diagonal;
    // Strict comparisons fix the tie order: vertical must beat the diagonal, and horizontal must
    // beat that winner, so with all three equal the source is 1. Codes 1, 2 and 3 are the
    // diagonal, vertical and horizontal moves that the walks read from the low two bits.
    T value = take_vertical ? vertical : diagonal;
    std::uint8_t source = take_vertical ? 2 : 1;
    const bool take_horizontal = horizontal > value;
    h = take_horizontal ? horizontal : value;
    return take_horizontal ? 3 : source;
}

// A gap of k symbols costs gap_open for the first symbol and gap_extend for each further one. With
// gap_open -5 and gap_extend -1, k = 3 gives -7. Every caller passes k of at least 1.
template <class T>
T gap_of_length(std::uint64_t k, T gap_open, T gap_extend) {
    return T(gap_open + T(std::int64_t(k - 1) * gap_extend));
}

// Computes only the global score, in rolling rows of H and the vertical gap plus a scalar
// horizontal gap, so memory grows with len_t alone. The global dispatcher uses it when no score is
// given.
template <class T>
std::int64_t score_rows(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                        std::uint64_t len_t, T match, T mismatch, T gap_open, T gap_extend) {
    std::vector<T> h_prev(len_t + 1, kNegInf<T>), h_cur(len_t + 1, kNegInf<T>);
    std::vector<T> e_prev(len_t + 1, kNegInf<T>), e_cur(len_t + 1, kNegInf<T>);
    // Row 0 is a leading gap of j target symbols. The vertical gap row stays minus infinity, so
    // row 1 can only open that gap from these H values.
    h_prev[0] = 0;
    for (std::uint64_t j = 1; j <= len_t; ++j) h_prev[j] = gap_of_length<T>(j, gap_open, gap_extend);
    for (std::uint64_t i = 1; i <= len_q; ++i) {
        const std::uint8_t a = query[i - 1];
        // Column 0 is a leading gap of i query symbols. The horizontal gap restarts at minus
        // infinity, so cell (i, 1) can only open it from this H.
        h_cur[0] = gap_of_length<T>(i, gap_open, gap_extend);
        T f = kNegInf<T>;
        for (std::uint64_t j = 1; j <= len_t; ++j) {
            // Here e is the vertical gap, from the cell above, and f is the horizontal gap, from
            // the cell to the left; pick_source takes them in that order.
            const T e = gap_step(e_prev[j], h_prev[j], gap_open, gap_extend).value;
            e_cur[j] = e;
            const T diagonal = plus(h_prev[j - 1], a == target[j - 1] ? match : mismatch);
            f = gap_step(f, h_cur[j - 1], gap_open, gap_extend).value;
            T h;
            pick_source(diagonal, e, f, h);
            h_cur[j] = h;
        }
        // After the swap, h_prev holds the finished row, so h_prev[len_t] ends as H(len_q, len_t).
        // With len_q 0 it is the top border: a gap of len_t, or 0 when len_t is 0 too.
        std::swap(h_prev, h_cur);
        std::swap(e_prev, e_cur);
    }
    return h_prev[len_t];
}

// Rolling rows and the trace matrix of one fill.
template <class T>
struct AffineRows {
    // f is the vertical gap, kept per column because it flows down the rows. The horizontal gap
    // flows along a row and lives in a scalar in the caller.
    std::vector<T> h_prev, h_cur, f_prev, f_cur;
    explicit AffineRows(std::uint64_t columns)
        : h_prev(columns, kNegInf<T>), h_cur(columns, kNegInf<T>), f_prev(columns, kNegInf<T>),
          f_cur(columns, kNegInf<T>) {}
    void swap_rows() {
        // Exchanges buffers, not contents, so the data pointers move and a RowView must be taken
        // again after each swap. The cur rows then hold values from two rows back, which the next
        // row overwrites before it reads them.
        std::swap(h_prev, h_cur);
        std::swap(f_prev, f_cur);
    }
};

// Raw row pointers of one query row: trace bytes are char-typed and may
// alias anything, so the rows are read through restrict pointers that the
// trace stores cannot invalidate.
template <class T>
struct RowView {
    const T* __restrict h_prev;
    T* __restrict h_cur;
    const T* __restrict f_prev;
    T* __restrict f_cur;
};

template <class T>
inline RowView<T> row_view(AffineRows<T>& rows) {
    return {rows.h_prev.data(), rows.h_cur.data(), rows.f_prev.data(), rows.f_cur.data()};
}

// Computes one cell from the rows; returns its trace byte.
template <class T, bool Local>
inline std::uint8_t cell(const RowView<T>& rows, std::uint64_t j, T& e, T s, T gap_open, T gap_extend) {
    // The vertical gap into cell (r, j) either extends the gap above or opens from the H above.
    const GapStep<T> f = gap_step(rows.f_prev[j], rows.h_prev[j], gap_open, gap_extend);
    // The horizontal gap extends the caller's running e, which is the gap of cell (r, j - 1), or
    // opens from H(r, j - 1). e is updated in place for the next column.
    const GapStep<T> h_gap = gap_step(e, rows.h_cur[j - 1], gap_open, gap_extend);
    e = h_gap.value;
    T h;
    std::uint8_t source = pick_source(plus(rows.h_prev[j - 1], s), f.value, h_gap.value, h);
    if constexpr (Local) {
        // A local cell that is not positive becomes 0 with source 0, which ends the walk there.
        // Its gap flags are still stored.
        const bool positive = h > 0;
        h = positive ? h : T(0);
        source = positive ? source : std::uint8_t(0);
    }
    rows.h_cur[j] = h;
    rows.f_cur[j] = f.value;
    // The low two bits hold the source. The two flags say whether this cell's vertical and
    // horizontal gaps extended, and the walk reads them while it continues a gap through the cell.
    return std::uint8_t(source | (f.extends ? kTraceVerticalExtends : 0) |
                        (h_gap.extends ? kTraceHorizontalExtends : 0));
}

template <class T, bool Local>
TracebackCigar full_traceback(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                              std::uint64_t len_t, T match, T mismatch, T gap_open, T gap_extend) {
    // The trace matrix is row-major with len_t + 1 bytes per row, so cell (r, c) is at r x columns
    // + c.
    const std::uint64_t columns = len_t + 1;
    TraceBuffer trace(checked_matrix_cells(len_q, len_t));
    std::uint8_t* tr = trace.data();
    AffineRows<T> rows(columns);
    tr[0] = 0;
    rows.h_prev[0] = 0;
    // In row 0, local cells are stops. Global cell c is a leading horizontal gap that opens at c =
    // 1 and extends after, matching the values from gap_of_length. Column 0 below mirrors this
    // with vertical gaps.
    for (std::uint64_t c = 1; c <= len_t; ++c) {
        if constexpr (Local) {
            rows.h_prev[c] = 0;
            tr[c] = 0;
        } else {
            rows.h_prev[c] = gap_of_length<T>(c, gap_open, gap_extend);
            tr[c] = c == 1 ? 3 : 3 | kTraceHorizontalExtends;
        }
    }
    // The local best starts at 0 with ends 0. A pair with no positive cell therefore starts its
    // walk at (0, 0), stops at once and returns score 0 with no runs.
    T best = 0;
    std::uint64_t best_r = 0, best_c = 0;
    for (std::uint64_t r = 1; r <= len_q; ++r) {
        std::uint8_t* row = tr + r * columns;
        if constexpr (Local) {
            rows.h_cur[0] = 0;
            row[0] = 0;
        } else {
            rows.h_cur[0] = gap_of_length<T>(r, gap_open, gap_extend);
            row[0] = r == 1 ? 2 : 2 | kTraceVerticalExtends;
        }
        const std::uint8_t a = query[r - 1];
        const RowView<T> view = row_view(rows);
        // The horizontal gap restarts on each row, so cell (r, 1) can only open it from H(r, 0).
        T e = kNegInf<T>;
        for (std::uint64_t c = 1; c <= len_t; ++c) {
            row[c] = cell<T, Local>(view, c, e, a == target[c - 1] ? match : mismatch, gap_open, gap_extend);
            if constexpr (Local) {
                // The strict comparison keeps the first maximum in row-major order: the earlier
                // row first, then the earlier column.
                if (view.h_cur[c] > best) {
                    best = view.h_cur[c];
                    best_r = r;
                    best_c = c;
                }
            }
        }
        rows.swap_rows();
    }

    TracebackCigar out;
    std::uint64_t r = Local ? best_r : len_q;
    std::uint64_t c = Local ? best_c : len_t;
    // After the final swap h_prev is row len_q. With len_q 0 it is still the top row written
    // above.
    out.score = Local ? std::int64_t(best) : std::int64_t(rows.h_prev[len_t]);
    out.query_end = r;
    out.target_end = c;
    CigarRuns runs;
    reserve_cigar_runs(runs);
    for (;;) {
        const std::uint8_t source = tr[r * columns + c] & 3;
        if (source == 0) break;  // (0, 0) and every local border cell
        // On row 0 the walk can only move left and on column 0 only up, whatever the byte's low
        // bits say.
        const std::uint8_t move = r == 0 ? 3 : c == 0 ? 2 : source;
        if (move == 1) {
            --r;
            --c;
            // After the decrement, query[r] and target[c] are this cell's symbols, which give a
            // match or mismatch run.
            push_cigar_run(runs, query[r] == target[c] ? '=' : 'X');
        } else if (move == 2) {
            std::uint8_t b;
            // Consumes a run of vertical gap cells. Each pass records one deletion, moves up, and
            // goes on while the byte of the cell just left says its gap extended. Example: extend
            // flags at rows 5 and 4 but not 3, starting at r = 5, give three deletions and stop at
            // r = 2. The source of row 2 is read next.
            do {
                b = tr[r * columns + c];
                push_cigar_deletion(runs);
                --r;
            } while (r != 0 && (b & kTraceVerticalExtends) != 0);
        } else {
            std::uint8_t b;
            // The same for a horizontal gap: it moves left along the row and records insertions.
            do {
                b = tr[r * columns + c];
                push_cigar_insertion(runs);
                --c;
            } while (c != 0 && (b & kTraceHorizontalExtends) != 0);
        }
    }
    // r and c are now the numbers of query and target symbols that lie before the alignment.
    out.query_start = r;
    out.target_start = c;
    out.cigar = runs_to_cigar(runs);
    return out;
}

// Half-width of the band, or 0 when the band would cover the whole matrix.
inline std::uint64_t band_half_width(std::uint64_t len_q, std::uint64_t len_t) {
    // The base is 32 below 512 symbols, else longest / 16 capped at 128. The length difference is
    // added so the end corner lies inside the band. Example: 1000 and 900 give 62 + 100 = 162. For
    // 20 and 20, half 32 reaches the longer length, so 0 sends the caller to the full traceback.
    const std::uint64_t longest = len_q > len_t ? len_q : len_t;
    std::uint64_t base = 32;
    if (longest >= 512) base = (longest >> 4) < 128 ? (longest >> 4) : 128;
    const std::uint64_t half = base + (len_q > len_t ? len_q - len_t : len_t - len_q);
    return half < longest ? half : 0;
}

// Where the band's trace bytes lie: strip g (rows g x L + 1 ..) keeps its
// sweeps' bytes at g x stride, sweep s of row k (cell (k, s - k)) at
// (s - first + 1) x L + k, first the strip's first sweep.
struct BandLayout {
    std::uint64_t lanes;
    std::uint64_t half;
    std::uint64_t len_t;
    std::uint64_t stride;  // bytes per strip: the most sweeps a strip takes, plus one, x L

    std::uint64_t lo_of(std::uint64_t i) const { return i > half ? i - half : std::uint64_t{1}; }
    std::uint64_t hi_of(std::uint64_t i) const { return i + half < len_t ? i + half : len_t; }
    // Byte offset of band cell (r, c), r, c >= 1.
    std::uint64_t at(std::uint64_t r, std::uint64_t c) const {
        // Row r falls in strip g at lane k. Its column c is sweep c + k, counted one slot past the
        // strip's first sweep, and the lanes interleave within a sweep. Example with L = 4 and
        // half 10: cell (7, 5) is strip 1, lane 2, first sweep 1, so its offset is stride + 30.
        const std::uint64_t g = (r - 1) / lanes, k = (r - 1) % lanes;
        return g * stride + (c + k - lo_of(g * lanes + 1) + 1) * lanes + k;
    }
};

template <class T>
BandLayout band_layout(std::uint64_t half, std::uint64_t len_t) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    // Lanes come from kStripedLanes<T>, the same width banded_strips uses. The stride matches its
    // most_sweeps x L sweep buffers.
    return {lanes, half, len_t, (2 * half + 2 * lanes + 2) * lanes};
}

// The band's fill a strip of L query rows at a time (the strip kernels of
// the checkpointed engines in their band form): every band cell and trace
// byte as the row-by-row recurrence gives them, the first strict maximum in
// row-major order (local), and H(len_q, len_t), minus infinity outside the
// band. The strips write their bytes where `layout` places them in `tr`.
template <class T, bool Local>
T banded_strips(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t,
                T match, T mismatch, T gap_open, T gap_extend, const BandLayout& layout, std::uint8_t* tr, T& best,
                std::uint64_t& best_r, std::uint64_t& best_c) {
    using linear_space::CheckpointStrip;
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    const std::uint64_t columns = len_t + 1;
    const std::uint64_t half = layout.half;
    auto lo_of = [&](std::uint64_t i) { return layout.lo_of(i); };
    auto hi_of = [&](std::uint64_t i) { return layout.hi_of(i); };
    // H and the vertical gap of the row above the strip; minus infinity off the band.
    std::vector<T> h_row(columns, kNegInf<T>), f_row(columns, kNegInf<T>);
    // Row 0 inside the band is H 0 at column 0, then zeros (local) or leading gaps (global) up to
    // column half. Everything further, and the whole F row, stays minus infinity.
    const std::uint64_t first_row_end = half < len_t ? half : len_t;
    h_row[0] = 0;
    for (std::uint64_t j = 1; j <= first_row_end; ++j) {
        h_row[j] = Local ? T{0} : gap_of_length<T>(j, gap_open, gap_extend);
    }
    // The columns of h_row and f_row that hold band values. They are cleared before the next
    // strip's row is copied in.
    std::uint64_t band_lo = 1, band_hi = first_row_end;  // the band of h_row

    AlignedVector<T> target_reversed;
    // The strip kernel takes the target reversed, in a T-typed aligned buffer.
    linear_space::reverse_target(target, len_t, target_reversed);
    AlignedVector<T> query_lanes(lanes, T{0}), border(lanes, kNegInf<T>), lane_best(lanes, T{0}),
        lane_best_sweep(lanes, T{0});
    const std::uint64_t most_sweeps = 2 * half + 2 * lanes + 2;
    AlignedVector<T> h_sweeps(most_sweeps * lanes), f_sweeps(most_sweeps * lanes);

    for (std::uint64_t r0 = 0, g = 0; r0 < len_q; r0 += lanes, ++g) {
        // The last strip may be short: len_q 10 with L 4 gives strips of 4, 4 and 2 rows.
        const std::uint64_t rows = len_q - r0 < lanes ? len_q - r0 : lanes;
        for (std::uint64_t k = 0; k < lanes; ++k) {
            const std::uint64_t r = r0 + 1 + k;
            // Unused lanes of a short strip get symbol 0. The border is H(r, 0): a zero or leading
            // gap for rows within half of column 0, and minus infinity for rows the band no longer
            // reaches there.
            query_lanes[k] = k < rows ? T(query[r0 + k]) : T{0};
            border[k] = k < rows && r <= half ? (Local ? T{0} : gap_of_length<T>(r, gap_open, gap_extend))
                                              : kNegInf<T>;
        }
        CheckpointStrip<T> strip;
        strip.query = query_lanes.data();
        strip.rows = rows;
        strip.target_reversed = target_reversed.data();
        strip.n = len_t;
        strip.h_top = h_row.data();
        strip.e_top = f_row.data();
        strip.border = border.data();
        strip.match = match;
        strip.mismatch = mismatch;
        strip.gap_open = gap_open;
        strip.gap_extend = gap_extend;
        strip.h_sweeps = h_sweeps.data();
        strip.e_sweeps = f_sweeps.data();
        strip.trace = tr + g * layout.stride;
        // The per-lane best and the sweep where it was seen are requested only for the local fill.
        if (Local) {
            strip.lane_best = lane_best.data();
            strip.lane_best_sweep = lane_best_sweep.data();
        }
        strip.band_row = r0;
        strip.half = half;
        // Lane k's column c is sweep c + k. The sweeps therefore run from the first row's first
        // band column to the last band cell of the strip's last row.
        strip.first_sweep = lo_of(r0 + 1);
        strip.last_sweep = hi_of(r0 + rows) + rows - 1;
        linear_space::run_checkpoint_strip<T, Local, true>(strip);
        const std::uint64_t first = strip.first_sweep;
        auto slot = [&](std::uint64_t k, std::uint64_t c) { return (c + k - first + 1) * lanes + k; };
        for (std::uint64_t k = 0; k < rows; ++k) {
            const std::uint64_t r = r0 + 1 + k;
            if constexpr (Local) {
                // The strict comparison over the rows in order keeps the earliest row on ties.
                // best_column turns lane k's best sweep back into a column.
                if (lane_best[k] > best) {
                    best = lane_best[k];
                    best_r = r;
                    best_c = linear_space::best_column(lane_best_sweep[k], k);
                }
            }
        }
        // The strip's last row becomes the row above the next strip.
        for (std::uint64_t c = band_lo; c <= band_hi; ++c) h_row[c] = f_row[c] = kNegInf<T>;
        // The row above the next strip is this strip's last row, lane rows - 1. Its band values
        // come back from the sweep buffers, and its column 0 comes from its border value.
        const std::uint64_t k = rows - 1, r = r0 + rows;
        band_lo = lo_of(r);
        band_hi = hi_of(r);
        h_row[0] = border[k];
        for (std::uint64_t c = band_lo; c <= band_hi; ++c) {
            h_row[c] = h_sweeps[slot(k, c)];
            f_row[c] = f_sweeps[slot(k, c)];
        }
    }
    // After the last strip, h_row is row len_q.
    return h_row[len_t];
}

template <class T, bool Local>
std::optional<TracebackCigar> banded_traceback(const std::uint8_t* query, std::uint64_t len_q,
                                               const std::uint8_t* target, std::uint64_t len_t, T match,
                                               T mismatch, T gap_open, T gap_extend, std::int64_t known_score) {
    if constexpr (Local) {
        // A local optimum of 0 or less aligns nothing, so a value-initialized result is returned
        // without any fill.
        if (known_score <= 0) return TracebackCigar{};
    }
    const std::uint64_t half = band_half_width(len_q, len_t);
    // A band that covers the whole matrix saves nothing; nullopt sends the dispatcher to the full
    // traceback.
    if (half == 0) return std::nullopt;

    // Only the band's cells are kept, in the strips' own layout. A matrix
    // too large to size could not be traced in full when the band misses,
    // so it fails here, before any allocation, as the full traceback would.
    checked_matrix_cells(len_q, len_t);
    const BandLayout layout = band_layout<T>(half, len_t);
    const std::uint64_t strips = (len_q + layout.lanes - 1) / layout.lanes;
    TraceBuffer trace(checked_cells(strips, layout.stride));
    std::uint8_t* tr = trace.data();
    T best = 0;
    std::uint64_t best_r = 0, best_c = 0;
    const T last = banded_strips<T, Local>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend,
                                           layout, tr, best, best_r, best_c);
    // Row 0 and column 0 as the fill sets them: stops when local; when
    // global, gaps along the border that extend past their first symbol.
    auto byte_at = [&](std::uint64_t r, std::uint64_t c) -> std::uint8_t {
        // The band bytes cover only rows and columns from 1 up. The border bytes are rebuilt to
        // match what full_traceback stores.
        if (r != 0 && c != 0) return tr[layout.at(r, c)];
        if (Local || (r == 0 && c == 0)) return 0;
        if (r == 0) return c == 1 ? 3 : 3 | kTraceHorizontalExtends;
        return r == 1 ? 2 : 2 | kTraceVerticalExtends;
    };

    TracebackCigar out;
    if constexpr (Local) {
        // A band best that differs from the known score means the optimum lies outside the band,
        // so nullopt falls back to the full matrix.
        if (std::int64_t(best) != known_score) return std::nullopt;
        out.score = best;
    } else {
        const T end = last;
        if (end == kNegInf<T> || std::int64_t(end) != known_score) return std::nullopt;
        out.score = end;
    }
    std::uint64_t r = Local ? best_r : len_q;
    std::uint64_t c = Local ? best_c : len_t;
    out.query_end = r;
    out.target_end = c;

    CigarRuns runs;
    reserve_cigar_runs(runs);
    // The walk is a state machine that takes one cell per step, so each step can check the band
    // edge before it reads a byte.
    enum class State { m, d, i } state = State::m;
    for (;;) {
        if (r == 0 && c == 0) break;
        // A cell off the band has no stored byte. Example with half 32: cell (100, 60) is 40 off
        // the diagonal, so the walk gives up.
        if ((r > c ? r - c : c - r) > half) return std::nullopt;
        const std::uint8_t b = byte_at(r, c);
        if (state == State::m) {
            std::uint8_t source = b & 3;
            if constexpr (!Local) {
                // The global borders force left and up moves. A global interior cell with source 0
                // offers no move, so the band result is dropped.
                if (r == 0) source = 3;
                else if (c == 0) source = 2;
                else if (source == 0) return std::nullopt;
            }
            if (source == 0) break;
            if (source == 1) {
                --r;
                --c;
                push_cigar_run(runs, query[r] == target[c] ? '=' : 'X');
            } else {
                // The gap states consume this same cell on the next step and read its byte again.
                state = source == 2 ? State::d : State::i;
            }
        } else if (state == State::d) {
            if (r == 0) return std::nullopt;
            push_cigar_deletion(runs);
            --r;
            // The walk stays in the vertical gap while this cell's extend flag is set and rows
            // remain, as in the full walk's inner loop.
            state = r != 0 && (b & kTraceVerticalExtends) != 0 ? State::d : State::m;
        } else {
            if (c == 0) return std::nullopt;
            push_cigar_insertion(runs);
            --c;
            state = c != 0 && (b & kTraceHorizontalExtends) != 0 ? State::i : State::m;
        }
    }
    out.query_start = r;
    out.target_start = c;
    out.cigar = runs_to_cigar(runs);
    return out;
}

template <class T, bool Local>
TracebackCigar dispatch(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                        std::uint64_t len_t, T match, T mismatch, T gap_open, T gap_extend, std::int64_t known_score,
                        bool has_known_score, std::int64_t (*score)(const std::uint8_t*, std::uint64_t,
                                                                   const std::uint8_t*, std::uint64_t, T, T, T, T)) {
    // The scorer runs only when no score is given. The banded walk needs the score to tell whether
    // its band held the optimum.
    if (!has_known_score) known_score = score(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
    {
        std::optional<TracebackCigar> banded = banded_traceback<T, Local>(query, len_q, target, len_t, match,
                                                                          mismatch, gap_open, gap_extend, known_score);
        // When the band declines, the full matrix is filled and traced; that path does not use the
        // known score.
        if (banded) return std::move(*banded);
    }
    return full_traceback<T, Local>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
}

template <class T>
std::int64_t local_score(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                         std::uint64_t len_t, T match, T mismatch, T gap_open, T gap_extend) {
    // Chooses the scalar local scorer by the width of T.
    if constexpr (sizeof(T) == 1)
        return sw_affine_scalar_score_i8(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
    if constexpr (sizeof(T) == 2)
        return sw_affine_scalar_score_i16(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
    if constexpr (sizeof(T) == 4)
        return sw_affine_scalar_score_i32(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
    if constexpr (sizeof(T) == 8)
        return sw_affine_scalar_score_i64(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
}

}  // namespace

// Defines the exported entry points for one lane width: the global score, the full and banded
// tracebacks of each mode, and the dispatchers. The dispatchers pair the local mode with
// local_score and the global mode with score_rows.
#define QUENDRIL_AFFINE_TRACEBACK_MEMBERS(suffix, T)                                                                 \
    std::int64_t nw_affine_score_rows_##suffix(const std::uint8_t* query, std::uint64_t len_q,                     \
                                               const std::uint8_t* target, std::uint64_t len_t, T match,            \
                                               T mismatch, T gap_open, T gap_extend) {                              \
        return score_rows<T>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);                   \
    }                                                                                                                \
    TracebackCigar sw_affine_full_traceback_##suffix(const std::uint8_t* query, std::uint64_t len_q,               \
                                                     const std::uint8_t* target, std::uint64_t len_t, T match,      \
                                                     T mismatch, T gap_open, T gap_extend) {                        \
        return full_traceback<T, true>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);         \
    }                                                                                                                \
    TracebackCigar nw_affine_full_traceback_##suffix(const std::uint8_t* query, std::uint64_t len_q,               \
                                                     const std::uint8_t* target, std::uint64_t len_t, T match,      \
                                                     T mismatch, T gap_open, T gap_extend) {                        \
        return full_traceback<T, false>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);        \
    }                                                                                                                \
    std::optional<TracebackCigar> sw_affine_banded_traceback_##suffix(                                              \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,   \
        T mismatch, T gap_open, T gap_extend, std::int64_t known_score) {                                           \
        return banded_traceback<T, true>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend,        \
                                         known_score);                                                              \
    }                                                                                                                \
    std::optional<TracebackCigar> nw_affine_banded_traceback_##suffix(                                              \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,   \
        T mismatch, T gap_open, T gap_extend, std::int64_t known_score) {                                           \
        return banded_traceback<T, false>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend,       \
                                          known_score);                                                             \
    }                                                                                                                \
    TracebackCigar sw_affine_traceback_##suffix(const std::uint8_t* query, std::uint64_t len_q,                    \
                                                const std::uint8_t* target, std::uint64_t len_t, T match,           \
                                                T mismatch, T gap_open, T gap_extend, std::int64_t known_score,     \
                                                bool has_known_score) {                                             \
        return dispatch<T, true>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend, known_score,   \
                                 has_known_score, local_score<T>);                                                  \
    }                                                                                                                \
    TracebackCigar nw_affine_traceback_##suffix(const std::uint8_t* query, std::uint64_t len_q,                    \
                                                const std::uint8_t* target, std::uint64_t len_t, T match,           \
                                                T mismatch, T gap_open, T gap_extend, std::int64_t known_score,     \
                                                bool has_known_score) {                                             \
        return dispatch<T, false>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend, known_score,  \
                                  has_known_score, score_rows<T>);                                                  \
    }

QUENDRIL_AFFINE_TRACEBACK_MEMBERS(i8, std::int8_t)
QUENDRIL_AFFINE_TRACEBACK_MEMBERS(i16, std::int16_t)
QUENDRIL_AFFINE_TRACEBACK_MEMBERS(i32, std::int32_t)
QUENDRIL_AFFINE_TRACEBACK_MEMBERS(i64, std::int64_t)
#undef QUENDRIL_AFFINE_TRACEBACK_MEMBERS

}  // namespace quendril::traceback
