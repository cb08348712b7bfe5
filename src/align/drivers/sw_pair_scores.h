// One-shot Smith-Waterman pair scores per lane width and their dispatchers.
// Drivers: they build the kernel's context from an alignment pair and raise
// RuntimeError for a lane width they do not know.
#pragma once

#include <cstdint>

namespace quendril {

struct AlignmentPair;

// One-shot pair scores: build the context of the width, score it, release it.
std::int64_t sw_linear_pair_score_i8(const AlignmentPair& pair, std::int64_t match_score,
                                     std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t sw_linear_pair_score_i16(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t sw_linear_pair_score_i32(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t sw_linear_pair_score_i64(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t sw_affine_pair_score_i8(const AlignmentPair& pair, std::int64_t match_score,
                                     std::int64_t mismatch_score, std::int32_t gap_open, std::int32_t gap_extend);
std::int64_t sw_affine_pair_score_i16(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int32_t gap_open, std::int32_t gap_extend);
std::int64_t sw_affine_pair_score_i32(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int32_t gap_open, std::int32_t gap_extend);
std::int64_t sw_affine_pair_score_i64(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend);

// Dispatch on the pair's lane width; any other width raises RuntimeError
// "unsupported Farrar score width" / "unsupported affine Farrar score width".
std::int64_t sw_linear_pair_score(const AlignmentPair& pair, std::int64_t match_score, std::int64_t mismatch_score,
                                  std::int64_t gap_score);
std::int64_t sw_affine_pair_score(const AlignmentPair& pair, std::int64_t match_score, std::int64_t mismatch_score,
                                  std::int64_t gap_open, std::int64_t gap_extend);

// The same scores for a pair whose lane width was chosen automatically:
// a pair of lanes wider than 8 bits whose scores fit a byte (gaps of 0 or
// less) starts on 8-bit lanes and goes on at its own width only from the
// column where 8 bits may no longer hold it (narrow_first.h).
std::int64_t sw_linear_pair_score_narrow_first(const AlignmentPair& pair, std::int64_t match_score,
                                               std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t sw_affine_pair_score_narrow_first(const AlignmentPair& pair, std::int64_t match_score,
                                               std::int64_t mismatch_score, std::int64_t gap_open,
                                               std::int64_t gap_extend);

}  // namespace quendril
