// Checkpointed affine CIGAR engines (local and global), per cell type.
#include "align/linear_space/checkpoint_cigar.h"

#include <algorithm>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "align/context/striped_profile.h"
#include "align/kernels/aligned_storage.h"
#include "align/linear_space/checkpoint_strip_kernels.h"
#include "align/traceback/cigar.h"
#include "align/traceback/trace_buffer.h"

namespace quendril::linear_space {

namespace {

// Minus infinity is the cell type's minimum. No arithmetic produces it: a
// candidate drawn from it is skipped instead of summed, so it never wraps.
template <class T>
constexpr T kMinusInfinity = std::numeric_limits<T>::min();

constexpr AffineTraceByte kExtendsE = 4;
constexpr AffineTraceByte kExtendsF = 8;

// Sum in the cell type's wrap-around arithmetic: real values never wrap (the
// lane width holds the score bound); sums drawn from minus infinity may, and
// are discarded.
template <class T>
T add(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
}

template <class T>
CheckpointPlan<T> make_plan(std::uint64_t len_q, std::uint64_t len_t) {
    CheckpointPlan<T> plan;
    plan.block_rows = std::min<std::uint64_t>(std::max<std::uint64_t>(65536 / (len_t + 1), 16), 128);
    plan.checkpoint_count = len_q / plan.block_rows + 1;
    plan.columns = len_t + 1;
    if (plan.checkpoint_count > std::numeric_limits<std::size_t>::max() / sizeof(T) / 2 / plan.columns) {
        throw std::bad_alloc();
    }
    plan.cells = static_cast<std::size_t>(plan.checkpoint_count * plan.columns);
    plan.storage = std::make_unique<traceback::TraceBuffer>(std::uint64_t{2} * plan.cells * sizeof(T));
    plan.h_checkpoints = reinterpret_cast<T*>(plan.storage->data());
    plan.e_checkpoints = plan.h_checkpoints + plan.cells;
    return plan;
}

template <class T>
void destroy_plan(CheckpointPlan<T>& plan) noexcept {
    plan.storage.reset();
    plan.h_checkpoints = nullptr;
    plan.e_checkpoints = nullptr;
}

// Scores of one call, in the cell type.
template <class T>
struct AffineScores {
    T match;
    T mismatch;
    T gap_open;
    T gap_extend;
};

// Row 0: local H is 0; global H[0][j] is a gap of j symbols. E is minus
// infinity throughout (no query symbol to stand against a gap yet).
template <class T, bool Local>
void first_row(std::vector<T>& h, std::vector<T>& e, const AffineScores<T>& s) {
    const std::size_t columns = h.size();
    std::fill(e.begin(), e.end(), kMinusInfinity<T>);
    h[0] = 0;
    T gap = s.gap_open;
    for (std::size_t j = 1; j < columns; ++j) {
        h[j] = Local ? T{0} : gap;
        gap = add<T>(gap, s.gap_extend);
    }
}

// H of column 0 in row r >= 1: 0 when local, a gap of r symbols when global
// (a real alignment score, so it fits the cell type; summed in 64 bits).
template <class T, bool Local>
T column_zero(std::uint64_t r, const AffineScores<T>& s) {
    if (Local) return 0;
    return static_cast<T>(std::int64_t{s.gap_open} + static_cast<std::int64_t>(r - 1) * std::int64_t{s.gap_extend});
}

// One row of the affine recurrence from (h_prev, e_prev) into (h_cur,
// e_cur), the column-0 value arriving in h_cur[0] (the strip kernels compute
// the same cells, with their trace bytes, a strip of rows at a time).
//
// The row runs in two passes. The first takes everything that does not
// depend on the cell to the left: E, the diagonal and the better of the two,
// m = max(diagonal, E). The second carries F along the row. Since
// H = max(b, F) with b = m (floored at 0 when local), the left cell's
// H + gap_open is max(b + gap_open, F + gap_open), so
//   F(j) = max(F(j-1) + max(gap_extend, gap_open), b(j-1) + gap_open),
// one addition and one maximum per cell on the row's dependency chain.
template <class T, bool Local>
void affine_row(const T* h_prev, const T* e_prev, T* h_cur, T* e_cur, std::uint8_t symbol, const std::uint8_t* target,
                std::uint64_t len_t, const AffineScores<T>& s) {
    e_cur[0] = kMinusInfinity<T>;
    if (len_t == 0) return;
    for (std::uint64_t j = 1; j <= len_t; ++j) {
        // E above is minus infinity in row 1 only; the sum is then not used.
        const T up_open = add<T>(h_prev[j], s.gap_open);
        const T up_extend = add<T>(e_prev[j], s.gap_extend);
        const bool extends_e = e_prev[j] != kMinusInfinity<T> && up_extend >= up_open;
        const T e = extends_e ? up_extend : up_open;
        // H of the row above is never minus infinity (row 0 and column 0
        // hold finite values), so the diagonal candidate always exists.
        const T diagonal = add<T>(h_prev[j - 1], symbol == target[j - 1] ? s.match : s.mismatch);
        e_cur[j] = e;
        h_cur[j] = diagonal < e ? e : diagonal;
    }
    const T step = s.gap_extend > s.gap_open ? s.gap_extend : s.gap_open;
    // Column 1: F can only open, from H(r, 0).
    T f = add<T>(h_cur[0], s.gap_open);
    T m_left = 0;  // m of the cell to the left, from column 2 on
    for (std::uint64_t j = 1; j <= len_t; ++j) {
        if (j > 1) {
            const T b_left = Local && m_left < 0 ? T{0} : m_left;
            const T f_step = add<T>(f, step);
            const T f_open = add<T>(b_left, s.gap_open);
            f = f_step < f_open ? f_open : f_step;
        }
        const T m = h_cur[j];
        m_left = m;
        const T h = m < f ? f : m;
        h_cur[j] = Local && h <= 0 ? T{0} : h;
    }
}

template <class T>
void store_checkpoint(CheckpointPlan<T>& plan, std::uint64_t k, const std::vector<T>& h, const std::vector<T>& e) {
    const std::size_t offset = static_cast<std::size_t>(k * plan.columns);
    std::copy(h.begin(), h.end(), plan.h_checkpoints + offset);
    std::copy(e.begin(), e.end(), plan.e_checkpoints + offset);
}

// Buffers of the strips over one span of columns 1 .. n: the target's
// symbols reversed and padded, and the lanes of a strip's set-up. Strips
// take turns between two slots of borders and sweeps, so that a strip reads
// the row above from the sweeps of the strip before it.
template <class T>
struct StripWork {
    static constexpr std::uint64_t lanes = kStripedLanes<T>;
    AlignedVector<T> target_reversed;
    AlignedVector<T> query;
    AlignedVector<T> border[2];
    AlignedVector<T> h_sweeps[2], e_sweeps[2];
    AlignedVector<T> lane_best, lane_best_sweep;

