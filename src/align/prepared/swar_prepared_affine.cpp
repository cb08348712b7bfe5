// The portable module's prepared affine score object.
#include "align/prepared/swar_prepared_affine.h"

#include <utility>

#include "align/drivers/nw_pair_scores.h"
#include "align/kernels/context_kernels.h"
#include "align/kernels/nw_kernels.h"
#include "align/kernels/scalar_affine_i64.h"
#include "align/context/striped_profile.h"
#include "align/kernels/sw_kernels.h"
#include "bindings/errors.h"
#include "input/farrar_preprocess.h"

namespace quendril::backend_swar::detail {

namespace {

// Builds the context of lane type T in place and returns it by value, so it can be assigned
// straight into the variant.
template <class T>
AffinePairContext<T> context_of(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                 std::int64_t gap_open, std::int64_t gap_extend) {
    AffinePairContext<T> context;
    affine_pair_context<T>(context, pair, match, mismatch, gap_open, gap_extend);
    return context;
}

// Runs a 64-bit kernel on the kept pair's token arrays and its four scores; the caller passes the
// local or the global kernel as fn.
template <class Fn>
std::int64_t scalar(const ScalarAffinePair& s, Fn fn) {
    return fn(s.pair.query_tokens.data(), s.pair.query_tokens.size(), s.pair.target_tokens.data(),
              s.pair.target_tokens.size(), s.match, s.mismatch, s.gap_open, s.gap_extend);
}

}  // namespace

std::uint8_t prepared_affine_score_tag(const PreparedAffineScore& prepared) noexcept {
    // The index follows the order of the alternatives in SwarAffineScoreVariant, so 0 to 3 name
    // the 8-, 16-, 32-bit and scalar forms.
    return prepared.context.valueless_by_exception() ? 255 : static_cast<std::uint8_t>(prepared.context.index());
}

PreparedAffineScore swar_build_prepared_affine_score(const AlignmentPair& pair, std::int64_t match,
                                                     std::int64_t mismatch, std::int64_t gap_open,
                                                     std::int64_t gap_extend) {
    PreparedAffineScore out;
    // Padding lanes of a striped profile hold the mismatch score; a positive
    // one would raise the local maximum past the true score, so such pairs
    // keep the scalar form at every width.
    const bool striped = mismatch <= 0;
    // Widths 8, 16 and 32 with a mismatch of zero or less return a striped context early. A break,
    // at width 64 or when the mismatch is positive, falls through to the scalar pair below.
    switch (pair.width) {
        case 8:
            if (striped) {
                out.context = context_of<std::int8_t>(pair, match, mismatch, gap_open, gap_extend);
                return out;
            }
            break;
        case 16:
            if (striped) {
                out.context = context_of<std::int16_t>(pair, match, mismatch, gap_open, gap_extend);
                return out;
            }
            break;
        case 32:
            if (striped) {
                out.context = context_of<std::int32_t>(pair, match, mismatch, gap_open, gap_extend);
                return out;
            }
            break;
        case 64: break;
        // Any other width raises before out is given a context.
        default: throw_runtime_error("unsupported SWAR affine score width");
    }
    // The aggregate copies the pair and the four scores into the scalar alternative.
    out.context = ScalarAffinePair{pair, match, mismatch, gap_open, gap_extend};
    return out;
}

PreparedAffineScore swar_prepare_affine_score(nb::handle query, nb::handle target, std::int64_t match,
                                              std::int64_t mismatch, std::int64_t gap_open,
                                              std::int64_t gap_extend, std::int32_t width) {
    // The object is built first, and only then is destroy_alignment_pair called on the local pair,
    // whichever alternative was chosen.
    AlignmentPair pair = prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width);
    PreparedAffineScore out = swar_build_prepared_affine_score(pair, match, mismatch, gap_open, gap_extend);
    destroy_alignment_pair(pair);
    return out;
}

std::int64_t swar_prepared_affine_local_score(PreparedAffineScore& prepared) {
    // std::visit sends each alternative to its own local kernel: the three lane contexts share
    // sw_striped_score, and the scalar pair uses the 64-bit pair kernel.
    return std::visit(
        [](auto& held) -> std::int64_t {
            // The test is resolved at compile time, so the scalar branch is compiled only for
            // ScalarAffinePair and the striped call only for the three contexts.
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, ScalarAffinePair>) {
                return scalar(held, swar_sw_affine_pair_score_i64);
            } else {
                return sw_striped_score(held);
            }
        },
        prepared.context);
}

// The same dispatch as the local score, but with the global (nw) kernels.
std::int64_t swar_prepared_affine_global_score(PreparedAffineScore& prepared) {
    return std::visit(
        [](auto& held) -> std::int64_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, ScalarAffinePair>) {
                return scalar(held, swar_nw_affine_pair_score_i64);
            } else {
                return nw_striped_score(held);
            }
        },
        prepared.context);
}

void register_swar_prepared_affine_score_class(nb::module_& m) {
    // Only the type name is registered here, with no constructor or methods bound to it.
    nb::class_<PreparedAffineScore>(m, "_PreparedAffineScore");
}

}  // namespace quendril::backend_swar::detail
