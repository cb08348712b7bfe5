// Local affine score of two Python inputs through the scalar Gotoh kernel.
#include "align/drivers/score_drivers.h"
#include "align/kernels/scalar_affine.h"
#include "bindings/errors.h"
#include "input/farrar_preprocess.h"

namespace quendril {

// Builds the alignment pair of the two Python inputs from all four scores and the caller's width.
// It then hands the pair's token codes and lengths to the scalar affine kernel for the lane width
// the pair settled on. That kernel's score is returned unchanged.
std::int64_t profile_traceback_affine_score(nb::handle query, nb::handle target, std::int64_t match_score,
                                            std::int64_t mismatch_score, std::int64_t gap_open_score,
                                            std::int64_t gap_extend_score, std::int32_t width) {
    // The switch below goes by pair.width, not by the width argument, so an automatic width of 0
    // still reaches one of the four kernels.
    const AlignmentPair pair =
        prepare_alignment_pair(query, target, match_score, mismatch_score, gap_open_score, gap_extend_score, width);
    // The tokens are 8-bit codes at every width; only the kernel's lane type changes from case to
    // case.
    const std::uint8_t* q = pair.query_tokens.data();
    const std::uint8_t* t = pair.target_tokens.data();
    const std::uint64_t len_q = pair.query_tokens.size();
    const std::uint64_t len_t = pair.target_tokens.size();
    switch (pair.width) {
        case 8:
            return sw_affine_scalar_score_i8(q, len_q, t, len_t, match_score, mismatch_score, gap_open_score,
                                             gap_extend_score);
        case 16:
            return sw_affine_scalar_score_i16(q, len_q, t, len_t, match_score, mismatch_score, gap_open_score,
                                              gap_extend_score);
        case 32:
            return sw_affine_scalar_score_i32(q, len_q, t, len_t, match_score, mismatch_score, gap_open_score,
                                              gap_extend_score);
        case 64:
            return sw_affine_scalar_score_i64(q, len_q, t, len_t, match_score, mismatch_score, gap_open_score,
                                              gap_extend_score);
        default:
            // Any pair width other than 8, 16, 32 or 64 raises here rather than returning a score.
            throw_runtime_error("unsupported profile traceback width");
    }
}

}  // namespace quendril
