// One-shot Needleman-Wunsch pair scores per lane width and their dispatchers.
// Drivers: they build the kernel's context from an alignment pair and raise
// RuntimeError for a lane width they do not know.
#pragma once

#include <cstdint>

namespace quendril {

struct AlignmentPair;

// One-shot pair scores: build the context of the width, score it, release it.
std::int64_t nw_linear_pair_score_i8(const AlignmentPair& pair, std::int64_t match_score,
                                     std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t nw_linear_pair_score_i16(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t nw_linear_pair_score_i32(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t nw_linear_pair_score_i64(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_score);
std::int64_t nw_affine_pair_score_i8(const AlignmentPair& pair, std::int64_t match_score,
                                     std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend);
std::int64_t nw_affine_pair_score_i16(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend);
std::int64_t nw_affine_pair_score_i32(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend);
std::int64_t nw_affine_pair_score_i64(const AlignmentPair& pair, std::int64_t match_score,
                                      std::int64_t mismatch_score, std::int64_t gap_open, std::int64_t gap_extend);

// Dispatch on the pair's lane width; any other width raises RuntimeError
// "unsupported global Farrar score width" / "unsupported global affine Farrar
// score width".
std::int64_t nw_linear_pair_score(const AlignmentPair& pair, std::int64_t match_score, std::int64_t mismatch_score,
                                  std::int64_t gap_score);
std::int64_t nw_affine_pair_score(const AlignmentPair& pair, std::int64_t match_score, std::int64_t mismatch_score,
                                  std::int64_t gap_open, std::int64_t gap_extend);

}  // namespace quendril
