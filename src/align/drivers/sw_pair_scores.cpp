// One-shot Smith-Waterman pair scores and their lane-width dispatchers.
#include "align/drivers/sw_pair_scores.h"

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
    SwLinearContext<T> context;
    sw_linear_prepared_context<T>(context, pair, match, mismatch, gap, 0, 64, 0, false);
    return kernel(context);
}

template <class T, class Kernel>
std::int64_t affine_pair_score(const AlignmentPair& pair, std::int64_t match, std::int64_t mismatch,
                               std::int64_t gap_open, std::int64_t gap_extend, Kernel kernel) {
    AffinePairContext<T> context;
    affine_pair_context<T>(context, pair, match, mismatch, gap_open, gap_extend);
    return kernel(context, context.column_offsets.data(), context.column_offsets.size());
}

}  // namespace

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

}  // namespace quendril
