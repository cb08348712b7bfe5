// The baseline side of the striped global linear traceback: context,
// buffers and first column around the backend's fill, then the walk.
#include "align/traceback/linear_striped.h"

#include <algorithm>

#include "align/context/affine_context.h"
#include "align/context/nw_affine_boundary.h"
#include "align/context/striped_profile.h"
#include "align/traceback/linear_striped_buffers.h"
#include "align/traceback/matrix_size.h"
#include "align/traceback/trace_buffer.h"
#include "bindings/errors.h"

namespace quendril::traceback {

namespace {

// Maps a lane type to its width-specific context builder and fill. g is passed as both gap
// arguments of the affine pair context, and run reads only gap_open from it.
template <class T>
struct Engine;
template <>
struct Engine<std::int8_t> {
    static void context(AffinePairContext<std::int8_t>& c, const AlignmentPair& p, std::int64_t a, std::int64_t b,
                        std::int64_t g) {
        affine_pair_context_i8(c, p, a, b, g, g);
        // The boundary init runs after the pair context it initialises.
        nw_affine_boundary_init_i8(c);
    }
    static std::int64_t fill(const LinearStripedFill<std::int8_t>& in) { return nw_linear_striped_fill_i8(in); }
};
template <>
struct Engine<std::int16_t> {
    static void context(AffinePairContext<std::int16_t>& c, const AlignmentPair& p, std::int64_t a,
                        std::int64_t b, std::int64_t g) {
        affine_pair_context_i16(c, p, a, b, g, g);
        nw_affine_boundary_init_i16(c);
    }
    static std::int64_t fill(const LinearStripedFill<std::int16_t>& in) { return nw_linear_striped_fill_i16(in); }
};
template <>
struct Engine<std::int32_t> {
    static void context(AffinePairContext<std::int32_t>& c, const AlignmentPair& p, std::int64_t a,
                        std::int64_t b, std::int64_t g) {
        affine_pair_context_i32(c, p, a, b, g, g);
        nw_affine_boundary_init_i32(c);
    }
    static std::int64_t fill(const LinearStripedFill<std::int32_t>& in) { return nw_linear_striped_fill_i32(in); }
};
template <>
struct Engine<std::int64_t> {
    static void context(AffinePairContext<std::int64_t>& c, const AlignmentPair& p, std::int64_t a,
                        std::int64_t b, std::int64_t g) {
        affine_pair_context_i64(c, p, a, b, g, g);
        nw_affine_boundary_init_i64(c);
    }
    static std::int64_t fill(const LinearStripedFill<std::int64_t>& in) { return nw_linear_striped_fill_i64(in); }
};

template <class T>
LinearStripedAlignment run(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                           std::int64_t gap) {
    const std::uint8_t* query = pair.query_tokens.data();
    const std::uint8_t* target = pair.target_tokens.data();
    const std::uint64_t len_q = pair.query_tokens.size();
    const std::uint64_t len_t = pair.target_tokens.size();
    constexpr std::uint64_t lanes = kStripedLanes<T>;

    AffinePairContext<T> context;
    Engine<T>::context(context, pair, match, mismatch, gap);
    const std::uint64_t segments = context.segment_count;
    // Query position p lives in segment p % segments at lane p / segments, at index (p % segments)
    // * lanes + p / segments. With 3 segments and 4 lanes, p = 7 sits in segment 1, lane 2, index
    // 6.
    const std::uint64_t column_size = segments * lanes;
    context.h_cur.assign(column_size, T(0));
    AlignedVector<T> sources(column_size, T(0));
    AlignedVector<T> valid(column_size, T(0));
    for (std::uint64_t s = 0; s < segments; ++s) {
        // All-ones marks a lane that holds a real query position and zero marks padding. The
        // fill's lazy correction masks its updates with this, so padding never takes a new
        // direction.
        for (std::uint64_t k = 0; k < lanes; ++k) valid[s * lanes + k] = k * segments + s < len_q ? T(-1) : T(0);
    }
    // Block 0 and the bytes of lanes past the query end are never read.
    TraceBuffer trace(checked_cells(checked_matrix_cells(0, len_t), column_size));

    LinearStripedFill<T> in;
    in.profile = context.profile.data();
    in.offsets = context.column_offsets.data();
    in.len_q = len_q;
    in.len_t = len_t;
    in.segments = segments;
    // The single linear gap score reaches the fill as the context's gap_open.
    in.gap = context.gap_open;
    in.h_prev = context.h_prev.data();
    in.h_cur = context.h_cur.data();
    in.sources = sources.data();
    in.valid = valid.data();
    in.trace = trace.data();
    LinearStripedAlignment out;
    // The fill returns H(len_q, len_t) and leaves one direction byte per real cell in trace.
    out.score = Engine<T>::fill(in);

    const std::uint8_t* bytes = trace.data();
    std::string& ops = out.operations;
    ops.reserve(len_q + len_t);
    std::uint64_t q = len_q, t = len_t;
    while (q != 0 && t != 0) {
        // Reads block t at the striped slot of query position q - 1. Code 1 is diagonal, 2 is up
        // ('D'), and any other byte is left ('I').
        switch (bytes[t * column_size + ((q - 1) % segments) * lanes + (q - 1) / segments]) {
            case 1:
                --q;
                --t;
                ops.push_back(query[q] == target[t] ? '=' : 'X');
                break;
            case 2:
                --q;
                ops.push_back('D');
                break;
            default:
                --t;
                ops.push_back('I');
                break;
        }
    }
    // Once one side is exhausted, the rest is forced: leftover target symbols are insertions and
    // leftover query symbols are deletions. Only one of t and q can be nonzero here. They are
    // appended end first, like the walk's ops.
    ops.append(t, 'I');
    ops.append(q, 'D');
    // The walk built ops end first; reversing puts them in alignment order.
    std::reverse(ops.begin(), ops.end());
    return out;
}

}  // namespace

LinearStripedAlignment nw_linear_striped_alignment(const AlignmentPair& pair, std::int64_t match,
                                                   std::int64_t mismatch, std::int64_t gap) {
    // The pair's width picks the lane type. Any width other than 8, 16, 32 or 64 throws.
    switch (pair.width) {
        case 8: return run<std::int8_t>(pair, match, mismatch, gap);
        case 16: return run<std::int16_t>(pair, match, mismatch, gap);
        case 32: return run<std::int32_t>(pair, match, mismatch, gap);
        case 64: return run<std::int64_t>(pair, match, mismatch, gap);
        default: throw_runtime_error("unsupported profile traceback width");
    }
}

}  // namespace quendril::traceback
