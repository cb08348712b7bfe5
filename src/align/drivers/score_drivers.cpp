// Pairwise score drivers of smith_waterman_score and needleman_wunsch_score.
#include "align/drivers/score_drivers.h"

#include <variant>

#include "align/drivers/nw_pair_scores.h"
#include "align/drivers/portable_affine.h"
#include "align/drivers/portable_linear.h"
#include "align/drivers/sw_pair_scores.h"
#include "align/drivers/wide_route.h"
#include "align/kernels/antidiagonal.h"
#include "align/kernels/closed_form.h"
#include "align/kernels/nw_kernels.h"
#include "align/kernels/scalar_affine.h"
#include "align/kernels/sw_kernels.h"
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "input/farrar_preprocess.h"
#include "input/token_arrays.h"

namespace quendril {

namespace {

// Minimum lane width of a str by its storage kind.
std::uint32_t str_width_floor(nb::handle object) {
    // Reads the storage kind CPython chose for the str. A 1-byte string gives 8, a 2-byte one 16
    // and a 4-byte one 32, so "abé" gives 8 and a string holding an emoji gives 32. Callers must
    // have checked that the object is a str.
    switch (PyUnicode_KIND(object.ptr())) {
        case PyUnicode_1BYTE_KIND: return 8;
        case PyUnicode_2BYTE_KIND: return 16;
        case PyUnicode_4BYTE_KIND: return 32;
        // An unknown storage kind raises a type error rather than yielding a width.
        default: throw_type_error("unsupported Python Unicode storage kind");
    }
}

// An explicit width on the linear striped road may not be narrower than the
// storage of a str input (the target is examined first, then the query).
void check_str_width_floor(nb::handle query, nb::handle target, std::int32_t width) {
    // Width 0 is the automatic choice, so no floor is enforced for it.
    if (width == 0) return;
    // The floor is the widest storage among the str sides. A non-str side adds nothing, so with
    // two non-str inputs the floor stays 0 and any width passes.
    std::uint32_t floor = 0;
    for (nb::handle side : {target, query}) {
        if (PyUnicode_Check(side.ptr())) {
            const std::uint32_t side_floor = str_width_floor(side);
            floor = side_floor > floor ? side_floor : floor;
        }
    }
    // Example: a 1-byte query and a 2-byte target give floor 16, so width 8 raises a ValueError
    // and width 16 passes. A negative width, cast back to unsigned, is at least 2^31 and passes.
    if (static_cast<std::uint32_t>(width) < floor) {
        throw_value_error("width cannot be narrower than the automatically selected kernel width");
    }
}

// Local closed form, then the anti-diagonal kernel, on tokens of one width.
template <class Token, class Lane, class ClosedForm, class Kernel>
std::int64_t sw_positive_gap(const TokenPair& pair, std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                             ClosedForm closed_form, Kernel kernel) {
    // std::get throws if the variant holds another token type, so Token must match the width case
    // the caller's switch picked.
    const auto& query = std::get<std::vector<Token>>(pair.query);
    const auto& target = std::get<std::vector<Token>>(pair.target);
    // The closed form reports whether it solved the pair. Only unsolved pairs pay for the
    // anti-diagonal kernel.
    const KnownScore known = closed_form(query.data(), query.size(), target.data(), target.size(), match, mismatch, gap);
    if (known.solved) return known.score;
    // The three scores reach the kernel in the lane type, so at width 8 they are passed as int8_t.
    return kernel(query.data(), query.size(), target.data(), target.size(), static_cast<Lane>(match),
                  static_cast<Lane>(mismatch), static_cast<Lane>(gap));
}

// Global anti-diagonal kernel on tokens of one width.
template <class Token, class Lane, class Kernel>
std::int64_t nw_positive_gap(const TokenPair& pair, std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                             Kernel kernel) {
    const auto& query = std::get<std::vector<Token>>(pair.query);
    const auto& target = std::get<std::vector<Token>>(pair.target);
    // No closed form is tried here, because the global caller runs nw_closed_form_by_width before
    // choosing this template.
    return kernel(query.data(), query.size(), target.data(), target.size(), static_cast<Lane>(match),
                  static_cast<Lane>(mismatch), static_cast<Lane>(gap));
}

}  // namespace

// Tries its roads in a fixed order: the portable backend, then the wide route, then a road chosen
// by the sign of the gap score. The first road that answers ends the call.
std::int64_t smith_waterman_linear_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                         std::int64_t mismatch_score, std::int64_t gap_score, std::int32_t width) {
    if (backend_portable_alignment()) {
        return swar_smith_waterman_linear_score(query, target, match_score, mismatch_score, gap_score, width);
    }
    // An empty result means the wide route did not take the pair. The false argument selects the
    // local form, and the linear gap is passed as both open and extend.
    if (auto wide = wide_pair_score(false, query, target, match_score, mismatch_score, gap_score, gap_score, width)) {
        return *wide;
    }
    // A positive gap builds token pairs at the input's own width and never reaches the str width
    // floor check or the striped kernels below.
    if (gap_score > 0) {
        // Positive gaps: token pair, closed form, anti-diagonal kernel.
        const TokenPair pair =
            prepare_token_pair(query, target, match_score, mismatch_score, gap_score, gap_score, width);
        switch (pair.width) {
            case 8:
                return sw_positive_gap<std::uint8_t, std::int8_t>(pair, match_score, mismatch_score, gap_score,
                                                                 sw_closed_form_u8, sw_antidiagonal_score_i8);
            case 16:
                return sw_positive_gap<std::uint16_t, std::int16_t>(pair, match_score, mismatch_score, gap_score,
                                                                   sw_closed_form_u16, sw_antidiagonal_score_i16);
            case 32:
                return sw_positive_gap<std::uint32_t, std::int32_t>(pair, match_score, mismatch_score, gap_score,
                                                                   sw_closed_form_u32, sw_antidiagonal_score_i32);
            case 64:
                return sw_positive_gap<std::uint64_t, std::int64_t>(pair, match_score, mismatch_score, gap_score,
                                                                   sw_closed_form_u64, sw_antidiagonal_score_i64);
            // Token pairs of any other width raise.
            default: throw_runtime_error("unsupported kernel width");
        }
    }
    // Only zero or negative gaps reach the floor check, which runs before the alignment pair is
    // built. A width of 8 with a 4-byte str input raises here.
    check_str_width_floor(query, target, width);
    const AlignmentPair pair =
        prepare_alignment_pair(query, target, match_score, mismatch_score, gap_score, gap_score, width);
    // An explicit width is the road the caller asked for; an automatic one
    // may start narrower.
    if (width == 0) return sw_linear_pair_score_narrow_first(pair, match_score, mismatch_score, gap_score);
    return sw_linear_pair_score(pair, match_score, mismatch_score, gap_score);
}

