// Building and scoring the portable build's prepared linear local score.
#include "align/prepared/swar_prepared_linear.h"

#include "align/drivers/portable_linear.h"
#include "bindings/errors.h"
#include "input/farrar_preprocess.h"

namespace quendril::backend_swar::detail {

// The variant index is chosen by width and by whether the striped kernels are exact for these
// scores.
PreparedSmithWatermanFarrarScore swar_build_prepared_score(const AlignmentPair& pair, std::int64_t match,
                                                           std::int64_t mismatch, std::int64_t gap) {
    PreparedSmithWatermanFarrarScore prepared;
    // When striped_linear_exact is false, every supported width falls through to the scalar pair.
    const bool striped = striped_linear_exact(mismatch, gap);
    switch (pair.width) {
        case 8:
            if (striped) {
                // emplace<0> builds the 8-bit context in place and the kernel fills it. The index
                // must match the lane type that the filling function takes, and the same holds at
                // 1 and 2.
                swar_sw_linear_context_i8(prepared.score.emplace<0>(), pair, match, mismatch, gap);
                return prepared;
            }
            break;
        case 16:
            if (striped) {
                swar_sw_linear_context_i16(prepared.score.emplace<1>(), pair, match, mismatch, gap);
                return prepared;
            }
            break;
        case 32:
            if (striped) {
                swar_sw_linear_context_i32(prepared.score.emplace<2>(), pair, match, mismatch, gap);
                return prepared;
            }
            break;
        // Width 64 always uses the scalar pair.
        case 64: break;
        default: throw_runtime_error("unsupported Farrar score width");
    }
    // The scalar alternative keeps its own copy of the pair and the three scores.
    prepared.score.emplace<3>(ScalarLinearPair{pair, match, mismatch, gap});
    return prepared;
}

namespace {

// One overload for each alternative; std::visit below picks it by overload resolution, so a new
// alternative needs its own overload to compile.
std::int64_t score_of(SwLinearContext<std::int8_t>& context) { return swar_sw_linear_striped_score_i8(context); }
std::int64_t score_of(SwLinearContext<std::int16_t>& context) { return swar_sw_linear_striped_score_i16(context); }
std::int64_t score_of(SwLinearContext<std::int32_t>& context) { return swar_sw_linear_striped_score_i32(context); }
std::int64_t score_of(ScalarLinearPair& kept) {
    const AlignmentPair& pair = kept.pair;
    // The pair's width goes to the scalar kernel, so the scalar alternative scores in the
    // arithmetic of its width.
    return sw_linear_scalar_score_by_width(pair.width, pair.query_tokens.data(), pair.query_tokens.size(),
                                           pair.target_tokens.data(), pair.target_tokens.size(), kept.match,
                                           kept.mismatch, kept.gap);
}

}  // namespace

std::int64_t swar_prepared_score(PreparedSmithWatermanFarrarScore& prepared) {
    // The score comes from whichever alternative the build stored; the contexts' work vectors are
    // the only state the call changes.
    return std::visit([](auto& alternative) { return score_of(alternative); }, prepared.score);
}

}  // namespace quendril::backend_swar::detail

namespace quendril::prepared {

using backend_swar::detail::PreparedSmithWatermanFarrarScore;

PreparedSmithWatermanFarrarScore swar_prepare_smith_waterman_farrar_score(nb::handle query, nb::handle target,
                                                                          std::int64_t match, std::int64_t mismatch,
                                                                          std::int64_t gap_open,
                                                                          std::int64_t gap_extend,
                                                                          std::int32_t width) {
    // After this check gap_open is the only gap score, and it is passed as both open and extend to
    // the pair preparation.
    if (gap_open != gap_extend) require_linear_gaps();
    const AlignmentPair pair = prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_open, width);
    // The single gap score becomes the linear gap of the built object.
    return backend_swar::detail::swar_build_prepared_score(pair, match, mismatch, gap_open);
}

std::int64_t swar_smith_waterman_farrar_score_prepared(PreparedSmithWatermanFarrarScore& prepared) {
    return backend_swar::detail::swar_prepared_score(prepared);
}

void register_swar_prepared_score_class(nb::module_& m) {
    // Only the type is registered, with no constructor or methods bound here.
    nb::class_<PreparedSmithWatermanFarrarScore>(m, "_PreparedSmithWatermanFarrarScore");
}

}  // namespace quendril::prepared
