// Working state of the striped kernels for one query against many targets:
// one shared alphabet and profile, per-target column offsets and lengths.
#pragma once

#include <cstdint>
#include <vector>

#include "align/context/affine_context.h"
#include "align/context/linear_context.h"
#include "align/kernels/closed_form.h"

namespace quendril {

struct AlignmentBatch;

// A linear context for the query and the union alphabet of all targets; the
// batch loops load one target at a time into `context` (its length, known
// score and offsets) and run the pair kernel on it.
template <class T>
struct SwLinearBatchContext {
    SwLinearContext<T> context;                                // query, shared profile, work vectors
    std::vector<std::vector<std::uint64_t>> target_column_offsets;  // per target; empty for an empty query
    std::vector<std::uint64_t> target_lengths;                 // per target, in tokens
    std::vector<KnownScore> target_known_scores;               // per target: the closed form's answer
};

// The affine pair fields (kernels take the record as its pair context) and
// per-target offsets and lengths. Global contexts also fill the boundary
// templates, which every target's first column is copied from.
template <class T>
struct AffineBatchContext : AffinePairContext<T> {
    std::vector<std::vector<std::uint64_t>> target_column_offsets;  // per target; empty for an empty query
    std::vector<std::uint64_t> target_lengths;                       // per target, in tokens
};

// Linear batch constructors, local (sw_linear_closed_form per target, an E
// work vector) and global (nw_closed_form_score, no E). profile_mode 0, 1 and
// 4 build one row per symbol of the batch alphabet, 2 one row per target
// position, 3 per-block rows target after target. On failure everything
// built is released and the error propagates.
void sw_linear_batch_context_i8(SwLinearBatchContext<std::int8_t>& context, const AlignmentBatch& batch,
                                std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode);
void sw_linear_batch_context_i16(SwLinearBatchContext<std::int16_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                 std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode);
void sw_linear_batch_context_i32(SwLinearBatchContext<std::int32_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                 std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode);
void sw_linear_batch_context_i64(SwLinearBatchContext<std::int64_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                 std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode);
void nw_linear_batch_context_i8(SwLinearBatchContext<std::int8_t>& context, const AlignmentBatch& batch,
                                std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode);
void nw_linear_batch_context_i16(SwLinearBatchContext<std::int16_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                 std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode);
void nw_linear_batch_context_i32(SwLinearBatchContext<std::int32_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                 std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode);
void nw_linear_batch_context_i64(SwLinearBatchContext<std::int64_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                 std::int32_t profile_mode, std::uint64_t block_size, std::int32_t lazy_f_mode);

// Release the per-target vectors, then the embedded context's vectors.
void destroy_sw_linear_batch_context_i8(SwLinearBatchContext<std::int8_t>& context) noexcept;
void destroy_sw_linear_batch_context_i16(SwLinearBatchContext<std::int16_t>& context) noexcept;
void destroy_sw_linear_batch_context_i32(SwLinearBatchContext<std::int32_t>& context) noexcept;
void destroy_sw_linear_batch_context_i64(SwLinearBatchContext<std::int64_t>& context) noexcept;

// Affine batch constructors: local ones leave the boundary templates empty,
// global ones fill them (H = gap_open + p x gap_extend, E = H + gap_open, the
// lane minimum in padding slots). Same failure handling as above.
void sw_affine_batch_context_i8(AffineBatchContext<std::int8_t>& context, const AlignmentBatch& batch,
                                std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                std::int64_t gap_extend);
void sw_affine_batch_context_i16(AffineBatchContext<std::int16_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                 std::int64_t gap_extend);
void sw_affine_batch_context_i32(AffineBatchContext<std::int32_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                 std::int64_t gap_extend);
void sw_affine_batch_context_i64(AffineBatchContext<std::int64_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                 std::int64_t gap_extend);
void nw_affine_batch_context_i8(AffineBatchContext<std::int8_t>& context, const AlignmentBatch& batch,
                                std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                std::int64_t gap_extend);
void nw_affine_batch_context_i16(AffineBatchContext<std::int16_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                 std::int64_t gap_extend);
void nw_affine_batch_context_i32(AffineBatchContext<std::int32_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                 std::int64_t gap_extend);
void nw_affine_batch_context_i64(AffineBatchContext<std::int64_t>& context, const AlignmentBatch& batch,
                                 std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                                 std::int64_t gap_extend);

// Release target_lengths and the offset lists, then the pair fields.
void destroy_affine_batch_context_i8(AffineBatchContext<std::int8_t>& context) noexcept;
void destroy_affine_batch_context_i16(AffineBatchContext<std::int16_t>& context) noexcept;
void destroy_affine_batch_context_i32(AffineBatchContext<std::int32_t>& context) noexcept;
void destroy_affine_batch_context_i64(AffineBatchContext<std::int64_t>& context) noexcept;

}  // namespace quendril
