// Affine score, path and CIGAR roads of the portable module.
#include "align/drivers/portable_affine.h"

#include <optional>
#include <utility>

#include "align/drivers/nw_pair_scores.h"
#include "align/drivers/path_entries.h"
#include "align/drivers/score_drivers.h"
#include "align/drivers/sw_pair_scores.h"
#include "align/kernels/scalar_affine_i64.h"
#include "align/traceback/affine_full_matrix.h"
#include "align/traceback/aligned_sides.h"
#include "align/traceback/full_matrix_linear.h"
#include "bindings/errors.h"
#include "input/alignment_pair.h"
#include "input/farrar_preprocess.h"
#include "input/token_arrays.h"

namespace quendril {

namespace {

// Owns a prepared AlignmentPair for one scope and passes it to destroy_alignment_pair when the
// scope ends. The pair is released on every return, including when a kernel below raises the
// unsupported-width RuntimeError.
struct HeldAlignmentPair {
    AlignmentPair pair;
    ~HeldAlignmentPair() { destroy_alignment_pair(pair); }
};
// Same scoped ownership for a TokenPair, released through destroy_token_pair. The path functions
// keep it alive until build_alignment_result has finished reading its symbols.
struct HeldTokenPair {
    TokenPair pair;
    ~HeldTokenPair() { destroy_token_pair(pair); }
};

// The striped local kernels of this module are the packed-word ones; below
// 64 bits the gap scores fit the lane, so they fit 32 bits too.
std::int64_t local_striped(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                           std::int64_t gap_open, std::int64_t gap_extend) {
    // Dispatches on the lane width fixed when the pair was prepared. Widths 8, 16 and 32 go to the
    // packed-word wrappers defined below, which narrow the gap scores to 32 bits. Width 64 goes to
    // the scalar 64-bit kernel with all scores kept at 64 bits. Any other width raises a
    // RuntimeError.
    switch (pair.width) {
        case 8: return swar_sw_affine_pair_score_i8(pair, match, mismatch, gap_open, gap_extend);
        case 16: return swar_sw_affine_pair_score_i16(pair, match, mismatch, gap_open, gap_extend);
        case 32: return swar_sw_affine_pair_score_i32(pair, match, mismatch, gap_open, gap_extend);
        case 64:
            // The scalar kernel takes the raw token buffers and their lengths rather than the pair
            // itself, and keeps the gap scores at full 64-bit range.
            return swar_sw_affine_pair_score_i64(pair.query_tokens.data(), pair.query_tokens.size(),
                                                 pair.target_tokens.data(), pair.target_tokens.size(), match,
                                                 mismatch, gap_open, gap_extend);
        default: throw_runtime_error("unsupported SWAR affine Farrar score width");
    }
}

// Padding lanes of the striped profile hold the mismatch score; a positive one
// lets them grow past the query's end and raise the maximum.
bool striped_local_exact(std::int64_t mismatch) { return mismatch <= 0; }

// Equal open and extend scores are treated as a linear gap. The path and CIGAR functions then pass
// gap_open alone as the linear gap score, so gap_extend is never read on that route; for example,
// open -3 and extend -3 give a linear gap of -3.
bool is_linear(std::int64_t gap_open, std::int64_t gap_extend) { return gap_open == gap_extend; }

}  // namespace

// The std::int32_t casts rest on the rule stated above local_striped: below 64 bits the gap scores
// fit the lane, so they fit 32 bits. Match and mismatch pass through unchanged at 64 bits.
std::int64_t swar_sw_affine_pair_score_i8(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                          std::int64_t gap_open, std::int64_t gap_extend) {
    return sw_affine_pair_score_i8(pair, match, mismatch, std::int32_t(gap_open), std::int32_t(gap_extend));
}
// Same narrowing of the two gap scores for the 16-bit striped kernel.
std::int64_t swar_sw_affine_pair_score_i16(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                           std::int64_t gap_open, std::int64_t gap_extend) {
    return sw_affine_pair_score_i16(pair, match, mismatch, std::int32_t(gap_open), std::int32_t(gap_extend));
}
// Same narrowing of the two gap scores for the 32-bit striped kernel.
std::int64_t swar_sw_affine_pair_score_i32(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                                           std::int64_t gap_open, std::int64_t gap_extend) {
    return sw_affine_pair_score_i32(pair, match, mismatch, std::int32_t(gap_open), std::int32_t(gap_extend));
}

// Only all-non-positive gap scores with a non-positive mismatch reach the striped kernels. For
// example, open -5, extend -1, mismatch -2 is scored striped, while extend +1 or mismatch +1
// diverts to profile_traceback_affine_score.
std::int64_t swar_smith_waterman_affine_score(nb::handle query, nb::handle target, std::int64_t match,
                                              std::int64_t mismatch, std::int64_t gap_open,
                                              std::int64_t gap_extend, std::int32_t width) {
    if (gap_open > 0 || gap_extend > 0 || !striped_local_exact(mismatch)) {
        return profile_traceback_affine_score(query, target, match, mismatch, gap_open, gap_extend, width);
    }
    // The pair is prepared only on the striped route, and the holder frees it after local_striped
    // returns its score.
    const HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width)};
    return local_striped(held.pair, match, mismatch, gap_open, gap_extend);
}

