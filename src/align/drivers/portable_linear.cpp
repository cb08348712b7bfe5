// Linear-gap score roads of the portable build.
#include "align/drivers/portable_linear.h"

#include <variant>
#include <vector>

#include "align/kernels/closed_form.h"
#include "align/kernels/rowdp.h"
#include "align/kernels/sw_kernels.h"
#include "bindings/errors.h"
#include "input/alignment_pair.h"
#include "input/farrar_preprocess.h"
#include "input/token_arrays.h"

namespace quendril {

namespace {

// Per-symbol profile, no lazy-F variant; the block length is unused there.
constexpr std::int32_t kPerSymbolProfile = 1;
// Every context built in this file gets these two constants, plus 0 and false for the last two
// arguments. The private striped_local and the exported swar_sw_linear_context_* therefore build
// identical contexts.
constexpr std::uint64_t kBlockLength = 64;

// Builds a fresh context of lane type T on the stack from the prepared pair and hands it to the
// given kernel. The context does not outlive this call.
template <class T, class Kernel>
std::int64_t striped_local(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                           Kernel kernel) {
    SwLinearContext<T> context;
    sw_linear_prepared_context<T>(context, pair, match, mismatch, gap, kPerSymbolProfile, kBlockLength, 0, false);
    return kernel(context);
}

// Widths 8 and 16 pick their own lane types, and every other width falls to the int32 kernel. The
// only caller enters with 8, 16 or 32.
std::int64_t striped_local_by_width(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                    std::int64_t gap) {
    switch (pair.width) {
        case 8: return striped_local<std::int8_t>(pair, match, mismatch, gap, swar_sw_linear_striped_score_i8);
        case 16: return striped_local<std::int16_t>(pair, match, mismatch, gap, swar_sw_linear_striped_score_i16);
        default: return striped_local<std::int32_t>(pair, match, mismatch, gap, swar_sw_linear_striped_score_i32);
    }
}

// Tries the closed form on the typed token vectors first and returns its score when it reports
// solved, skipping the DP. std::get throws std::bad_variant_access unless the variant holds
// std::vector<Token>, so Token must match the width chosen at preparation; for example, width 16
// requires std::uint16_t tokens.
template <class Token, class Cell, class ClosedForm, class RowDp>
std::int64_t sw_token_road(const TokenPair& tokens, std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                           ClosedForm closed_form, RowDp row_dp) {
    const auto& query = std::get<std::vector<Token>>(tokens.query);
    const auto& target = std::get<std::vector<Token>>(tokens.target);
    const KnownScore known =
        closed_form(query.data(), query.size(), target.data(), target.size(), match, mismatch, gap);
    if (known.solved) return known.score;
    // Unsolved pairs run the row DP with match, mismatch and gap cast to the cell type of the
    // width; for example, Cell int8_t with match 2 passes 2.
    return row_dp(query.data(), query.size(), target.data(), target.size(),
                  SubstitutionPair<Cell>{static_cast<Cell>(match), static_cast<Cell>(mismatch)},
                  static_cast<Cell>(gap));
}

// Has no closed-form step of its own: the global caller tries nw_closed_form_by_width once before
// choosing a width.
template <class Token, class Cell, class RowDp>
std::int64_t nw_token_road(const TokenPair& tokens, std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                           RowDp row_dp) {
    const auto& query = std::get<std::vector<Token>>(tokens.query);
    const auto& target = std::get<std::vector<Token>>(tokens.target);
    return row_dp(query.data(), query.size(), target.data(), target.size(),
                  SubstitutionPair<Cell>{static_cast<Cell>(match), static_cast<Cell>(mismatch)},
                  static_cast<Cell>(gap));
}

}  // namespace

// The exported striped score functions forward to the shared striped kernels of the same lane
// width.
std::int64_t swar_sw_linear_striped_score_i8(SwLinearContext<std::int8_t>& context) {
    return sw_linear_striped_score_i8(context);
}
std::int64_t swar_sw_linear_striped_score_i16(SwLinearContext<std::int16_t>& context) {
    return sw_linear_striped_score_i16(context);
}
std::int64_t swar_sw_linear_striped_score_i32(SwLinearContext<std::int32_t>& context) {
    return sw_linear_striped_score_i32(context);
}

// The exported context builders use the same profile kind, block length and trailing arguments as
// striped_local. Callers can build a context separately and then score it with the matching
// swar_sw_linear_striped_score_* function.
void swar_sw_linear_context_i8(SwLinearContext<std::int8_t>& context, const AlignmentPair& pair, std::int64_t match,
                               std::int64_t mismatch, std::int64_t gap) {
    sw_linear_prepared_context<std::int8_t>(context, pair, match, mismatch, gap, kPerSymbolProfile, kBlockLength, 0,
                                            false);
}
void swar_sw_linear_context_i16(SwLinearContext<std::int16_t>& context, const AlignmentPair& pair,
                                std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    sw_linear_prepared_context<std::int16_t>(context, pair, match, mismatch, gap, kPerSymbolProfile, kBlockLength,
                                             0, false);
}
void swar_sw_linear_context_i32(SwLinearContext<std::int32_t>& context, const AlignmentPair& pair,
                                std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    sw_linear_prepared_context<std::int32_t>(context, pair, match, mismatch, gap, kPerSymbolProfile, kBlockLength,
                                             0, false);
}

// Tries the closed form first on the byte token arrays and returns its score when solved.
// Otherwise the scalar kernel of the width runs, and any width other than 8, 16, 32 or 64 raises a
// RuntimeError.
std::int64_t sw_linear_scalar_score_by_width(std::uint8_t width, const std::uint8_t* query, std::uint64_t len_q,
                                             const std::uint8_t* target, std::uint64_t len_t, std::int64_t match,
                                             std::int64_t mismatch, std::int64_t gap) {
    const KnownScore known = sw_linear_closed_form(query, len_q, target, len_t, match, mismatch, gap);
    if (known.solved) return known.score;
    switch (width) {
        case 8: return sw_linear_scalar_score_i8(query, len_q, target, len_t, match, mismatch, gap);
        case 16: return sw_linear_scalar_score_i16(query, len_q, target, len_t, match, mismatch, gap);
        case 32: return sw_linear_scalar_score_i32(query, len_q, target, len_t, match, mismatch, gap);
        case 64: return sw_linear_scalar_score_i64(query, len_q, target, len_t, match, mismatch, gap);
        default: throw_runtime_error("unsupported Farrar score width");
    }
}

// Prepares tokens with gap passed as both open and extend scores. The token width then fixes the
// token type, cell type, closed form and row DP together; for example, width 32 gives
// std::uint32_t tokens and std::int32_t cells.
std::int64_t swar_smith_waterman_linear_score(nb::handle query, nb::handle target, std::int64_t match,
                                              std::int64_t mismatch, std::int64_t gap, std::int32_t width) {
    const TokenPair tokens = prepare_token_pair(query, target, match, mismatch, gap, gap, width);
    switch (tokens.width) {
        case 8:
            return sw_token_road<std::uint8_t, std::int8_t>(tokens, match, mismatch, gap, sw_closed_form_u8,
                                                            sw_linear_rowdp_score_i8);
        case 16:
            return sw_token_road<std::uint16_t, std::int16_t>(tokens, match, mismatch, gap, sw_closed_form_u16,
                                                              sw_linear_rowdp_score_i16);
        case 32:
            return sw_token_road<std::uint32_t, std::int32_t>(tokens, match, mismatch, gap, sw_closed_form_u32,
                                                              sw_linear_rowdp_score_i32);
        case 64:
            return sw_token_road<std::uint64_t, std::int64_t>(tokens, match, mismatch, gap, sw_closed_form_u64,
                                                              sw_linear_rowdp_score_i64);
        default: throw_runtime_error("unsupported kernel width");
    }
}

// The closed form runs once here for every width. Only an unsolved pair reaches the width switch
// and its row DP.
std::int64_t swar_needleman_wunsch_linear_score(nb::handle query, nb::handle target, std::int64_t match,
                                                std::int64_t mismatch, std::int64_t gap, std::int32_t width) {
    const TokenPair tokens = prepare_token_pair(query, target, match, mismatch, gap, gap, width);
    const KnownScore known = nw_closed_form_by_width(tokens, match, mismatch, gap);
    if (known.solved) return known.score;
    switch (tokens.width) {
        case 8:
            return nw_token_road<std::uint8_t, std::int8_t>(tokens, match, mismatch, gap, nw_linear_rowdp_score_i8);
        case 16:
            return nw_token_road<std::uint16_t, std::int16_t>(tokens, match, mismatch, gap,
                                                              nw_linear_rowdp_score_i16);
        case 32:
            return nw_token_road<std::uint32_t, std::int32_t>(tokens, match, mismatch, gap,
                                                              nw_linear_rowdp_score_i32);
        case 64:
            return nw_token_road<std::uint64_t, std::int64_t>(tokens, match, mismatch, gap,
                                                              nw_linear_rowdp_score_i64);
        default: throw_runtime_error("unsupported kernel width");
    }
}

// The pair is prepared once and read by both routes below.
std::int64_t swar_sw_linear_farrar_score(nb::handle query, nb::handle target, std::int64_t match,
                                         std::int64_t mismatch, std::int64_t gap, std::int32_t width) {
    const AlignmentPair pair = prepare_alignment_pair(query, target, match, mismatch, gap, gap, width);
    // The striped kernels run only when striped_linear_exact accepts the mismatch and gap scores
    // and the width is 8, 16 or 32; the striped route does not try the closed form. Width 64, or a
    // pair that test rejects, takes the scalar road, which does try the closed form first.
    if (striped_linear_exact(mismatch, gap) && (pair.width == 8 || pair.width == 16 || pair.width == 32)) {
        return striped_local_by_width(pair, match, mismatch, gap);
    }
    return sw_linear_scalar_score_by_width(pair.width, pair.query_tokens.data(), pair.query_tokens.size(),
                                           pair.target_tokens.data(), pair.target_tokens.size(), match, mismatch,
                                           gap);
}

}  // namespace quendril
