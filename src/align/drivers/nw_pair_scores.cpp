// One-shot Needleman-Wunsch pair scores and their lane-width dispatchers.
#include "align/drivers/nw_pair_scores.h"

#include "align/context/striped_profile.h"
#include "align/kernels/context_kernels.h"
#include "align/kernels/nw_kernels.h"
#include "align/kernels/closed_form.h"
#include "bindings/errors.h"
#include "input/alignment_pair.h"
#include "input/compact_alphabet.h"

namespace quendril {

namespace {

// Global linear context of one pair: the global closed form first; when it
// does not settle the score and both sides are non-empty, one profile row per
// distinct target symbol, one column offset per target position and the two
// H columns (the global kernel keeps no E vector).
template <class T>
void nw_linear_pair_context(SwLinearContext<T>& context, const AlignmentPair& pair, std::int64_t match,
                            std::int64_t mismatch, std::int64_t gap) {
    // Lane count of one striped vector for cell type T. It sets the query padding and the size of
    // every profile row and H column below.
    constexpr std::uint64_t lanes = kStripedLanes<T>;
    const std::uint8_t* query = pair.query_tokens.data();
    const std::uint8_t* target = pair.target_tokens.data();
    const std::uint64_t len_q = pair.query_tokens.size();
    const std::uint64_t len_t = pair.target_tokens.size();
    context.gap = static_cast<T>(gap);
    context.query_length = len_q;
    context.target_length = len_t;
    // The closed form runs before anything is allocated. When it settles the score, the striped
    // buffers are never built and only known_score and solved are meaningful.
    const KnownScore known = nw_closed_form_score(query, len_q, target, len_t, match, mismatch, gap);
    context.known_score = known.score;
    context.solved = known.solved;
    // A settled score or an empty side both stop here. Filling symbol_row with kAbsentSymbolRow
    // means every byte value maps to "no row", so no lookup finds a profile row that was never
    // built. The profile, offsets and H columns stay empty.
    if (known.solved || len_q == 0 || len_t == 0) {
        context.symbol_row.fill(kAbsentSymbolRow);
        return;
    }
    // Ceiling division splits the query into segments of `lanes` positions. For example, len_q 33
    // with 16 lanes gives 3 segments and a padded row_length of 48, so 15 positions are padding
    // beyond the query's end.
    context.segment_count = (len_q + lanes - 1) / lanes;
    const std::uint64_t row_length = context.segment_count * lanes;
    // Maps each distinct target byte to a dense row index in symbol_row and returns those symbols.
    // The profile then holds one row per symbol that actually occurs in the target, not one per
    // possible byte value.
    const std::vector<std::uint8_t> alphabet = compact_alphabet_u8(target, len_t, context.symbol_row);
    AlignedVector<T> rows = query_profile_by_symbol<T>(query, len_q, alphabet.data(), alphabet.size(),
                                                       static_cast<T>(match), static_cast<T>(mismatch),
                                                       context.segment_count);
    // The profile is moved into the context rather than copied. `rows` is not used after this
    // line.
    aligned_vector_move_assign(context.profile, rows);
    context.column_offsets.resize(static_cast<std::size_t>(len_t));
    // Each target position is resolved once to the start of its symbol's profile row. For example,
    // symbol row 2 with row_length 48 gives offset 96. The kernel can then index the profile per
    // column without looking the symbol up again.
    for (std::uint64_t j = 0; j < len_t; ++j) context.column_offsets[j] = context.symbol_row[target[j]] * row_length;
    // Both H columns have the padded length and start at zero. Only two columns are allocated
    // because the global linear kernel keeps no E vector.
    context.h_prev.assign(static_cast<std::size_t>(row_length), T{0});
    context.h_cur.assign(static_cast<std::size_t>(row_length), T{0});
}

template <class T>
std::int64_t nw_linear_one_shot(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                std::int64_t gap) {
    // A fresh context for each call. Its buffers are released when this function returns, so
    // nothing is shared between calls.
    SwLinearContext<T> context;
    nw_linear_pair_context<T>(context, pair, match, mismatch, gap);
    return nw_striped_score(context);
}

template <class T>
std::int64_t nw_affine_one_shot(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                std::int64_t gap_open, std::int64_t gap_extend) {
    // The affine path reuses the shared affine context builder. Only the kernel call differs from
    // the linear one-shot.
    AffinePairContext<T> context;
    affine_pair_context<T>(context, pair, match, mismatch, gap_open, gap_extend);
    return nw_striped_score(context);
}

}  // namespace

// Picks one of three forms. It returns 2 when the query is empty or its length is not an exact
// multiple of the lanes (it has padding). Otherwise it returns 0 when query and target lengths are
// equal, else 1. For example, with 16 lanes and 2 segments, query 32 with target 32 gives 0, query
// 32 with target 40 gives 1, and query 30 gives 2.
int nw_affine_form_for(std::uint64_t query_length, std::uint64_t target_length, std::uint64_t segment_count,
                       std::uint64_t lanes) {
    if (query_length == 0 || query_length != segment_count * lanes) return 2;
    return query_length == target_length ? 0 : 1;
}

std::int64_t nw_linear_pair_score_i8(const AlignmentPair& pair, std::int64_t match_score,
                                     std::int64_t mismatch_score, std::int64_t gap_score) {
    // The suffix chooses the cell type. Scores are narrowed to that type when the context is
    // built.
    return nw_linear_one_shot<std::int8_t>(pair, match_score, mismatch_score, gap_score);
}
std::int64_t nw_linear_pair_score_i16(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score) {
    return nw_linear_one_shot<std::int16_t>(pair, match_score, mismatch_score, gap_score);
}
std::int64_t nw_linear_pair_score_i32(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score) {
    return nw_linear_one_shot<std::int32_t>(pair, match_score, mismatch_score, gap_score);
}
std::int64_t nw_linear_pair_score_i64(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score) {
    return nw_linear_one_shot<std::int64_t>(pair, match_score, mismatch_score, gap_score);
}

std::int64_t nw_affine_pair_score_i8(const AlignmentPair& pair, std::int64_t match_score,
                                     std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend) {
    return nw_affine_one_shot<std::int8_t>(pair, match_score, mismatch_score, gap_open, gap_extend);
}
std::int64_t nw_affine_pair_score_i16(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend) {
    return nw_affine_one_shot<std::int16_t>(pair, match_score, mismatch_score, gap_open, gap_extend);
}
std::int64_t nw_affine_pair_score_i32(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend) {
    return nw_affine_one_shot<std::int32_t>(pair, match_score, mismatch_score, gap_open, gap_extend);
}
std::int64_t nw_affine_pair_score_i64(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend) {
    return nw_affine_one_shot<std::int64_t>(pair, match_score, mismatch_score, gap_open, gap_extend);
}

std::int64_t nw_linear_pair_score(const AlignmentPair& pair, std::int64_t match_score, std::int64_t mismatch_score,
                                  std::int64_t gap_score) {
    // Only widths 8, 16, 32 and 64 are routed. Any other width goes to the error call with this
    // message.
    switch (pair.width) {
        case 8: return nw_linear_pair_score_i8(pair, match_score, mismatch_score, gap_score);
        case 16: return nw_linear_pair_score_i16(pair, match_score, mismatch_score, gap_score);
        case 32: return nw_linear_pair_score_i32(pair, match_score, mismatch_score, gap_score);
        case 64: return nw_linear_pair_score_i64(pair, match_score, mismatch_score, gap_score);
        default: throw_runtime_error("unsupported global Farrar score width");
    }
}

std::int64_t nw_affine_pair_score(const AlignmentPair& pair, std::int64_t match_score, std::int64_t mismatch_score,
                                  std::int64_t gap_open, std::int64_t gap_extend) {
    // Same width routing as the linear dispatcher, with the affine error message for unknown
    // widths.
    switch (pair.width) {
        case 8: return nw_affine_pair_score_i8(pair, match_score, mismatch_score, gap_open, gap_extend);
        case 16: return nw_affine_pair_score_i16(pair, match_score, mismatch_score, gap_open, gap_extend);
        case 32: return nw_affine_pair_score_i32(pair, match_score, mismatch_score, gap_open, gap_extend);
        case 64: return nw_affine_pair_score_i64(pair, match_score, mismatch_score, gap_open, gap_extend);
        default: throw_runtime_error("unsupported global affine Farrar score width");
    }
}

}  // namespace quendril
