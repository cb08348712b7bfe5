// Full-matrix affine traceback engines: one template per mode over the cell
// type, and their width switches.
#include "align/traceback/affine_full_matrix.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "align/traceback/affine_traceback.h"
#include "align/traceback/alignment_record.h"
#include "align/traceback/matrix_size.h"
#include "bindings/errors.h"
#include "input/alignment_pair.h"
#include "input/farrar_preprocess.h"

namespace quendril::profile_traceback {

namespace {

using traceback::kTraceHorizontalExtends;
using traceback::kTraceVerticalExtends;

// Minus infinity is the type minimum; no score is ever added to it. The lane
// width holds the score bound, so finite values never reach it.
template <class T>
constexpr T kMinusInf = std::numeric_limits<T>::min();

// Minus infinity stays fixed under add, so a gap that never opened stays unreachable instead of
// wrapping around past the type minimum.
template <class T>
inline T add(T x, T score) {
    return x == kMinusInf<T> ? x : T(x + score);
}

// A gap of k cells costs gap_open for its first cell and gap_extend for each further one. For
// example, open -5, extend -1 and k = 3 give -7. Callers pass k of 1 or more.
template <class T>
inline T gap_of_length(std::uint64_t k, T gap_open, T gap_extend) {
    return T(gap_open + T(std::int64_t(k - 1) * gap_extend));
}

// Walks back from (r, c); bytes hold the source of H in bits 0-1 and the two
// extension flags. Returns the start cell through r and c.
std::string walk(const std::uint8_t* trace, std::uint64_t columns, const std::uint8_t* query,
                 const std::uint8_t* target, bool local, std::uint64_t& r, std::uint64_t& c) {
    std::string ops;
    // Every operation moves r, c or both down by one, so r + c operations are the most the walk
    // can emit.
    ops.reserve(static_cast<std::size_t>(r + c));
    // state_h reads where H came from; vertical and horizontal follow a gap chain through its
    // extension flags.
    enum { state_h, vertical, horizontal } state = state_h;
    for (;;) {
        if (state == state_h) {
            // On the global borders, row 0 and column 0 can only be left through a gap, so the
            // state is forced. The local walk instead stops at the zero bytes of those borders.
            if (!local) {
                if (r == 0 && c == 0) break;
                if (r == 0) {
                    state = horizontal;
                    continue;
                }
                if (c == 0) {
                    state = vertical;
                    continue;
                }
            }
            // The code is 0 for a start (a local zero or the origin), 1 for the diagonal, 2 for
            // the vertical gap and 3 for the horizontal gap.
            const std::uint8_t code = trace[r * columns + c] & 3;
            if (code == 0) break;
            if (code == 1) {
                --r;
                --c;
                ops.push_back(query[r] == target[c] ? '=' : 'X');
                if (r == 0 && c == 0) break;
            } else {
                // Entering a gap state moves nothing; the gap state emits the operation on the
                // next turn.
                state = code == 2 ? vertical : horizontal;
            }
        } else if (state == vertical) {
            ops.push_back('D');
            // The flag is read before moving. It says whether E at this cell extended a gap from
            // the row above, which keeps the walk in the vertical state.
            const bool extends = trace[r * columns + c] & kTraceVerticalExtends;
            --r;
            // At row 0 the global walk goes through state_h, which sends it to horizontal. The
            // local walk reads a zero top-row byte there and stops.
            if (r == 0) {
                if (c == 0) break;
                state = state_h;
            } else {
                state = extends ? vertical : state_h;
            }
        } else {
            // A horizontal gap takes one target byte and no query byte.
            ops.push_back('I');
            const bool extends = trace[r * columns + c] & kTraceHorizontalExtends;
            --c;
            if (c == 0) {
                if (r == 0) break;
                state = state_h;
            } else {
                state = extends ? horizontal : state_h;
            }
        }
    }
    // The operations are collected from the end cell back to the start, so they are reversed into
    // forward order.
    std::reverse(ops.begin(), ops.end());
    return ops;
}

template <class T, bool Local>
AlignmentPath affine_engine(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                            std::uint64_t len_t, T match, T mismatch, T gap_open, T gap_extend) {
    // Each row has one extra column for the border, column 0.
    const std::uint64_t columns = len_t + 1;
    // One trace byte for each cell, border row and column included. unique_ptr frees the matrix on
    // any exception.
    std::unique_ptr<std::uint8_t[]> matrix(new std::uint8_t[traceback::checked_matrix_cells(len_q, len_t)]);
    std::uint8_t* tr = matrix.get();
    // Only two rows of H and of E are kept and swapped each row; upper holds the better of E and
    // the diagonal for the current row.
    std::vector<T> h_prev(columns, T(0)), h_cur(columns, T(0));
    std::vector<T> e_prev(columns, kMinusInf<T>), e_cur(columns, kMinusInf<T>);
    std::vector<T> upper(columns, T(0));
    // The origin byte is 0, so every walk that reaches (0, 0) stops there.
    tr[0] = 0;
    for (std::uint64_t j = 1; j <= len_t; ++j) {
        if constexpr (Local) {
            tr[j] = 0;
        } else {
            h_prev[j] = gap_of_length<T>(j, gap_open, gap_extend);
            // For example, with open -5 and extend -1, cell j = 3 gets H = -7 and the byte 3 |
            // kTraceHorizontalExtends; only j = 1 opens the gap.
            tr[j] = j == 1 ? 3 : 3 | kTraceHorizontalExtends;
        }
    }
    // best starts at 0 with the end at (0, 0). If no cell is positive, the local result is score 0
    // with no operations, because the walk reads tr[0] = 0 at once.
    T best = 0;
    std::uint64_t end_r = 0, end_c = 0;
    for (std::uint64_t i = 1; i <= len_q; ++i) {
        std::uint8_t* row = tr + i * columns;
        if constexpr (Local) {
            h_cur[0] = 0;
            row[0] = 0;
        } else {
            h_cur[0] = gap_of_length<T>(i, gap_open, gap_extend);
            // The left border mirrors the top row with vertical codes and flags.
            row[0] = i == 1 ? 2 : 2 | kTraceVerticalExtends;
        }
        const std::uint8_t a = query[i - 1];
        const T* __restrict hp = h_prev.data();
        T* __restrict hc = h_cur.data();
        const T* __restrict ep = e_prev.data();
        T* __restrict ec = e_cur.data();
        T* __restrict up = upper.data();
        // First what the row above decides alone: the vertical gap and the
        // better of it and the diagonal (ties keep the diagonal). No chain
        // runs from cell to cell here.
        for (std::uint64_t j = 1; j <= len_t; ++j) {
            // H is never minus infinity (0 or more when local, a real score
            // on the global borders), so only the gap state needs the test.
            const T e_ext = add(ep[j], gap_extend);
            const T e_open = T(hp[j] + gap_open);
            // Ties between extending and opening take the extension.
            const bool e_extends = e_ext >= e_open;
            const T e = e_extends ? e_ext : e_open;
            const T diag = T(hp[j - 1] + (a == target[j - 1] ? match : mismatch));
            const bool take_e = e > diag;
            ec[j] = e;
            up[j] = take_e ? e : diag;
            // This byte holds the provisional source and the vertical flag. The row pass below
            // replaces the source bits when F wins and keeps the vertical flag.
            row[j] = std::uint8_t((take_e ? 2 : 1) | (e_extends ? kTraceVerticalExtends : 0));
        }
        // Then the horizontal gap along the row; it wins only when strictly greater.
        T f = kMinusInf<T>;
        // left starts at H(i, 0), so the first horizontal gap of the row opens from the border
        // value.
        T left = hc[0];
        for (std::uint64_t j = 1; j <= len_t; ++j) {
            // f starts as minus infinity in each row, so at j = 1 it can only open.
            const T f_ext = add(f, gap_extend);
            const T f_open = T(left + gap_open);
            const bool f_extends = f_ext >= f_open;
            f = f_extends ? f_ext : f_open;
            const bool take_f = f > up[j];
            T h = take_f ? f : up[j];
            std::uint8_t code = take_f ? std::uint8_t(3) : std::uint8_t(row[j] & 3);
            if constexpr (Local) {
                // Clamping to zero also writes code 0, which makes the cell a place where a local
                // walk may start.
                const bool positive = h > 0;
                h = positive ? h : T(0);
                code = positive ? code : std::uint8_t(0);
                // A strict comparison keeps the first cell, in row-major order, that reaches the
                // best score.
                if (h > best) {
                    best = h;
                    end_r = i;
                    end_c = j;
                }
            }
            hc[j] = h;
            left = h;
            // The final byte joins the chosen source, the vertical flag from the first pass and
            // the horizontal flag from this pass.
            row[j] = std::uint8_t(code | (row[j] & kTraceVerticalExtends) | (f_extends ? kTraceHorizontalExtends : 0));
        }
        // After the swap h_prev holds the row just filled, so after the last row it is row len_q.
        std::swap(h_prev, h_cur);
        std::swap(e_prev, e_cur);
    }
    std::int64_t score = 0;
    if constexpr (Local) {
        score = best;
    } else {
        // When len_q is 0, h_prev is still the top border row, so the score is the gap of len_t
        // cells, or 0 when both sides are empty.
        score = h_prev[len_t];
        end_r = len_q;
        end_c = len_t;
    }
    std::uint64_t r = end_r, c = end_c;
    // walk moves r and c from the end cell to the start cell of the alignment.
    const std::string ops = walk(tr, columns, query, target, Local, r, c);
    return traceback::make_alignment_record(score, r, end_r, c, end_c, ops.data(), ops.size());
}

// The destructor releases the pair on every exit from by_width, including the width error and
// exceptions from the engine.
struct HeldPair {
    AlignmentPair pair;
    ~HeldPair() { destroy_alignment_pair(pair); }
};

template <bool Local>
AlignmentPath by_width(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                       std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    // The width stored on the prepared pair, not the requested width argument, chooses the cell
    // type below.
    const HeldPair held{prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width)};
    const std::uint8_t* q = held.pair.query_tokens.data();
    const std::uint8_t* t = held.pair.target_tokens.data();
    const std::uint64_t m = held.pair.query_tokens.size();
    const std::uint64_t n = held.pair.target_tokens.size();
    // cell only carries its type; the four scores are converted to T for the engine.
    auto run = [&](auto cell) {
        using T = decltype(cell);
        return affine_engine<T, Local>(q, m, t, n, T(match), T(mismatch), T(gap_open), T(gap_extend));
    };
    switch (held.pair.width) {
        case 8: return run(std::int8_t{});
        case 16: return run(std::int16_t{});
        case 32: return run(std::int32_t{});
        case 64: return run(std::int64_t{});
        default: throw_runtime_error("unsupported profile traceback width");
    }
}

}  // namespace