// Unlike swar_smith_waterman_affine_score, gap signs are not tested, so positive gap scores still
// reach the striped kernels. Only a positive mismatch leaves this route, because of the padding
// lanes described above striped_local_exact.
std::int64_t swar_sw_affine_farrar_score(nb::handle query, nb::handle target, std::int64_t match,
                                         std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                         std::int32_t width) {
    if (!striped_local_exact(mismatch)) {
        return profile_traceback_affine_score(query, target, match, mismatch, gap_open, gap_extend, width);
    }
    const HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width)};
    return local_striped(held.pair, match, mismatch, gap_open, gap_extend);
}

// There is no sign test on the global route: every score combination goes to the global kernel of
// the pair's width. Widths 8, 16 and 32 get the 64-bit gap scores without a cast, width 64 gets
// the scalar kernel on the raw tokens, and any other width raises a RuntimeError.
std::int64_t swar_needleman_wunsch_affine_score(nb::handle query, nb::handle target, std::int64_t match,
                                                std::int64_t mismatch, std::int64_t gap_open,
                                                std::int64_t gap_extend, std::int32_t width) {
    const HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width)};
    const AlignmentPair& pair = held.pair;
    switch (pair.width) {
        case 8: return nw_affine_pair_score_i8(pair, match, mismatch, gap_open, gap_extend);
        case 16: return nw_affine_pair_score_i16(pair, match, mismatch, gap_open, gap_extend);
        case 32: return nw_affine_pair_score_i32(pair, match, mismatch, gap_open, gap_extend);
        case 64:
            return swar_nw_affine_pair_score_i64(pair.query_tokens.data(), pair.query_tokens.size(),
                                                 pair.target_tokens.data(), pair.target_tokens.size(), match,
                                                 mismatch, gap_open, gap_extend);
        default: throw_runtime_error("unsupported SWAR global affine Farrar score width");
    }
}

// Linear gaps go to the linear full-matrix local engine with gap_open as the single gap score.
// Every other gap pair goes to the affine dispatcher keyed by the requested width.
AlignmentPath swar_smith_waterman_path_info(nb::handle query, nb::handle target, std::int64_t match,
                                            std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                            std::int32_t width) {
    if (is_linear(gap_open, gap_extend)) {
        return profile_traceback_sw_path(query, target, match, mismatch, gap_open, width);
    }
    return profile_traceback::profile_traceback_sw_affine_by_width(query, target, match, mismatch, gap_open,
                                                                   gap_extend, width);
}

// Global counterpart of swar_smith_waterman_path_info, with the same linear test and the same use
// of gap_open as the linear gap score.
AlignmentPath swar_needleman_wunsch_path_info(nb::handle query, nb::handle target, std::int64_t match,
                                              std::int64_t mismatch, std::int64_t gap_open,
                                              std::int64_t gap_extend, std::int32_t width) {
    if (is_linear(gap_open, gap_extend)) {
        return profile_traceback_nw_path_info(query, target, match, mismatch, gap_open, width);
    }
    return profile_traceback::profile_traceback_nw_affine_by_width(query, target, match, mismatch, gap_open,
                                                                   gap_extend, width);
}

// The token pair holds the inputs' own symbols for the aligned sides; the
// engine converts the inputs again into its alignment pair.
AlignmentResult swar_smith_waterman_path(nb::handle query, nb::handle target, std::int64_t match,
                                         std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                         std::int32_t width) {
    // The token pair is built first and outlives the path call. The path function converts the
    // same handles again into its own pair, so each input is converted twice per call.
    const HeldTokenPair tokens{prepare_token_pair(query, target, match, mismatch, gap_open, gap_extend, width)};
    const AlignmentPath path =
        swar_smith_waterman_path_info(query, target, match, mismatch, gap_open, gap_extend, width);
    return traceback::build_alignment_result(tokens.pair, path);
}

AlignmentResult swar_needleman_wunsch_path(nb::handle query, nb::handle target, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                           std::int32_t width) {
    // Same order as the local path: the tokens are held while the global path is computed and then
    // joined with it into the result.
    const HeldTokenPair tokens{prepare_token_pair(query, target, match, mismatch, gap_open, gap_extend, width)};
    const AlignmentPath path =
        swar_needleman_wunsch_path_info(query, target, match, mismatch, gap_open, gap_extend, width);
    return traceback::build_alignment_result(tokens.pair, path);
}

// One prepared pair serves both routes. Linear gaps take sw_linear_pair_cigar with gap_open;
// affine gaps take the traceback by width with no known score (std::nullopt), so the traceback
// computes the score itself.
std::string swar_smith_waterman_cigar_core(nb::handle query, nb::handle target, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                           std::int32_t width) {
    const HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width)};
    const AlignmentPair& pair = held.pair;
    if (is_linear(gap_open, gap_extend)) return sw_linear_pair_cigar(pair, match, mismatch, gap_open);
    // The CIGAR string is moved out of the temporary TracebackCigar instead of being copied.
    return std::move(sw_affine_traceback_by_width(pair, match, mismatch, gap_open, gap_extend, std::nullopt).cigar);
}

std::string swar_nw_cigar(nb::handle query, nb::handle target, std::int64_t match, std::int64_t mismatch,
                          std::int64_t gap_open, std::int64_t gap_extend, std::int32_t width) {
    const HeldAlignmentPair held{prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width)};
    // Global split, same as the local one: linear gaps go to nw_linear_pair_cigar with gap_open,
    // the rest to the global affine traceback with no known score.
    if (is_linear(gap_open, gap_extend)) return nw_linear_pair_cigar(held.pair, match, mismatch, gap_open);
    return std::move(
        nw_affine_traceback_by_width(held.pair, match, mismatch, gap_open, gap_extend, std::nullopt).cigar);
}

}  // namespace quendril