// Same order as the linear core, except that positive gaps go to the scalar Gotoh driver and no
// str width floor is checked.
std::int64_t smith_waterman_affine_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                         std::int64_t mismatch_score, std::int64_t gap_open_score,
                                         std::int64_t gap_extend_score, std::int32_t width) {
    if (backend_portable_alignment()) {
        return swar_smith_waterman_affine_score(query, target, match_score, mismatch_score, gap_open_score,
                                                gap_extend_score, width);
    }
    if (auto wide = wide_pair_score(false, query, target, match_score, mismatch_score, gap_open_score,
                                    gap_extend_score, width)) {
        return *wide;
    }
    // One positive score is enough. Open 0 with extend 1 also takes the scalar road.
    if (gap_open_score > 0 || gap_extend_score > 0) {
        return profile_traceback_affine_score(query, target, match_score, mismatch_score, gap_open_score,
                                              gap_extend_score, width);
    }
    const AlignmentPair pair =
        prepare_alignment_pair(query, target, match_score, mismatch_score, gap_open_score, gap_extend_score, width);
    // An automatic width may first run in 8-bit lanes and resume wider. An explicit width runs the
    // striped kernel of the pair's width directly.
    if (width == 0) {
        return sw_affine_pair_score_narrow_first(pair, match_score, mismatch_score, gap_open_score, gap_extend_score);
    }
    return sw_affine_pair_score(pair, match_score, mismatch_score, gap_open_score, gap_extend_score);
}

