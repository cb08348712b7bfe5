// One-shot Smith-Waterman pair scores and their lane-width dispatchers.
#include "align/drivers/sw_pair_scores.h"

#include "align/drivers/narrow_first.h"
#include "align/kernels/sw_kernels.h"
#include "bindings/errors.h"
#include "input/alignment_pair.h"

namespace quendril {

namespace {

// Linear one-shots build the context as the score roads do: automatic
// profile, blocks of 64, lazy_f_mode 0, no preference for position rows.
template <class T, class Kernel>
std::int64_t linear_pair_score(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                               std::int64_t gap, Kernel kernel) {
    // The context is filled from the pair and the scores before the kernel runs, and the kernel
    // receives only the context.
    SwLinearContext<T> context;
    sw_linear_prepared_context<T>(context, pair, match, mismatch, gap, 0, 64, 0, false);
    return kernel(context);
}

template <class T, class Kernel>
std::int64_t affine_pair_score(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                               std::int64_t gap_open, std::int64_t gap_extend, Kernel kernel) {
    // The affine context carries its own column offsets, and the kernel receives them as a pointer
    // and count alongside the context.
    AffinePairContext<T> context;
    affine_pair_context<T>(context, pair, match, mismatch, gap_open, gap_extend);
    return kernel(context, context.column_offsets.data(), context.column_offsets.size());
}

// The wide part of a narrow-first linear score: the pair's own context from
// the column where the narrow pass stopped.
template <class T, class Resume>
std::int64_t linear_resume(const SwLinearContext<std::int8_t>& narrow, NarrowRun run, std::int64_t gap,
                           Resume resume) {
    // Only the gap is set by hand. widen and hand_over fill the rest of the wide context from the
    // narrow one, in that order, before the resume runs.
    SwLinearContext<T> wide;
    wide.gap = static_cast<T>(gap);
    narrow_first::widen(narrow, wide);
    narrow_first::hand_over(narrow, wide);
    // The result is the larger of the best seen in the finished narrow columns and the best from
    // the resumed columns. A narrow best of 40 and a resumed best of 130 give 130.
    return std::max(run.best, resume(wide, run.columns));
}

template <class T, class Resume>
std::int64_t affine_resume(const AffinePairContext<std::int8_t>& narrow, NarrowRun run, std::int64_t gap_open,
                           std::int64_t gap_extend, Resume resume) {
    // Both gap scores are set by hand before widen and hand_over copy the narrow state across.
    AffinePairContext<T> wide;
    wide.gap_open = static_cast<T>(gap_open);
    wide.gap_extend = static_cast<T>(gap_extend);
    narrow_first::widen(narrow, wide);
    narrow_first::hand_over(narrow, wide);
    // The resume gets the wide context's own column offsets and starts at run.columns. Its best is
    // then compared with the narrow best, as in the linear case.
    return std::max(run.best, resume(wide, wide.column_offsets.data(), wide.column_offsets.size(), run.columns));
}

}  // namespace

// Each fixed-width wrapper pairs one lane type with its striped kernel. The pair's width is not
// checked here; the dispatchers below choose by it.
std::int64_t sw_linear_pair_score_i8(const AlignmentPair& pair, std::int64_t match_score,
                                     std::int64_t mismatch_score, std::int64_t gap_score) {
    return linear_pair_score<std::int8_t>(pair, match_score, mismatch_score, gap_score, sw_linear_striped_score_i8);
}
std::int64_t sw_linear_pair_score_i16(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score) {
    return linear_pair_score<std::int16_t>(pair, match_score, mismatch_score, gap_score,
                                           sw_linear_striped_score_i16);
}
std::int64_t sw_linear_pair_score_i32(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score) {
    return linear_pair_score<std::int32_t>(pair, match_score, mismatch_score, gap_score,
                                           sw_linear_striped_score_i32);
}
std::int64_t sw_linear_pair_score_i64(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score) {
    return linear_pair_score<std::int64_t>(pair, match_score, mismatch_score, gap_score,
                                           sw_linear_striped_score_i64);
}

// The affine wrappers at 8, 16 and 32 bits take 32-bit gap scores, while the 64-bit one keeps them
// at 64 bits.
std::int64_t sw_affine_pair_score_i8(const AlignmentPair& pair, std::int64_t match_score,
                                     std::int64_t mismatch_score, std::int32_t gap_open, std::int32_t gap_extend) {
    return affine_pair_score<std::int8_t>(pair, match_score, mismatch_score, gap_open, gap_extend,
                                          sw_affine_striped_score_i8);
}
std::int64_t sw_affine_pair_score_i16(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int32_t gap_open, std::int32_t gap_extend) {
    return affine_pair_score<std::int16_t>(pair, match_score, mismatch_score, gap_open, gap_extend,
                                           sw_affine_striped_score_i16);
}
std::int64_t sw_affine_pair_score_i32(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int32_t gap_open, std::int32_t gap_extend) {
    return affine_pair_score<std::int32_t>(pair, match_score, mismatch_score, gap_open, gap_extend,
                                           sw_affine_striped_score_i32);
}
std::int64_t sw_affine_pair_score_i64(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend) {
    return affine_pair_score<std::int64_t>(pair, match_score, mismatch_score, gap_open, gap_extend,
                                           sw_affine_striped_score_i64);
}

// Picks the wrapper by the width stored on the pair; any width other than 8, 16, 32 or 64 raises.
std::int64_t sw_linear_pair_score(const AlignmentPair& pair, std::int64_t match_score, std::int64_t mismatch_score,
                                  std::int64_t gap_score) {
    switch (pair.width) {
        case 8: return sw_linear_pair_score_i8(pair, match_score, mismatch_score, gap_score);
        case 16: return sw_linear_pair_score_i16(pair, match_score, mismatch_score, gap_score);
        case 32: return sw_linear_pair_score_i32(pair, match_score, mismatch_score, gap_score);
        case 64: return sw_linear_pair_score_i64(pair, match_score, mismatch_score, gap_score);
        default: throw_runtime_error("unsupported Farrar score width");
    }
}

// The lane width holds every score of the pair, so below 64 bits the gap
// scores fit the narrower arguments.
std::int64_t sw_affine_pair_score(const AlignmentPair& pair, std::int64_t match_score, std::int64_t mismatch_score,
                                  std::int64_t gap_open, std::int64_t gap_extend) {
    // The casts are taken once before the switch, but only the 8-, 16- and 32-bit cases use them.
    // The 64-bit case passes the original values.
    const auto open32 = static_cast<std::int32_t>(gap_open);
    const auto extend32 = static_cast<std::int32_t>(gap_extend);
    switch (pair.width) {
        case 8: return sw_affine_pair_score_i8(pair, match_score, mismatch_score, open32, extend32);
        case 16: return sw_affine_pair_score_i16(pair, match_score, mismatch_score, open32, extend32);
        case 32: return sw_affine_pair_score_i32(pair, match_score, mismatch_score, open32, extend32);
        case 64: return sw_affine_pair_score_i64(pair, match_score, mismatch_score, gap_open, gap_extend);
        default: throw_runtime_error("unsupported affine Farrar score width");
    }
}

// Runs the pair first in 8-bit lanes and moves to the pair's own width only if the narrow pass
// stops before the last column.
std::int64_t sw_linear_pair_score_narrow_first(const AlignmentPair& pair, std::int64_t match_score,
                                               std::int64_t mismatch_score, std::int64_t gap_score) {
    // fits receives the smaller and larger of match and mismatch. Match 2 with mismatch -3 gives
    // smallest -3 and largest 2.
    const std::int64_t smallest = std::min(match_score, mismatch_score);
    const std::int64_t largest = std::max(match_score, mismatch_score);
    // A pair already at width 8, or scores that fail fits, go straight to the one-shot score at
    // the pair's width with no narrow pass.
    if (pair.width == 8 || !narrow_first::fits(smallest, largest, gap_score, gap_score)) {
        return sw_linear_pair_score(pair, match_score, mismatch_score, gap_score);
    }
    SwLinearContext<std::int8_t> narrow;
    sw_linear_prepared_context<std::int8_t>(narrow, pair, match_score, mismatch_score, gap_score, 0, 64, 0, false);
    // The lane limit is derived from the larger of match and mismatch. The narrow pass reports its
    // best score and how many columns it finished.
    const NarrowRun run = sw_linear_striped_narrow_u8(narrow, narrow_first::lane_limit(largest));
    // If every column finished in 8 bits, the narrow best is the final score and no wide context
    // is built. For example, 50 of 50 columns returns run.best.
    if (run.columns >= narrow.column_offsets.size()) return run.best;
    // Width 8 returned earlier, so only 16, 32 and 64 remain to resume.
    switch (pair.width) {
        case 16:
            return linear_resume<std::int16_t>(narrow, run, gap_score, sw_linear_striped_resume_i16);
        case 32:
            return linear_resume<std::int32_t>(narrow, run, gap_score, sw_linear_striped_resume_i32);
        case 64:
            return linear_resume<std::int64_t>(narrow, run, gap_score, sw_linear_striped_resume_i64);
        default: throw_runtime_error("unsupported Farrar score width");
    }
}

// Same two-stage scheme as the linear version, on the affine context. Open and extend are passed
// to fits separately, and the kernel also receives the column offsets.
std::int64_t sw_affine_pair_score_narrow_first(const AlignmentPair& pair, std::int64_t match_score,
                                               std::int64_t mismatch_score, std::int64_t gap_open,
                                               std::int64_t gap_extend) {
    const std::int64_t smallest = std::min(match_score, mismatch_score);
    const std::int64_t largest = std::max(match_score, mismatch_score);
    if (pair.width == 8 || !narrow_first::fits(smallest, largest, gap_open, gap_extend)) {
        return sw_affine_pair_score(pair, match_score, mismatch_score, gap_open, gap_extend);
    }
    AffinePairContext<std::int8_t> narrow;
    affine_pair_context<std::int8_t>(narrow, pair, match_score, mismatch_score, gap_open, gap_extend);
    const NarrowRun run = sw_affine_striped_narrow_u8(narrow, narrow.column_offsets.data(),
                                                      narrow.column_offsets.size(),
                                                      narrow_first::lane_limit(largest));
    // If the finished-column count has reached the narrow context's offset count, the narrow best
    // is final.
    if (run.columns >= narrow.column_offsets.size()) return run.best;
    // Width 8 returned earlier, and any width other than 16, 32 or 64 raises.
    switch (pair.width) {
        case 16:
            return affine_resume<std::int16_t>(narrow, run, gap_open, gap_extend, sw_affine_striped_resume_i16);
        case 32:
            return affine_resume<std::int32_t>(narrow, run, gap_open, gap_extend, sw_affine_striped_resume_i32);
        case 64:
            return affine_resume<std::int64_t>(narrow, run, gap_open, gap_extend, sw_affine_striped_resume_i64);
        default: throw_runtime_error("unsupported affine Farrar score width");
    }
}

}  // namespace quendril
