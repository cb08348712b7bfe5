// Batch loops of the striped kernels (one query, many targets, one context)
// and their lane-width dispatchers; the kernels across targets (a vector of
// targets per query symbol) and the lane choices of automatic widths.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "align/context/batch_context.h"

namespace quendril {

struct AlignmentBatch;

// Column profiles the matrix kernels across targets keep at once (their
// `profiles` work vectors hold this many), the columns of one walk down the
// query with a linear gap.
constexpr std::uint64_t kInterleavedColumnSlots = 4;

// Loops: load each target into the context in turn, run the pair kernel of
// the width and kind, and return one score per target in target order.
std::vector<std::int64_t> sw_linear_batch_scores_i8(SwLinearBatchContext<std::int8_t>& context);
std::vector<std::int64_t> sw_linear_batch_scores_i16(SwLinearBatchContext<std::int16_t>& context);
std::vector<std::int64_t> sw_linear_batch_scores_i32(SwLinearBatchContext<std::int32_t>& context);
std::vector<std::int64_t> sw_linear_batch_scores_i64(SwLinearBatchContext<std::int64_t>& context);
std::vector<std::int64_t> nw_linear_batch_scores_i8(SwLinearBatchContext<std::int8_t>& context);
std::vector<std::int64_t> nw_linear_batch_scores_i16(SwLinearBatchContext<std::int16_t>& context);
std::vector<std::int64_t> nw_linear_batch_scores_i32(SwLinearBatchContext<std::int32_t>& context);
std::vector<std::int64_t> nw_linear_batch_scores_i64(SwLinearBatchContext<std::int64_t>& context);
std::vector<std::int64_t> sw_affine_batch_scores_i8(AffineBatchContext<std::int8_t>& context);
std::vector<std::int64_t> sw_affine_batch_scores_i16(AffineBatchContext<std::int16_t>& context);
std::vector<std::int64_t> sw_affine_batch_scores_i32(AffineBatchContext<std::int32_t>& context);
std::vector<std::int64_t> sw_affine_batch_scores_i64(AffineBatchContext<std::int64_t>& context);
std::vector<std::int64_t> nw_affine_batch_scores_i8(AffineBatchContext<std::int8_t>& context);
std::vector<std::int64_t> nw_affine_batch_scores_i16(AffineBatchContext<std::int16_t>& context);
std::vector<std::int64_t> nw_affine_batch_scores_i32(AffineBatchContext<std::int32_t>& context);
std::vector<std::int64_t> nw_affine_batch_scores_i64(AffineBatchContext<std::int64_t>& context);

// The same on unsigned saturating 8-bit lanes (0..255), the scores given
// plus `bias` (at least -min(score), every one then 0..255) and gap scores
// of 0 or less: the exact score below 255 - bias, else 255 - bias. Query
// tokens splatted over the lanes and target tokens column by column, or, in
// the matrix form, indices and rows as above.
void sw_interleaved_scores_u8_biased(const std::uint8_t* query, std::uint64_t query_length,
                                     const std::uint8_t* targets, const std::uint64_t* lengths, std::uint64_t count,
                                     std::uint8_t match, std::uint8_t mismatch, std::uint8_t bias,
                                     std::int8_t gap_open, std::int8_t gap_extend, std::uint8_t* h, std::uint8_t* e,
                                     std::int64_t* scores);
void sw_interleaved_matrix_scores_u8_biased(const std::uint8_t* query, std::uint64_t query_length,
                                            const std::uint8_t* targets, const std::uint64_t* lengths,
                                            std::uint64_t count, const std::uint8_t* rows, std::uint64_t alphabet,
                                            std::uint8_t bias, std::int8_t gap_open, std::int8_t gap_extend,
                                            std::uint8_t* h, std::uint8_t* e, std::uint8_t* profiles,
                                            std::int64_t* scores);

// The same two that stop early for a hand-over to 16-bit lanes: with `stop`
// at 0 or more, after the first walk of columns whose running best passes
// it (see sw_interleaved_scores_body); the columns done, every score exact
// up to there when `stop` leaves room for a walk below 255 - bias.
std::uint64_t sw_interleaved_scores_u8_biased_until(const std::uint8_t* query, std::uint64_t query_length,
                                                    const std::uint8_t* targets, const std::uint64_t* lengths,
                                                    std::uint64_t count, std::uint8_t match, std::uint8_t mismatch,
                                                    std::uint8_t bias, std::int8_t gap_open, std::int8_t gap_extend,
                                                    std::uint8_t* h, std::uint8_t* e, std::int64_t* scores,
                                                    std::int64_t stop);
std::uint64_t sw_interleaved_matrix_scores_u8_biased_until(const std::uint8_t* query, std::uint64_t query_length,
                                                           const std::uint8_t* targets, const std::uint64_t* lengths,
                                                           std::uint64_t count, const std::uint8_t* rows,
                                                           std::uint64_t alphabet, std::uint8_t bias,
                                                           std::int8_t gap_open, std::int8_t gap_extend,
                                                           std::uint8_t* h, std::uint8_t* e, std::uint8_t* profiles,
                                                           std::int64_t* scores, std::int64_t stop);

// The same on wrapping 16- and 32-bit lanes, 16 or 8 targets per vector:
// exact whenever the lanes hold the score bound and two more gap symbols.
void sw_interleaved_scores_i16(const std::int16_t* query, std::uint64_t query_length, const std::int16_t* targets,
                               const std::uint64_t* lengths, std::uint64_t count, std::int16_t match,
                               std::int16_t mismatch, std::int16_t gap_open, std::int16_t gap_extend,
                               std::int16_t* h, std::int16_t* e, std::int64_t* scores);
void sw_interleaved_scores_i32(const std::int32_t* query, std::uint64_t query_length, const std::int32_t* targets,
                               const std::uint64_t* lengths, std::uint64_t count, std::int32_t match,
                               std::int32_t mismatch, std::int32_t gap_open, std::int32_t gap_extend,
                               std::int32_t* h, std::int32_t* e, std::int64_t* scores);

// The 16-bit one resuming at column `first` from the state in h and e (H
// and E of column first - 1, as the 8-bit lanes left them): scores[l] is
// the best H of lane l from `first` on.
void sw_interleaved_scores_i16_from(const std::int16_t* query, std::uint64_t query_length,
                                    const std::int16_t* targets, const std::uint64_t* lengths, std::uint64_t count,
                                    std::int16_t match, std::int16_t mismatch, std::int16_t gap_open,
                                    std::int16_t gap_extend, std::int16_t* h, std::int16_t* e, std::int64_t* scores,
                                    std::uint64_t first);

// The 16-bit one with matrix scores, as the 8-bit one above (16 lanes,
// profiles of kInterleavedColumnSlots x alphabet x 16 entries), and its
// resuming form.
void sw_interleaved_matrix_scores_i16_from(const std::uint8_t* query, std::uint64_t query_length,
                                           const std::uint8_t* targets, const std::uint64_t* lengths,
                                           std::uint64_t count, const std::int8_t* rows, std::uint64_t alphabet,
                                           std::int16_t gap_open, std::int16_t gap_extend, std::int16_t* h,
                                           std::int16_t* e, std::int16_t* profiles, std::int64_t* scores,
                                           std::uint64_t first);
void sw_interleaved_matrix_scores_i16(const std::uint8_t* query, std::uint64_t query_length,
                                      const std::uint8_t* targets, const std::uint64_t* lengths, std::uint64_t count,
                                      const std::int8_t* rows, std::uint64_t alphabet, std::int16_t gap_open,
                                      std::int16_t gap_extend, std::int16_t* h, std::int16_t* e,
                                      std::int16_t* profiles, std::int64_t* scores);

// Global kernels across targets, 16 or 8 targets per vector (see
// nw_interleaved.h): query tokens splatted over the lanes, target tokens
// column by column, each lane's last column; one score per lane.
void nw_interleaved_scores_i16(const std::int16_t* query, std::uint64_t query_length, const std::int16_t* targets,
                               const std::int16_t* ends, std::uint64_t columns, std::int16_t match,
                               std::int16_t mismatch, std::int16_t gap_open, std::int16_t gap_extend,
                               std::int16_t* h, std::int16_t* e, std::int64_t* scores);
void nw_interleaved_scores_i32(const std::int32_t* query, std::uint64_t query_length, const std::int32_t* targets,
                               const std::int32_t* ends, std::uint64_t columns, std::int32_t match,
                               std::int32_t mismatch, std::int32_t gap_open, std::int32_t gap_extend,
                               std::int32_t* h, std::int32_t* e, std::int64_t* scores);

// The 16-bit one with substitution-matrix scores: `query` and `targets` hold
// matrix indices below 32 (targets column by column, any index past a
// target's end), `rows` 32 entries per query index for `alphabet` rows,
// `profiles` a work vector of kInterleavedColumnSlots x alphabet x 16
// entries.
void nw_interleaved_matrix_scores_i16(const std::uint8_t* query, std::uint64_t query_length,
                                      const std::uint8_t* targets, const std::int16_t* ends, std::uint64_t columns,
                                      const std::int8_t* rows, std::uint64_t alphabet, std::int16_t gap_open,
                                      std::int16_t gap_extend, std::int16_t* h, std::int16_t* e,
                                      std::int16_t* profiles, std::int64_t* scores);

// Dispatchers: build the context of the batch's lane width, run its loop,
// release the context. Any other width raises RuntimeError "unsupported batch
// Farrar score width" (linear) or "unsupported batch affine Farrar score
// width" (affine).
std::vector<std::int64_t> sw_linear_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_score);
std::vector<std::int64_t> nw_linear_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_score);
std::vector<std::int64_t> sw_affine_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_open,
                                                 std::int64_t gap_extend);