// Global counterpart of the local linear core, with the same road order. The closed form here is
// tried once, before any width switch.
std::int64_t needleman_wunsch_linear_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                           std::int64_t mismatch_score, std::int64_t gap_score, std::int32_t width) {
    if (backend_portable_alignment()) {
        return swar_needleman_wunsch_linear_score(query, target, match_score, mismatch_score, gap_score, width);
    }
    // The true argument selects the global form on the wide route.
    if (auto wide = wide_pair_score(true, query, target, match_score, mismatch_score, gap_score, gap_score, width)) {
        return *wide;
    }
    if (gap_score > 0) {
        const TokenPair pair =
            prepare_token_pair(query, target, match_score, mismatch_score, gap_score, gap_score, width);
        // A solved pair returns at once, whatever its width, and never reaches a kernel.
        const KnownScore known = nw_closed_form_by_width(pair, match_score, mismatch_score, gap_score);
        if (known.solved) return known.score;
        switch (pair.width) {
            case 8:
                return nw_positive_gap<std::uint8_t, std::int8_t>(pair, match_score, mismatch_score, gap_score,
                                                                 nw_antidiagonal_score_i8);
            case 16:
                return nw_positive_gap<std::uint16_t, std::int16_t>(pair, match_score, mismatch_score, gap_score,
                                                                   nw_antidiagonal_score_i16);
            case 32:
                return nw_positive_gap<std::uint32_t, std::int32_t>(pair, match_score, mismatch_score, gap_score,
                                                                   nw_antidiagonal_score_i32);
            case 64:
                return nw_positive_gap<std::uint64_t, std::int64_t>(pair, match_score, mismatch_score, gap_score,
                                                                   nw_antidiagonal_score_i64);
            // Token pairs of any other width raise.
            default: throw_runtime_error("unsupported kernel width");
        }
    }
    // Zero or negative gaps are checked against the str floor and then take the global striped
    // road at the pair's width. There is no narrow-first start for the global score.
    check_str_width_floor(query, target, width);
    const AlignmentPair pair =
        prepare_alignment_pair(query, target, match_score, mismatch_score, gap_score, gap_score, width);
    return nw_linear_pair_score(pair, match_score, mismatch_score, gap_score);
}

// No scalar road here: positive open or extend scores also run the global
// striped affine kernels.
std::int64_t needleman_wunsch_affine_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                           std::int64_t mismatch_score, std::int64_t gap_open_score,
                                           std::int64_t gap_extend_score, std::int32_t width) {
    if (backend_portable_alignment()) {
        return swar_needleman_wunsch_affine_score(query, target, match_score, mismatch_score, gap_open_score,
                                                  gap_extend_score, width);
    }
    if (auto wide = wide_pair_score(true, query, target, match_score, mismatch_score, gap_open_score,
                                    gap_extend_score, width)) {
        return *wide;
    }
    // Every open and extend sign reaches this one global affine road once the wide route declines
    // the pair.
    const AlignmentPair pair =
        prepare_alignment_pair(query, target, match_score, mismatch_score, gap_open_score, gap_extend_score, width);
    return nw_affine_pair_score(pair, match_score, mismatch_score, gap_open_score, gap_extend_score);
}

std::int64_t smith_waterman_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                  std::int64_t mismatch_score, std::int64_t gap_open_score,
                                  std::int64_t gap_extend_score, std::int32_t width) {
    // Equal open and extend scores make affine gaps linear. Open -2 with extend -2 goes to the
    // linear core with gap -2, while open -5 with extend -1 goes to the affine core.
    if (gap_open_score == gap_extend_score) {
        return smith_waterman_linear_score(query, target, match_score, mismatch_score, gap_open_score, width);
    }
    return smith_waterman_affine_score(query, target, match_score, mismatch_score, gap_open_score, gap_extend_score,
                                       width);
}

std::int64_t needleman_wunsch_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                    std::int64_t mismatch_score, std::int64_t gap_open_score,
                                    std::int64_t gap_extend_score, std::int32_t width) {
    // The same split as the local entry: equal scores take the linear core with that score as the
    // gap.
    if (gap_open_score == gap_extend_score) {
        return needleman_wunsch_linear_score(query, target, match_score, mismatch_score, gap_open_score, width);
    }
    return needleman_wunsch_affine_score(query, target, match_score, mismatch_score, gap_open_score,
                                         gap_extend_score, width);
}

}  // namespace quendril
