// Striped affine traceback kernels: buffers and first column around the AVX2
// fill, then the walk of the trace bytes.
#include "align/traceback/affine_striped.h"

#include <algorithm>
#include <limits>
#include <string>

#include "align/context/nw_affine_boundary.h"
#include "align/context/striped_profile.h"
#include "align/traceback/affine_traceback.h"
#include "align/traceback/alignment_record.h"
#include "align/traceback/matrix_size.h"

namespace quendril::traceback {

namespace {

// The size of T picks the boundary setup at compile time; only the matching call is compiled.
template <class T>
void nw_boundary(AffinePairContext<T>& context) {
    if constexpr (sizeof(T) == 1) nw_affine_boundary_init_i8(context);
    if constexpr (sizeof(T) == 2) nw_affine_boundary_init_i16(context);
    if constexpr (sizeof(T) == 4) nw_affine_boundary_init_i32(context);
    if constexpr (sizeof(T) == 8) nw_affine_boundary_init_i64(context);
}

// Local and the size of T are both known at compile time, so exactly one fill kernel is called for
// the supported sizes of 1, 2, 4 and 8 bytes.
template <class T, bool Local>
AffineStripedEnd run_fill(const AffineStripedFill<T>& in) {
    if constexpr (Local) {
        if constexpr (sizeof(T) == 1) return sw_affine_striped_fill_i8(in);
        if constexpr (sizeof(T) == 2) return sw_affine_striped_fill_i16(in);
        if constexpr (sizeof(T) == 4) return sw_affine_striped_fill_i32(in);
        if constexpr (sizeof(T) == 8) return sw_affine_striped_fill_i64(in);
    } else {
        if constexpr (sizeof(T) == 1) return nw_affine_striped_fill_i8(in);
        if constexpr (sizeof(T) == 2) return nw_affine_striped_fill_i16(in);
        if constexpr (sizeof(T) == 4) return nw_affine_striped_fill_i32(in);
        if constexpr (sizeof(T) == 8) return nw_affine_striped_fill_i64(in);
    }
}

template <class T, bool Local>
AlignmentPath striped_trace(AffinePairContext<T>& context, const std::uint8_t* query, std::uint64_t len_q,
                            const std::uint8_t* target, std::uint64_t len_t) {
    // An empty side never reaches the fill; the record comes from the gap scores alone.
    if (len_q == 0 || len_t == 0)
        return empty_side_affine_record(len_q, len_t, context.gap_open, context.gap_extend, Local);
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    const std::uint64_t segments = context.segment_count;
    // column_size is the query length padded up to whole segments of lanes. For example, 3
    // segments of 4 lanes give 12 slots.
    const std::uint64_t column_size = segments * lanes;
    const T lane_min = std::numeric_limits<T>::min();

    // byte_at reads target columns up to len_t at a stride of column_size, so the trace holds one
    // column of column_size bytes for each row count that checked_matrix_cells gives for an empty
    // query.
    std::vector<std::uint8_t> trace(checked_cells(checked_matrix_cells(0, len_t), column_size), 0);
    AlignedVector<T> h_flags(column_size, T(0));
    AlignedVector<T> f_seen(column_size, T(0));
    AlignedVector<T> bytes(column_size, T(0));
    AlignedVector<T> valid(column_size, T(0));
    for (std::uint64_t s = 0; s < segments; ++s) {
        // Slot s * lanes + k holds query position k * segments + s. All bits are set for a real
        // position and 0 for padding; for example, with 3 segments, s = 1 and k = 2 is position 7.
        for (std::uint64_t k = 0; k < lanes; ++k) valid[s * lanes + k] = k * segments + s < len_q ? T(-1) : T(0);
    }

    AffineStripedFill<T> in;
    // Minus infinity is needed by the global kernel and, so that the local
    // gap states start as in the full matrix, by positive local gap scores.
    in.guarded = !Local || context.gap_open > 0 || context.gap_extend > 0;
    if constexpr (Local) {
        // Local H of column 0 starts at zero in every lane.
        context.h_prev.assign(column_size, T(0));
        // E(i, 1) opens from H(i, 0) = 0; the unguarded form starts at 0, which
        // only differs below 0, where a local cell never takes it.
        context.e.assign(column_size, in.guarded ? context.gap_open : T(0));
        context.h_cur.assign(column_size, T(0));
    } else {
        nw_boundary(context);
        // The global start values of h_prev and e come from nw_boundary; h_cur starts at the lane
        // minimum.
        context.h_cur.assign(column_size, lane_min);
    }
    // The fill gets raw pointers into the context and the local buffers, so none of them may be
    // resized until run_fill returns.
    in.profile = context.profile.data();
    in.offsets = context.column_offsets.data();
    in.len_q = len_q;
    in.len_t = len_t;
    in.segments = segments;
    in.gap_open = context.gap_open;
    in.gap_extend = context.gap_extend;
    in.h_prev = context.h_prev.data();
    in.h_cur = context.h_cur.data();
    in.e = context.e.data();
    in.h_flags = h_flags.data();
    in.f_seen = f_seen.data();
    in.column_bytes = bytes.data();
    in.valid = valid.data();
    in.trace = trace.data();
    // The fill returns the score and the 1-based end cell that the walk starts from.
    const AffineStripedEnd end = run_fill<T, Local>(in);
    return affine_striped_trace_walk(query, len_q, target, len_t, trace.data(), end.score, end.query_end,
                                     end.target_end, Local, segments, lanes);
}

}  // namespace

AlignmentPath affine_striped_trace_walk(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                        std::uint64_t len_t, const std::uint8_t* trace, std::int64_t score,
                                        std::uint64_t query_end, std::uint64_t target_end, bool local,
                                        std::uint64_t segments, std::uint64_t lanes) {
    std::string ops;
    ops.reserve(len_q + len_t);
    std::uint64_t q = query_end, t = target_end;
    auto byte_at = [&](std::uint64_t qq, std::uint64_t tt) {
        // Turns a 1-based query position into its striped slot: segment (qq - 1) % segments, lane
        // (qq - 1) / segments, the layout of valid. For example, with 3 segments, qq = 8 is
        // segment 1, lane 2.
        return trace[tt * segments * lanes + ((qq - 1) % segments) * lanes + (qq - 1) / segments];
    };
    enum class State { m, v, h } state = State::m;
    for (;;) {
        // At a border the global walk adds the remaining t insertions and q deletions, which come
        // first once the string is reversed, and drops any pending gap state. The local walk just
        // stops.
        if (q == 0 || t == 0) {
            if (!local) {
                ops.append(t, 'I');
                ops.append(q, 'D');
                q = t = 0;
            }
            break;
        }
        const std::uint8_t b = byte_at(q, t);
        if (state == State::m) {
            const std::uint8_t source = b & 3;
            // Source 0 marks the start cell of a local alignment.
            if (source == 0) break;
            if (source == 1) {
                ops.push_back(query[q - 1] == target[t - 1] ? '=' : 'X');
                --q;
                --t;
            } else {
                state = source == 2 ? State::v : State::h;
            }
        } else if (state == State::v) {
            ops.push_back('D');
            --q;
            // At q = 0 the state is left as it is, because the border check at the top of the loop
            // ends the walk.
            if (q != 0) state = (b & kTraceVerticalExtends) != 0 ? State::v : State::m;
        } else {
            ops.push_back('I');
            --t;
            if (t != 0) state = (b & kTraceHorizontalExtends) != 0 ? State::h : State::m;
        }
    }
    std::reverse(ops.begin(), ops.end());
    // After the walk, q and t are the start cell, paired with the fill's end cell.
    return make_alignment_record(score, q, query_end, t, target_end, ops.data(), ops.size());
}

// Each width gets a local (sw) and a global (nw) entry point over its context.
#define QUENDRIL_AFFINE_STRIPED_TRACE(suffix, T)                                                                   \
    AlignmentPath sw_affine_striped_trace_##suffix(AffinePairContext<T>& context, const std::uint8_t* query,     \
                                                   std::uint64_t len_q, const std::uint8_t* target,              \
                                                   std::uint64_t len_t) {                                        \
        return striped_trace<T, true>(context, query, len_q, target, len_t);                                     \
    }                                                                                                              \
    AlignmentPath nw_affine_striped_trace_##suffix(AffinePairContext<T>& context, const std::uint8_t* query,     \
                                                   std::uint64_t len_q, const std::uint8_t* target,              \
                                                   std::uint64_t len_t) {                                        \
        return striped_trace<T, false>(context, query, len_q, target, len_t);                                    \
    }
QUENDRIL_AFFINE_STRIPED_TRACE(i8, std::int8_t)
QUENDRIL_AFFINE_STRIPED_TRACE(i16, std::int16_t)
QUENDRIL_AFFINE_STRIPED_TRACE(i32, std::int32_t)
QUENDRIL_AFFINE_STRIPED_TRACE(i64, std::int64_t)
#undef QUENDRIL_AFFINE_STRIPED_TRACE

}  // namespace quendril::traceback
