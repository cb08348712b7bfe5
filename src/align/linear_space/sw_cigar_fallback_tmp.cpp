// Stand-in for the traceback subsystem's local CIGAR core until it lands: a
// scalar local Gotoh traceback (checkpointed, so it walks the same path as a
// full matrix of trace bytes) on the alignment pair.
#include "align/linear_space/sw_cigar_fallback.h"

#include "align/linear_space/checkpoint_cigar.h"
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "input/farrar_preprocess.h"

namespace quendril::traceback {

// Prepares the alignment pair from the Python query and target, then sends its tokens and scores
// to the checkpointed affine local traceback for the lane width the pair reports, returning that
// engine's CIGAR text.
std::string smith_waterman_cigar_core(nanobind::handle query, nanobind::handle target, std::int64_t match,
                                      std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend,
                                      std::int32_t width) {
    // The backend check runs before the inputs are converted, so a missing backend raises before
    // any input error can.
    require_backend();
    const AlignmentPair pair = prepare_alignment_pair(query, target, match, mismatch, gap_open, gap_extend, width);
    const std::uint8_t* q = pair.query_tokens.data();
    const std::uint8_t* t = pair.target_tokens.data();
    const std::uint64_t m = pair.query_tokens.size();
    const std::uint64_t n = pair.target_tokens.size();
    using namespace linear_space;
    // The int64 scores are narrowed to each width's type with plain casts and no range check here,
    // so they rely on the width that prepare_alignment_pair chose.
    switch (pair.width) {
        case 8:
            return sw_affine_checkpointed_cigar_i8(q, m, t, n, std::int8_t(match), std::int8_t(mismatch),
                                                   std::int8_t(gap_open), std::int8_t(gap_extend));
        case 16:
            return sw_affine_checkpointed_cigar_i16(q, m, t, n, std::int16_t(match), std::int16_t(mismatch),
                                                    std::int16_t(gap_open), std::int16_t(gap_extend));
        case 32:
            return sw_affine_checkpointed_cigar_i32(q, m, t, n, std::int32_t(match), std::int32_t(mismatch),
                                                    std::int32_t(gap_open), std::int32_t(gap_extend));
        case 64:
            // 64-bit lanes take the int64 scores unchanged.
            return sw_affine_checkpointed_cigar_i64(q, m, t, n, match, mismatch, gap_open, gap_extend);
        default:
            // Any width other than 8, 16, 32 or 64 raises this error.
            throw_runtime_error("unsupported profile traceback width");
    }
}

}  // namespace quendril::traceback
