// Prepared Farrar objects: a finished kernel context of one lane width, kept
// so that one scoring problem can be scored again and again without
// converting its inputs or building profiles.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "align/context/affine_context.h"
#include "align/context/linear_context.h"

namespace quendril {
struct AlignmentPair;
}  // namespace quendril

namespace quendril::backend_avx2 {
struct SimdOps;  // the AVX2 operations policy; only names the instantiation here
}  // namespace quendril::backend_avx2

namespace quendril::farrar_fixed_kernel::detail {

// Alternatives 0 to 3 are the 8-, 16-, 32- and 64-bit lane contexts; a
// variant left valueless by a failed copy reads as index 255, and visiting it
// raises "std::visit: variant is valueless".
using SwLinearContextVariant = std::variant<SwLinearContext<std::int8_t>, SwLinearContext<std::int16_t>,
                                            SwLinearContext<std::int32_t>, SwLinearContext<std::int64_t>>;
using AffinePairContextVariant = std::variant<AffinePairContext<std::int8_t>, AffinePairContext<std::int16_t>,
                                              AffinePairContext<std::int32_t>, AffinePairContext<std::int64_t>>;

template <class Variant>
std::uint8_t prepared_index(const Variant& variant) noexcept {
    return variant.valueless_by_exception() ? 255 : static_cast<std::uint8_t>(variant.index());
}

// Local linear-gap pair (Smith-Waterman), linear gaps only.
template <class Ops>
struct PreparedScore {
    SwLinearContextVariant context;
};

// The two sides of a pair whose gap scores are positive, for the scalar road
// of the local affine score (the striped kernel lets such gaps start at a
// border for free, the one-shot score does not). Empty otherwise.
struct PositiveGapPair {
    std::uint8_t lane_width = 0;                 // 0: not kept
    std::vector<std::uint8_t> query_tokens;
    std::vector<std::uint8_t> target_tokens;
    std::int64_t match = 0;
    std::int64_t mismatch = 0;
    std::int64_t gap_open = 0;
    std::int64_t gap_extend = 0;
};

// Affine-gap pair, local or global: the global builder also caches the first
// column templates; every object scores in both modes.
template <class Ops>
struct PreparedAffineScore {
    AffinePairContextVariant context;
    PositiveGapPair positive_gaps;
};

using PreparedScoreAvx2 = PreparedScore<backend_avx2::SimdOps>;
using PreparedAffineScoreAvx2 = PreparedAffineScore<backend_avx2::SimdOps>;

// Builders: the context of the pair's lane width (8 -> 0, 16 -> 1, 32 -> 2,
// 64 -> 3); another width raises RuntimeError "unsupported Farrar score
// width" / "unsupported affine Farrar score width". The linear builder takes
// the automatic profile with the per-position preference of repeated scoring.
PreparedScoreAvx2 build_prepared_score(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                       std::int64_t gap);
PreparedAffineScoreAvx2 build_prepared_affine_score_sw(const AlignmentPair& pair, std::int64_t match,
                                                       std::int64_t mismatch, std::int64_t gap_open,
                                                       std::int64_t gap_extend);
PreparedAffineScoreAvx2 build_prepared_affine_score_nw(const AlignmentPair& pair, std::int64_t match,
                                                       std::int64_t mismatch, std::int64_t gap_open,
                                                       std::int64_t gap_extend);

// Scoring: the striped kernel of the held width on the stored context; only
// the work vectors change. A valueless object raises std::bad_variant_access.
std::int64_t visit_prepared_score_sw(PreparedScoreAvx2& prepared);
std::int64_t visit_prepared_affine_score_sw(PreparedAffineScoreAvx2& prepared);
std::int64_t visit_prepared_affine_score_nw(PreparedAffineScoreAvx2& prepared);
// The local score that smith_waterman_score gives: positive gap scores take
// the scalar Gotoh kernel on the kept tokens, the rest the striped kernel.
std::int64_t prepared_affine_local_score(PreparedAffineScoreAvx2& prepared);

}  // namespace quendril::farrar_fixed_kernel::detail
