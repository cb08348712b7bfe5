// Construction and release of the affine pair contexts.
#include "align/context/affine_context.h"

#include "align/context/striped_profile.h"
#include "input/alignment_pair.h"

namespace quendril {

namespace {

// Frees each buffer by swapping it with an empty temporary, whose destructor then releases the old
// storage. Scalar fields and symbol_row are left as they are, so a released context still reports
// its old lengths and gap scores.
template <class T>
void release(AffinePairContext<T>& context) noexcept {
    AlignedVector<T>().swap(context.nw_e_boundary);
    AlignedVector<T>().swap(context.nw_h_boundary);
    AlignedVector<T>().swap(context.e);
    AlignedVector<T>().swap(context.h_cur);
    AlignedVector<T>().swap(context.h_prev);
    AlignedVector<T>().swap(context.profile);
    std::vector<std::uint64_t>().swap(context.column_offsets);
}

// Expects a freshly reset context, so every vector starts empty and segment_count starts at 0.
template <class T>
void build(AffinePairContext<T>& context, const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
           std::int64_t gap_open, std::int64_t gap_extend) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    context.gap_open = static_cast<T>(gap_open);
    context.gap_extend = static_cast<T>(gap_extend);
    context.query_length = pair.query_tokens.size();
    context.target_length = pair.target_tokens.size();
    // With an empty side nothing is allocated: symbol_row marks every symbol absent, segment_count
    // stays 0, and profile, column_offsets and the work vectors stay empty.
    if (context.query_length == 0 || context.target_length == 0) {
        context.symbol_row.fill(kAbsentSymbolRow);
        return;
    }
    const std::uint8_t* target = pair.target_tokens.data();
    // Rounds up so every query position gets a slot. With, say, 16 lanes, a 37-token query gives
    // (37 + 15) / 16 = 3 segments.
    context.segment_count = (context.query_length + lanes - 1) / lanes;
    // symbol_row, filled by this call, is what the column offsets below index with each target
    // token. Only symbols in the returned alphabet get a profile row.
    const std::vector<std::uint8_t> alphabet = compact_alphabet_u8(target, context.target_length, context.symbol_row);
    AlignedVector<T> rows = query_profile_by_symbol<T>(pair.query_tokens.data(), context.query_length,
                                                       alphabet.data(), alphabet.size(), static_cast<T>(match),
                                                       static_cast<T>(mismatch), context.segment_count);
    aligned_vector_move_assign(context.profile, rows);
    // This is the length of one profile row and of each work vector. Continuing the example, 3
    // segments of 16 lanes give 48, and the 11 slots past the 37 query positions are padding.
    const std::uint64_t row_length = context.segment_count * lanes;
    context.column_offsets.reserve(static_cast<std::size_t>(context.target_length));
    // Records where each target position's profile row starts, so a token whose symbol sits on row
    // 2 gets offset 2 * 48 = 96.
    for (std::uint64_t j = 0; j < context.target_length; ++j) {
        context.column_offsets.push_back(context.symbol_row[target[j]] * row_length);
    }
    context.h_prev.resize(row_length);
    context.h_cur.resize(row_length);
    context.e.resize(row_length);
}

}  // namespace

template <class T>
void affine_pair_context(AffinePairContext<T>& context, const AlignmentPair& pair, std::int64_t match,
                         std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
    // Release frees the old buffers first. The assignment then resets lengths, gap scores,
    // segment_count and symbol_row, so nothing from an earlier pair survives into an empty-side
    // result.
    release(context);
    context = AffinePairContext<T>{};
    // If build throws, the catch frees whatever was allocated and rethrows. Scalars that build had
    // already set keep their new values.
    try {
        build(context, pair, match, mismatch, gap_open, gap_extend);
    } catch (...) {
        release(context);
        throw;
    }
}

// These four instantiations match the extern declarations in the header, so other files link to
// them instead of instantiating their own.
template void affine_pair_context<std::int8_t>(AffinePairContext<std::int8_t>&, const AlignmentPair&, std::int64_t,
                                               std::int64_t, std::int64_t, std::int64_t);
template void affine_pair_context<std::int16_t>(AffinePairContext<std::int16_t>&, const AlignmentPair&,
                                                std::int64_t, std::int64_t, std::int64_t, std::int64_t);
template void affine_pair_context<std::int32_t>(AffinePairContext<std::int32_t>&, const AlignmentPair&,
                                                std::int64_t, std::int64_t, std::int64_t, std::int64_t);
template void affine_pair_context<std::int64_t>(AffinePairContext<std::int64_t>&, const AlignmentPair&,
                                                std::int64_t, std::int64_t, std::int64_t, std::int64_t);

void affine_pair_context_i8(AffinePairContext<std::int8_t>& context, const AlignmentPair& pair, std::int64_t match,
                            std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
    affine_pair_context(context, pair, match, mismatch, gap_open, gap_extend);
}
void affine_pair_context_i16(AffinePairContext<std::int16_t>& context, const AlignmentPair& pair,
                             std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                             std::int64_t gap_extend) {
    affine_pair_context(context, pair, match, mismatch, gap_open, gap_extend);
}
void affine_pair_context_i32(AffinePairContext<std::int32_t>& context, const AlignmentPair& pair,
                             std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                             std::int64_t gap_extend) {
    affine_pair_context(context, pair, match, mismatch, gap_open, gap_extend);
}
void affine_pair_context_i64(AffinePairContext<std::int64_t>& context, const AlignmentPair& pair,
                             std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                             std::int64_t gap_extend) {
    affine_pair_context(context, pair, match, mismatch, gap_open, gap_extend);
}

// Only the buffers are freed; the object can be passed to affine_pair_context_i8 again.
void destroy_affine_pair_context_i8(AffinePairContext<std::int8_t>& context) noexcept { release(context); }
void destroy_affine_pair_context_i16(AffinePairContext<std::int16_t>& context) noexcept { release(context); }
void destroy_affine_pair_context_i32(AffinePairContext<std::int32_t>& context) noexcept { release(context); }
void destroy_affine_pair_context_i64(AffinePairContext<std::int64_t>& context) noexcept { release(context); }

}  // namespace quendril
