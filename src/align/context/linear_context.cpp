// Construction and release of the linear-gap kernel contexts.
#include "align/context/linear_context.h"

#include "align/context/striped_profile.h"
#include "align/kernels/closed_form.h"
#include "input/alignment_pair.h"

namespace quendril {

namespace {

// Frees the pair context's buffers by swapping them with empty temporaries. known_score, solved,
// symbol_row and the other scalars stay as they were.
template <class T>
void release(SwLinearContext<T>& context) noexcept {
    AlignedVector<T>().swap(context.e);
    AlignedVector<T>().swap(context.h_cur);
    AlignedVector<T>().swap(context.h_prev);
    AlignedVector<T>().swap(context.profile);
    std::vector<std::uint64_t>().swap(context.column_offsets);
}

// Alphabet size above which a prepared (repeatedly scored) context prefers
// one profile row per target position.
template <class T>
constexpr std::uint64_t position_profile_threshold() {
    // This threshold is read only in automatic mode for 16- and 32-bit lanes: 31 symbols at 16
    // bits, 47 at 32.
    return sizeof(T) == 2 ? 31 : 47;
}

// Expects a freshly reset context. The closed form runs first; the profile, offsets and work
// vectors follow only when it leaves the pair unsolved and both sides are non-empty.
template <class T>
void build(SwLinearContext<T>& context, const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
           std::int64_t gap, std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode,
           bool prefer_position_profile) {
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    const std::uint8_t* query = pair.query_tokens.data();
    const std::uint8_t* target = pair.target_tokens.data();
    context.gap = static_cast<T>(gap);
    context.query_length = pair.query_tokens.size();
    context.target_length = pair.target_tokens.size();
    context.lazy_f_mode = lazy_f_mode;
    const std::uint64_t query_length = context.query_length;
    const std::uint64_t target_length = context.target_length;

    // Computed before any allocation, so a pair the closed form settles costs no profile build.
    const KnownScore known =
        sw_linear_closed_form(query, query_length, target, target_length, match, mismatch, gap);
    context.known_score = known.score;
    context.solved = known.solved;
    // Solved or empty pairs keep segment_count 0 and all buffers empty; known_score and solved
    // carry the whole result.
    if (known.solved || query_length == 0 || target_length == 0) {
        context.symbol_row.fill(kAbsentSymbolRow);
        return;
    }

    context.segment_count = (query_length + lanes - 1) / lanes;
    // The target alphabet and symbol_row are built even when a per-position or per-block profile
    // is chosen below.
    const std::vector<std::uint8_t> alphabet = compact_alphabet_u8(target, target_length, context.symbol_row);
    context.column_offsets.reserve(static_cast<std::size_t>(target_length));
    const std::uint64_t row_length = context.segment_count * lanes;
    const T match_t = static_cast<T>(match);
    const T mismatch_t = static_cast<T>(mismatch);

    // 1 and 4 are per symbol, 2 per position, 3 per block; automatic picks per
    // position at 16 and 32 bits for short targets with large alphabets, and
    // for prepared contexts whose alphabet passes the threshold.
    bool by_position = profile_mode == 2;
    // For example, a 16-bit context with a 200-token target and 150 distinct symbols gives 200 >
    // 127 and 4 x 150 = 600 >= 3 x 200 = 600, so it goes per position. With
    // prefer_position_profile, 32 symbols also suffice, since 32 > 31. Automatic 8- and 64-bit
    // contexts stay per symbol.
    if (profile_mode == 0 && (sizeof(T) == 2 || sizeof(T) == 4)) {
        const std::uint64_t symbols = alphabet.size();
        by_position = (target_length > 127 && 4 * symbols >= 3 * target_length) ||
                      (symbols > position_profile_threshold<T>() && prefer_position_profile);
    }

    // Mode 3 takes precedence over by_position, and the block builder supplies both the profile
    // and the offsets.
    if (profile_mode == 3) {
        StripedProfile<T> blocks = query_profile_by_block<T>(query, query_length, target, target_length, match_t,
                                                             mismatch_t, context.segment_count, block_size);
        aligned_vector_move_assign(context.profile, blocks.profile);
        // Replaces the offset vector reserved above with the builder's own.
        context.column_offsets = std::move(blocks.column_offsets);
    } else if (by_position) {
        // Passing the target as the symbol list gives one row per position, so position j's row
        // starts at j * row_length.
        AlignedVector<T> rows = query_profile_by_symbol<T>(query, query_length, target, target_length, match_t,
                                                           mismatch_t, context.segment_count);
        aligned_vector_move_assign(context.profile, rows);
        for (std::uint64_t j = 0; j < target_length; ++j) context.column_offsets.push_back(j * row_length);
    } else {
        AlignedVector<T> rows = query_profile_by_symbol<T>(query, query_length, alphabet.data(), alphabet.size(),
                                                           match_t, mismatch_t, context.segment_count);
        aligned_vector_move_assign(context.profile, rows);
        // A position's offset is its symbol's row times row_length; row 2 with row_length 48 gives
        // 96.
        for (std::uint64_t j = 0; j < target_length; ++j) {
            context.column_offsets.push_back(context.symbol_row[target[j]] * row_length);
        }
    }
    context.h_prev.resize(row_length);
    context.h_cur.resize(row_length);
    context.e.resize(row_length);
}

}  // namespace

// This template sits behind the fixed-width entry points: release, reset to defaults, build, and
// on any exception release again and rethrow.
template <class T>
void sw_linear_prepared_context(SwLinearContext<T>& context, const AlignmentPair& pair, std::int64_t match,
                                std::int64_t mismatch, std::int64_t gap, std::int32_t profile_mode,
                                std::uint64_t block_size, std::int32_t lazy_f_mode, bool prefer_position_profile) {
    release(context);
    // The reset clears known_score, solved and segment_count, so a solved or empty pair never
    // inherits an earlier pair's profile state.
    context = SwLinearContext<T>{};
    try {
        build(context, pair, match, mismatch, gap, profile_mode, block_size, lazy_f_mode, prefer_position_profile);
    } catch (...) {
        release(context);
        throw;
    }
}

template void sw_linear_prepared_context<std::int8_t>(SwLinearContext<std::int8_t>&, const AlignmentPair&,
                                                      std::int64_t, std::int64_t, std::int64_t, std::int32_t,
                                                      std::uint64_t, std::int32_t, bool);
template void sw_linear_prepared_context<std::int16_t>(SwLinearContext<std::int16_t>&, const AlignmentPair&,
                                                       std::int64_t, std::int64_t, std::int64_t, std::int32_t,
                                                       std::uint64_t, std::int32_t, bool);
template void sw_linear_prepared_context<std::int32_t>(SwLinearContext<std::int32_t>&, const AlignmentPair&,
                                                       std::int64_t, std::int64_t, std::int64_t, std::int32_t,
                                                       std::uint64_t, std::int32_t, bool);
template void sw_linear_prepared_context<std::int64_t>(SwLinearContext<std::int64_t>&, const AlignmentPair&,
                                                       std::int64_t, std::int64_t, std::int64_t, std::int32_t,
                                                       std::uint64_t, std::int32_t, bool);

// The 8- and 64-bit entry points pass false. Only 16- and 32-bit callers choose
// prefer_position_profile, and those are the only widths whose automatic mode reads it.
void sw_linear_prepared_context_i8(SwLinearContext<std::int8_t>& context, const AlignmentPair& pair,
                                   std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                   std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode) {
    sw_linear_prepared_context(context, pair, match, mismatch, gap, profile_mode, block_size, lazy_f_mode, false);
}
void sw_linear_prepared_context_i16(SwLinearContext<std::int16_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                    std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode,
                                    bool prefer_position_profile) {
    sw_linear_prepared_context(context, pair, match, mismatch, gap, profile_mode, block_size, lazy_f_mode,
                               prefer_position_profile);
}
void sw_linear_prepared_context_i32(SwLinearContext<std::int32_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                    std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode,
                                    bool prefer_position_profile) {
    sw_linear_prepared_context(context, pair, match, mismatch, gap, profile_mode, block_size, lazy_f_mode,
                               prefer_position_profile);
}
void sw_linear_prepared_context_i64(SwLinearContext<std::int64_t>& context, const AlignmentPair& pair,
                                    std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                    std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode) {
    sw_linear_prepared_context(context, pair, match, mismatch, gap, profile_mode, block_size, lazy_f_mode, false);
}

// Each destroy frees only the buffers; the context can be built again afterwards.
void destroy_sw_linear_context_i8(SwLinearContext<std::int8_t>& context) noexcept { release(context); }
void destroy_sw_linear_context_i16(SwLinearContext<std::int16_t>& context) noexcept { release(context); }
void destroy_sw_linear_context_i32(SwLinearContext<std::int32_t>& context) noexcept { release(context); }
void destroy_sw_linear_context_i64(SwLinearContext<std::int64_t>& context) noexcept { release(context); }

}  // namespace quendril