    std::uint64_t target_length = 0;

    // Once per call: every span of columns 1 .. n reads the same array from
    // target_length - n on.
    void set_target(const std::uint8_t* target, std::uint64_t n) {
        target_length = n;
        reverse_target(target, n, target_reversed);
        query.assign(lanes, T{0});
        border[0].assign(lanes, T{0});
        border[1].assign(lanes, T{0});
        lane_best.assign(lanes, T{0});
        lane_best_sweep.assign(lanes, T{0});
    }
    // Symbols and column-0 H of rows r0 + 1 .. r0 + rows.
    template <bool Local>
    CheckpointStrip<T> strip(int slot, const std::uint8_t* q, std::uint64_t r0, std::uint64_t rows, std::uint64_t n,
                             const T* h_top, const T* e_top, const AffineScores<T>& s) {
        for (std::uint64_t k = 0; k < lanes; ++k) {
            query[k] = k < rows ? static_cast<T>(q[r0 + k]) : T{0};
            border[slot][k] = k < rows ? column_zero<T, Local>(r0 + 1 + k, s) : T{0};
        }
        CheckpointStrip<T> strip;
        strip.query = query.data();
        strip.rows = rows;
        strip.target_reversed = target_reversed.data() + (target_length - n);
        strip.n = n;
        strip.h_top = h_top;
        strip.e_top = e_top;
        strip.border = border[slot].data();
        strip.match = s.match;
        strip.mismatch = s.mismatch;
        strip.gap_open = s.gap_open;
        strip.gap_extend = s.gap_extend;
        return strip;
    }
    void want_rows(std::uint64_t n) {
        for (int slot = 0; slot < 2; ++slot) {
            h_sweeps[slot].resize(static_cast<std::size_t>((n + lanes) * lanes));
            e_sweeps[slot].resize(static_cast<std::size_t>((n + lanes) * lanes));
        }
    }
    // The strip keeps its sweeps in its slot.
    void keep(int slot, CheckpointStrip<T>& strip) {
        strip.h_sweeps = h_sweeps[slot].data();
        strip.e_sweeps = e_sweeps[slot].data();
    }
    // The next strip's row above: the last row of the full strip in `slot`,
    // read from its sweeps (cell (L - 1, c) at (c + L - 1) x L + L - 1).
    void below(int slot, CheckpointStrip<T>& next) const {
        const std::uint64_t last = (lanes - 1) * lanes + lanes - 1;
        next.h_top = h_sweeps[slot].data() + last;
        next.e_top = e_sweeps[slot].data() + last;
        next.top_stride = lanes;
        next.corner = border[slot].data() + (lanes - 1);
    }
    // Row k of a slot's strip into h and e (columns 0 .. n).
    void row(int slot, std::uint64_t k, std::uint64_t n, T* h, T* e) const {
        const T* hs = h_sweeps[slot].data();
        const T* es = e_sweeps[slot].data();
        h[0] = border[slot][k];
        e[0] = kMinusInfinity<T>;
        for (std::uint64_t c = 1; c <= n; ++c) {
            h[c] = hs[(c + k) * lanes + k];
            e[c] = es[(c + k) * lanes + k];
        }
    }
};

// The buffers of one forward pass in strips.
template <class T>
struct ForwardWork {
    std::vector<T> h_row, e_row;
    StripWork<T> strips;
};

// The forward pass a strip at a time: the same checkpoints and end cell.
// With `plan` null no checkpoint is kept; with `trace` set every strip also
// writes its trace bytes, strip g at g x (len_t + L) x L in the strips' sweep
// layout.
template <class T, bool Local>
CheckpointEndCell<T> forward_strips(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                    std::uint64_t len_t, const AffineScores<T>& s, CheckpointPlan<T>* plan,
                                    AffineTraceByte* trace, ForwardWork<T>& buffers) {
    constexpr std::uint64_t lanes = StripWork<T>::lanes;
    const std::size_t columns = static_cast<std::size_t>(len_t + 1);
    const std::uint64_t strip_bytes = (len_t + lanes) * lanes;
    std::vector<T>& h_row = buffers.h_row;
    std::vector<T>& e_row = buffers.e_row;
    h_row.resize(columns);
    e_row.resize(columns);
    first_row<T, Local>(h_row, e_row, s);
    if (plan != nullptr) store_checkpoint(*plan, 0, h_row, e_row);
    StripWork<T>& work = buffers.strips;
    work.set_target(target, len_t);
    work.want_rows(len_t);
    CheckpointEndCell<T> best{0, 0, 0};
    int slot = 0;
    for (std::uint64_t r0 = 0, g = 0; r0 < len_q; r0 += lanes, ++g, slot ^= 1) {
        const std::uint64_t rows = std::min(lanes, len_q - r0);
        CheckpointStrip<T> strip =
            work.template strip<Local>(slot, query, r0, rows, len_t, h_row.data(), e_row.data(), s);
        if (r0 != 0) work.below(slot ^ 1, strip);
        work.keep(slot, strip);
        if (trace != nullptr) strip.trace = trace + g * strip_bytes;
        if (Local) {
            strip.lane_best = work.lane_best.data();
            strip.lane_best_sweep = work.lane_best_sweep.data();
        }
        run_checkpoint_strip<T, Local>(strip);
        for (std::uint64_t k = 0; k < rows; ++k) {
            const std::uint64_t r = r0 + 1 + k;
            if (Local && work.lane_best[k] > best.score) {
                // The row's first cell holding its maximum.
                best = {work.lane_best[k], r, best_column(work.lane_best_sweep[k], k)};
            }
            if (plan != nullptr && r % plan->block_rows == 0) {
                work.row(slot, k, len_t, h_row.data(), e_row.data());
                store_checkpoint(*plan, r / plan->block_rows, h_row, e_row);
            }
        }
        if (!Local && r0 + rows == len_q) work.row(slot, rows - 1, len_t, h_row.data(), e_row.data());
    }
    if (Local) return best;
    return {h_row[len_t], len_q, len_t};
}

template <class T, bool Local>
CheckpointEndCell<T> forward_pass(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                  std::uint64_t len_t, const AffineScores<T>& s, CheckpointPlan<T>& plan) {
    const std::size_t columns = static_cast<std::size_t>(len_t + 1);
    std::vector<T> h_prev(columns), h_cur(columns), e_prev(columns), e_cur(columns);
    first_row<T, Local>(h_prev, e_prev, s);
    store_checkpoint(plan, 0, h_prev, e_prev);
    CheckpointEndCell<T> best{0, 0, 0};
    T border = s.gap_open;  // global column 0 of the next row
    for (std::uint64_t i = 1; i <= len_q; ++i) {
        h_cur[0] = Local ? T{0} : border;
        if (!Local && i < len_q) border = add<T>(border, s.gap_extend);
        affine_row<T, Local>(h_prev.data(), e_prev.data(), h_cur.data(), e_cur.data(), query[i - 1], target, len_t,
                             s);
        if (Local && len_t > 0) {
            // The row's maximum first (a plain reduction), then its first
            // column only when it beats the best so far: the same first
            // strict maximum in row-major order.
            T row_max = h_cur[1];
            for (std::uint64_t j = 2; j <= len_t; ++j) row_max = h_cur[j] > row_max ? h_cur[j] : row_max;
            if (row_max > best.score) {
                std::uint64_t j = 1;
                while (h_cur[j] != row_max) ++j;
                best = {row_max, i, j};
            }
        }
        if (i % plan.block_rows == 0) store_checkpoint(plan, i / plan.block_rows, h_cur, e_cur);
        h_prev.swap(h_cur);
        e_prev.swap(e_cur);
    }
    if (Local) return best;
    return {h_prev[len_t], len_q, len_t};
}

// Rows start + 1 .. stop over columns 1 .. n, a strip at a time, from the
// checkpoint of row start; trace bytes of strip g at g x (n + L) x L in the
// strips' sweep layout.
template <class T, bool Local>
void recompute_strips(const std::uint8_t* query, std::uint64_t n,
                      const AffineScores<T>& s, const CheckpointPlan<T>& plan, std::uint64_t start,
                      std::uint64_t stop, StripWork<T>& work, std::vector<T> (&rows)[4],
                      std::vector<AffineTraceByte>& trace) {
    constexpr std::uint64_t lanes = StripWork<T>::lanes;
    const std::size_t columns = static_cast<std::size_t>(n + 1);
    const std::size_t offset = static_cast<std::size_t>((start / plan.block_rows) * plan.columns);
    std::vector<T>& h_row = rows[0];
    std::vector<T>& e_row = rows[1];
    h_row.assign(plan.h_checkpoints + offset, plan.h_checkpoints + offset + columns);
    e_row.assign(plan.e_checkpoints + offset, plan.e_checkpoints + offset + columns);
    const std::uint64_t strip_bytes = (n + lanes) * lanes;
    trace.resize(static_cast<std::size_t>(((stop - start + lanes - 1) / lanes) * strip_bytes));
    work.want_rows(n);
    int slot = 0;
    for (std::uint64_t r0 = start, g = 0; r0 < stop; r0 += lanes, ++g, slot ^= 1) {
        const std::uint64_t count = std::min(lanes, stop - r0);
        CheckpointStrip<T> strip =
            work.template strip<Local>(slot, query, r0, count, n, h_row.data(), e_row.data(), s);
        if (r0 != start) work.below(slot ^ 1, strip);
        strip.trace = trace.data() + g * strip_bytes;
        if (r0 + lanes < stop) work.keep(slot, strip);
        run_checkpoint_strip<T, Local>(strip);
    }
}

void push_runs(traceback::CigarRuns& runs, char op, std::uint64_t count) {
    if (count == 0) return;
    if (!runs.empty() && runs.back().op == op) {
        runs.back().count += count;
    } else {
        runs.push_back({op, count});
    }
}

enum class WalkState { H, E, F };

// Where the walk stands: its cell, its state, and whether a stop byte ended it.
struct Walk {
    std::uint64_t i;
    std::uint64_t j;
    WalkState state = WalkState::H;
    bool finished = false;
};

// Walks the trace bytes of rows start + 1 .. from the walk's cell while it
// stays below row start and right of column 0. The bytes are those of
// recompute_strips (strip g of strip_bytes bytes covers rows
// start + g x L + 1 ..).
template <std::uint64_t lanes>
void walk_strips(Walk& w, std::uint64_t start, const AffineTraceByte* trace, std::uint64_t strip_bytes,
                 const std::uint8_t* query, const std::uint8_t* target, traceback::CigarRuns& runs) {
    while (w.i > start && w.j > 0) {
        const std::uint64_t k = (w.i - start - 1) % lanes;
        const AffineTraceByte b = trace[((w.i - start - 1) / lanes) * strip_bytes + (w.j + k) * lanes + k];
        if (w.state == WalkState::H) {
            const AffineTraceByte source = b & 3;
            if (source == 0) {
                w.finished = true;
                return;
            }
            if (source == 1) {
                traceback::push_cigar_run(runs, query[w.i - 1] == target[w.j - 1] ? '=' : 'X');
                --w.i;
                --w.j;
            } else {
                // The same byte is read again in the gap state.
                w.state = source == 2 ? WalkState::E : WalkState::F;
            }
        } else if (w.state == WalkState::E) {
            traceback::push_cigar_deletion(runs);
            --w.i;
            w.state = (b & kExtendsE) ? WalkState::E : WalkState::H;
        } else {
            traceback::push_cigar_insertion(runs);
            --w.j;
            w.state = (b & kExtendsF) ? WalkState::F : WalkState::H;
        }
    }
}

// A global walk closes along the first row or column; a local one simply ends.
template <bool Local>
void close_walk(const Walk& w, traceback::CigarRuns& runs) {
    if (Local) return;
    push_runs(runs, 'I', w.j);
    push_runs(runs, 'D', w.i);
}

// Trace bytes of one fill of every row in strips (len_q >= 1), or 0 past the
// budget.
template <class T>
std::uint64_t single_block_bytes(std::uint64_t len_q, std::uint64_t len_t, std::uint64_t budget) {
    constexpr std::uint64_t lanes = StripWork<T>::lanes;
    const std::uint64_t strips = (len_q - 1) / lanes + 1;
    if (len_t >= budget || strips > budget / ((len_t + lanes) * lanes)) return 0;
    return strips * (len_t + lanes) * lanes;
}

// The checkpointed engine's text from one strip fill of the whole matrix: the
// strips compute the same cells, trace bytes and end cell as the forward pass
// and the recomputed blocks, so the walk is the same.
template <class T, bool Local>
std::string single_block_cigar(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                               std::uint64_t len_t, const AffineScores<T>& s, std::uint64_t bytes) {
    constexpr std::uint64_t lanes = StripWork<T>::lanes;
    traceback::TraceBuffer trace(bytes);
    ForwardWork<T> buffers;
    const CheckpointEndCell<T> end =
        forward_strips<T, Local>(query, len_q, target, len_t, s, nullptr, trace.data(), buffers);
    if (Local && end.score <= 0) return std::string();
    traceback::CigarRuns runs;
    traceback::reserve_cigar_runs(runs);
    Walk w{end.query_end, end.target_end};
    walk_strips<lanes>(w, 0, trace.data(), (len_t + lanes) * lanes, query, target, runs);
    if (!w.finished) close_walk<Local>(w, runs);
    return traceback::runs_to_cigar(runs);
}

template <class T, bool Local>
std::string checkpointed_cigar(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                               std::uint64_t len_t, const AffineScores<T>& s, std::uint64_t budget) {
    if (Local && (len_q == 0 || len_t == 0)) return std::string();
    // The strips need a column to sweep; a single row gains nothing from them.
    const bool strips = len_t != 0;
    if (strips && len_q != 0) {
        const std::uint64_t bytes = single_block_bytes<T>(len_q, len_t, budget);
        if (bytes != 0) return single_block_cigar<T, Local>(query, len_q, target, len_t, s, bytes);
    }
    CheckpointPlan<T> plan = make_plan<T>(len_q, len_t);
    ForwardWork<T> buffers;
    const CheckpointEndCell<T> end =
        strips ? forward_strips<T, Local>(query, len_q, target, len_t, s, &plan, nullptr, buffers)
               : forward_pass<T, Local>(query, len_q, target, len_t, s, plan);
    if (Local && end.score <= 0) return std::string();
    traceback::CigarRuns runs;
    traceback::reserve_cigar_runs(runs);
    std::vector<T> rows[4];
    std::vector<AffineTraceByte> trace;
    StripWork<T> work;
    if (len_t != 0) work.set_target(target, len_t);
    constexpr std::uint64_t lanes = StripWork<T>::lanes;
    Walk w{end.query_end, end.target_end};
    while (!w.finished) {
        if (w.i == 0 || w.j == 0) {
            close_walk<Local>(w, runs);
            break;
        }
        const std::uint64_t start = (w.i - 1) - ((w.i - 1) % plan.block_rows);
        const std::uint64_t stop = std::min(start + plan.block_rows, len_q);
        recompute_strips<T, Local>(query, w.j, s, plan, start, stop, work, rows, trace);
        walk_strips<lanes>(w, start, trace.data(), (w.j + lanes) * lanes, query, target, runs);
    }
    destroy_plan(plan);
    return traceback::runs_to_cigar(runs);
}

// Columns up to which a whole-matrix strip fill keeps its buffers with the
// thread: its callers fill small blocks many times over, and the buffers of
// 4,096 columns take about half a MiB.
constexpr std::uint64_t kKeptStripColumns = 4096;

template <class T>
T strip_trace(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t,
              const AffineScores<T>& s, AffineTraceByte* trace) {
    thread_local ForwardWork<T> kept;
    ForwardWork<T> own;
    ForwardWork<T>& buffers = len_t <= kKeptStripColumns ? kept : own;
    return forward_strips<T, false>(query, len_q, target, len_t, s, nullptr, trace, buffers).score;
}

}  // namespace

#define QUENDRIL_CHECKPOINT_MEMBERS(suffix, T)                                                                        \
    CheckpointPlan<T> checkpoint_plan_##suffix(std::uint64_t len_q, std::uint64_t len_t) {                            \
        return make_plan<T>(len_q, len_t);                                                                            \
    }                                                                                                                 \
    void destroy_checkpoint_plan_##suffix(CheckpointPlan<T>& plan) noexcept { destroy_plan(plan); }                   \
    CheckpointEndCell<T> sw_affine_checkpoint_forward_##suffix(                                                       \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,     \
        T mismatch, T gap_open, T gap_extend, CheckpointPlan<T>& plan) {                                              \
        return forward_pass<T, true>(query, len_q, target, len_t, {match, mismatch, gap_open, gap_extend}, plan);     \
    }                                                                                                                 \
    CheckpointEndCell<T> nw_affine_checkpoint_forward_##suffix(                                                       \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,     \
        T mismatch, T gap_open, T gap_extend, CheckpointPlan<T>& plan) {                                              \
        return forward_pass<T, false>(query, len_q, target, len_t, {match, mismatch, gap_open, gap_extend},           \
                                      plan);                                                                          \
    }                                                                                                                 \
    std::string sw_affine_checkpointed_cigar_##suffix(                                                                \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,     \
        T mismatch, T gap_open, T gap_extend, std::uint64_t single_block_bytes) {                                     \
        return checkpointed_cigar<T, true>(query, len_q, target, len_t, {match, mismatch, gap_open, gap_extend},      \
                                           single_block_bytes);                                                       \
    }                                                                                                                 \
    std::string nw_affine_checkpointed_cigar_##suffix(                                                                \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,     \
        T mismatch, T gap_open, T gap_extend, std::uint64_t single_block_bytes) {                                     \
        return checkpointed_cigar<T, false>(query, len_q, target, len_t, {match, mismatch, gap_open, gap_extend},     \
                                            single_block_bytes);                                                      \
    }                                                                                                                 \
    T nw_affine_strip_trace_##suffix(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,      \
                                     std::uint64_t len_t, T match, T mismatch, T gap_open, T gap_extend,              \
                                     AffineTraceByte* trace) {                                                        \
        return strip_trace<T>(query, len_q, target, len_t, {match, mismatch, gap_open, gap_extend}, trace);           \
    }

QUENDRIL_CHECKPOINT_MEMBERS(i8, std::int8_t)
QUENDRIL_CHECKPOINT_MEMBERS(i16, std::int16_t)
QUENDRIL_CHECKPOINT_MEMBERS(i32, std::int32_t)
QUENDRIL_CHECKPOINT_MEMBERS(i64, std::int64_t)

#undef QUENDRIL_CHECKPOINT_MEMBERS

}  // namespace quendril::linear_space
