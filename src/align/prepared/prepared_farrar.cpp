// Building and scoring the prepared Farrar pair objects.
#include "align/prepared/prepared_farrar.h"

#include "align/context/striped_profile.h"
#include "align/kernels/context_kernels.h"
#include "align/kernels/nw_kernels.h"
#include "align/kernels/scalar_affine.h"
#include "align/kernels/sw_kernels.h"
#include "align/prepared/nw_affine_prepared_context.h"
#include "bindings/errors.h"
#include "input/alignment_pair.h"

namespace quendril::farrar_fixed_kernel::detail {

namespace {

// Repeated scoring: the automatic profile, blocks of 64, no lazy-F variant.
constexpr std::int32_t kProfileMode = 0;
// The block length passed to every linear context builder.
constexpr std::uint64_t kBlockLength = 64;
// Zero selects no lazy-F variant for every width.
constexpr std::int32_t kLazyFMode = 0;

// Both affine builders: the context of the pair's width from `make_*`, and
// the tokens of a positive-gap pair for the scalar local road.
template <class Local8, class Local16, class Local32, class Local64>
PreparedAffineScoreAvx2 build_affine(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                     std::int64_t gap_open, std::int64_t gap_extend, Local8 make8, Local16 make16,
                                     Local32 make32, Local64 make64) {
    // The pair's width picks which variant alternative is emplaced, and only that alternative's
    // make function runs.
    PreparedAffineScoreAvx2 prepared;
    switch (pair.width) {
        case 8: make8(prepared.context.emplace<0>(), pair, match, mismatch, gap_open, gap_extend); break;
        case 16: make16(prepared.context.emplace<1>(), pair, match, mismatch, gap_open, gap_extend); break;
        case 32: make32(prepared.context.emplace<2>(), pair, match, mismatch, gap_open, gap_extend); break;
        case 64: make64(prepared.context.emplace<3>(), pair, match, mismatch, gap_open, gap_extend); break;
        // Any width other than 8, 16, 32 or 64 raises before the tokens are kept.
        default: throw_runtime_error("unsupported affine Farrar score width");
    }
    // Tokens are kept when either gap score is positive. For example, open -5 and extend 2 keeps
    // them because extend is above zero, while open -5 and extend -1 leaves lane_width at 0.
    if (gap_open > 0 || gap_extend > 0) {
        PositiveGapPair& kept = prepared.positive_gaps;
        kept.query_tokens = pair.query_tokens;
        kept.target_tokens = pair.target_tokens;
        kept.match = match;
        kept.mismatch = mismatch;
        kept.gap_open = gap_open;
        kept.gap_extend = gap_extend;
        // Setting a nonzero lane width marks the tokens as kept; widths 8 to 64 fit in its byte.
        kept.lane_width = pair.width;
    }
    return prepared;
}

}  // namespace

// Emplacing a new alternative replaces the default one; the 16- and 32-bit builders take one more
// argument, true, that the 8- and 64-bit builders do not.
PreparedScoreAvx2 build_prepared_score(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                       std::int64_t gap) {
    PreparedScoreAvx2 prepared;
    switch (pair.width) {
        case 8:
            sw_linear_prepared_context_i8(prepared.context.emplace<0>(), pair, match, mismatch, gap, kProfileMode,
                                          kBlockLength, kLazyFMode);
            break;
        case 16:
            sw_linear_prepared_context_i16(prepared.context.emplace<1>(), pair, match, mismatch, gap, kProfileMode,
                                           kBlockLength, kLazyFMode, true);
            break;
        case 32:
            sw_linear_prepared_context_i32(prepared.context.emplace<2>(), pair, match, mismatch, gap, kProfileMode,
                                           kBlockLength, kLazyFMode, true);
            break;
        case 64:
            sw_linear_prepared_context_i64(prepared.context.emplace<3>(), pair, match, mismatch, gap, kProfileMode,
                                           kBlockLength, kLazyFMode);
            break;
        // Raises for a width outside 8, 16, 32 and 64, leaving the default-built context unused.
        default: throw_runtime_error("unsupported Farrar score width");
    }
    return prepared;
}

// The local and global builders share build_affine and differ only in the four per-width make
// functions passed in.
PreparedAffineScoreAvx2 build_prepared_affine_score_sw(const AlignmentPair& pair, std::int64_t match,
                                                       std::int64_t mismatch, std::int64_t gap_open,
                                                       std::int64_t gap_extend) {
    return build_affine(pair, match, mismatch, gap_open, gap_extend, affine_pair_context_i8, affine_pair_context_i16,
                        affine_pair_context_i32, affine_pair_context_i64);
}

// The global make functions fill the same affine context types as the local ones.
PreparedAffineScoreAvx2 build_prepared_affine_score_nw(const AlignmentPair& pair, std::int64_t match,
                                                       std::int64_t mismatch, std::int64_t gap_open,
                                                       std::int64_t gap_extend) {
    return build_affine(pair, match, mismatch, gap_open, gap_extend, nw_affine_prepared_context_i8,
                        nw_affine_prepared_context_i16, nw_affine_prepared_context_i32,
                        nw_affine_prepared_context_i64);
}

// Dispatches on the held alternative; a valueless variant makes std::visit throw
// std::bad_variant_access.
std::int64_t visit_prepared_score_sw(PreparedScoreAvx2& prepared) {
    return std::visit([](auto& context) { return sw_striped_score(context); }, prepared.context);
}

// Always the striped local kernel, even when positive gap tokens were kept.
std::int64_t visit_prepared_affine_score_sw(PreparedAffineScoreAvx2& prepared) {
    return std::visit(
        [](auto& context) {
            return sw_striped_score(context);
        },
        prepared.context);
}

// The global striped kernel on the held context.
std::int64_t visit_prepared_affine_score_nw(PreparedAffineScoreAvx2& prepared) {
    return std::visit([](auto& context) { return nw_striped_score(context); }, prepared.context);
}

// Only an object that has both kept tokens and a held context takes the scalar kernel; every other
// case goes to the striped visit.
std::int64_t prepared_affine_local_score(PreparedAffineScoreAvx2& prepared) {
    const PositiveGapPair& kept = prepared.positive_gaps;
    // A lane width of 0 means no tokens were kept, which happens when both gap scores are at most
    // zero, so the striped kernel gives the score.
    if (kept.lane_width == 0) return visit_prepared_affine_score_sw(prepared);
    // A valueless variant is sent to the visit, so it raises the same error as the other scoring
    // functions.
    if (prepared.context.valueless_by_exception()) return visit_prepared_affine_score_sw(prepared);
    const std::uint8_t* q = kept.query_tokens.data();
    const std::uint8_t* t = kept.target_tokens.data();
    const std::uint64_t nq = kept.query_tokens.size();
    const std::uint64_t nt = kept.target_tokens.size();
    // The kept lane width picks the scalar kernel of the same integer width; for example width 16
    // with gap scores 1 and 1 runs sw_affine_scalar_score_i16 on the kept tokens.
    switch (kept.lane_width) {
        case 8: return sw_affine_scalar_score_i8(q, nq, t, nt, kept.match, kept.mismatch, kept.gap_open, kept.gap_extend);
        case 16:
            return sw_affine_scalar_score_i16(q, nq, t, nt, kept.match, kept.mismatch, kept.gap_open, kept.gap_extend);
        case 32:
            return sw_affine_scalar_score_i32(q, nq, t, nt, kept.match, kept.mismatch, kept.gap_open, kept.gap_extend);
        // Width 64, the only other width a builder keeps, lands here.
        default:
            return sw_affine_scalar_score_i64(q, nq, t, nt, kept.match, kept.mismatch, kept.gap_open, kept.gap_extend);
    }
}

}  // namespace quendril::farrar_fixed_kernel::detail