// These entry points take token arrays directly and skip pair preparation; each width gets one
// local (sw) and one global (nw) entry point.
#define QUENDRIL_AFFINE_FULL_MATRIX(suffix, T)                                                                     \
    AlignmentPath profile_traceback_sw_affine_##suffix(const std::uint8_t* query, std::uint64_t len_q,             \
                                                       const std::uint8_t* target, std::uint64_t len_t, T match,    \
                                                       T mismatch, T gap_open, T gap_extend) {                      \
        return affine_engine<T, true>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);          \
    }                                                                                                                \
    AlignmentPath profile_traceback_nw_affine_##suffix(const std::uint8_t* query, std::uint64_t len_q,             \
                                                       const std::uint8_t* target, std::uint64_t len_t, T match,    \
                                                       T mismatch, T gap_open, T gap_extend) {                      \
        return affine_engine<T, false>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);         \
    }

QUENDRIL_AFFINE_FULL_MATRIX(i8, std::int8_t)
QUENDRIL_AFFINE_FULL_MATRIX(i16, std::int16_t)
QUENDRIL_AFFINE_FULL_MATRIX(i32, std::int32_t)
QUENDRIL_AFFINE_FULL_MATRIX(i64, std::int64_t)
#undef QUENDRIL_AFFINE_FULL_MATRIX

AlignmentPath profile_traceback_sw_affine_by_width(nb::handle query, nb::handle target, std::int64_t match,
                                                   std::int64_t mismatch, std::int64_t gap_open,
                                                   std::int64_t gap_extend, std::int32_t width) {
    return by_width<true>(query, target, match, mismatch, gap_open, gap_extend, width);
}

AlignmentPath profile_traceback_nw_affine_by_width(nb::handle query, nb::handle target, std::int64_t match,
                                                   std::int64_t mismatch, std::int64_t gap_open,
                                                   std::int64_t gap_extend, std::int32_t width) {
    return by_width<false>(query, target, match, mismatch, gap_open, gap_extend, width);
}

}  // namespace quendril::profile_traceback