std::vector<std::int64_t> nw_affine_batch_scores(const AlignmentBatch& batch, std::int64_t match_score,
                                                 std::int64_t mismatch_score, std::int64_t gap_open,
                                                 std::int64_t gap_extend);

// Local dispatchers that start every target on 8-bit lanes, twice as many
// per vector, and go on at the batch's own width only from the column where
// 8 bits may no longer hold it (narrow_first.h), with one narrow profile for
// the batch. Batches of 8-bit width, or whose scores do not fit the narrow
// pass (narrow_first::fits), go straight to the dispatchers above. Same
// results.
std::vector<std::int64_t> sw_linear_batch_scores_narrow_first(const AlignmentBatch& batch,
                                                              std::int64_t match_score,
                                                              std::int64_t mismatch_score, std::int64_t gap_score);
std::vector<std::int64_t> sw_affine_batch_scores_narrow_first(const AlignmentBatch& batch,
                                                              std::int64_t match_score,
                                                              std::int64_t mismatch_score, std::int64_t gap_open,
                                                              std::int64_t gap_extend);

// Local scores (gap scores of 0 or less) across targets when the batch
// allows it: a query of 1 to 4,000 symbols, at least 16 targets and scores
// within [-127, 127]; first on unsigned biased 8-bit lanes, then the targets
// that saturate there on wider lanes. Empty when it does not take the batch.
std::optional<std::vector<std::int64_t>> sw_batch_scores_across_targets(const AlignmentBatch& batch,
                                                                        std::int64_t match_score,
                                                                        std::int64_t mismatch_score,
                                                                        std::int64_t gap_open,
                                                                        std::int64_t gap_extend);

// Global scores across targets when the batch allows it: a non-empty query,
// at least eight targets, and every value of the recurrences (the score
// bound plus two gap symbols) inside 16- or 32-bit lanes. Linear gaps pass
// their gap score as both gap scores. Empty when it does not take the batch.
std::optional<std::vector<std::int64_t>> nw_batch_scores_across_targets(const AlignmentBatch& batch,
                                                                        std::int64_t match_score,
                                                                        std::int64_t mismatch_score,
                                                                        std::int64_t gap_open,
                                                                        std::int64_t gap_extend);

}  // namespace quendril
