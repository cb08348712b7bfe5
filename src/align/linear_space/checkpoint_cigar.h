// Checkpointed affine CIGAR: a forward pass keeps every block_rows-th H and E
// row; the traceback recomputes one block of rows at a time from the
// checkpoint above it and walks its trace bytes from the alignment's end
// toward its start. A matrix whose trace fits a small fixed budget is filled
// once with its trace kept instead. Local and global forms, one template per
// cell type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "align/traceback/trace_buffer.h"

namespace quendril::linear_space {

// Rows per block, checkpoint count and the H and E rows of rows
// 0, block_rows, 2 x block_rows, ...
template <class T>
struct CheckpointPlan {
    std::uint64_t block_rows;        // 65536 / (len_t + 1), clamped to [16, 128]
    std::uint64_t checkpoint_count;  // len_q / block_rows + 1
    std::uint64_t columns;           // len_t + 1
    std::size_t cells;               // checkpoint_count x columns, per array
    T* h_checkpoints;                // cells, row k at k x columns
    T* e_checkpoints;                // same layout
    // Both arrays, uninitialised (the forward pass writes every row): the
    // thread's kept trace block when free, so a call faults no fresh pages.
    std::unique_ptr<traceback::TraceBuffer> storage;
};

// The end cell of a forward pass: the local form's first maximum in
// row-major order ({0, 0, 0} when no cell is positive), the global form's
// last cell.
template <class T>
struct CheckpointEndCell {
    T score;
    std::uint64_t query_end;
    std::uint64_t target_end;
};

// Trace byte of one cell: bits 0-1 the source of H (0 stop, 1 diagonal,
// 2 vertical gap 'D', 3 horizontal gap 'I'); bit 2 when E extends the E
// above, bit 3 when F extends the F to the left.
using AffineTraceByte = std::uint8_t;

// A matrix whose trace bytes, laid out in strips, take at most this many
// bytes is filled once with its trace kept, with no checkpoints and no
// recomputation: a constant, so memory stays linear in the lengths.
inline constexpr std::uint64_t kSingleBlockTraceBytes = std::uint64_t{1} << 22;

CheckpointPlan<std::int8_t> checkpoint_plan_i8(std::uint64_t len_q, std::uint64_t len_t);
CheckpointPlan<std::int16_t> checkpoint_plan_i16(std::uint64_t len_q, std::uint64_t len_t);
CheckpointPlan<std::int32_t> checkpoint_plan_i32(std::uint64_t len_q, std::uint64_t len_t);
CheckpointPlan<std::int64_t> checkpoint_plan_i64(std::uint64_t len_q, std::uint64_t len_t);

// Frees the checkpoint rows (releases the storage).
void destroy_checkpoint_plan_i8(CheckpointPlan<std::int8_t>& plan) noexcept;
void destroy_checkpoint_plan_i16(CheckpointPlan<std::int16_t>& plan) noexcept;
void destroy_checkpoint_plan_i32(CheckpointPlan<std::int32_t>& plan) noexcept;
void destroy_checkpoint_plan_i64(CheckpointPlan<std::int64_t>& plan) noexcept;

#define QUENDRIL_CHECKPOINT_DECLS(suffix, T)                                                                          \
    CheckpointEndCell<T> sw_affine_checkpoint_forward_##suffix(                                                       \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,     \
        T mismatch, T gap_open, T gap_extend, CheckpointPlan<T>& plan);                                               \
    CheckpointEndCell<T> nw_affine_checkpoint_forward_##suffix(                                                       \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,     \
        T mismatch, T gap_open, T gap_extend, CheckpointPlan<T>& plan);                                               \
    std::string sw_affine_checkpointed_cigar_##suffix(                                                                \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,     \
        T mismatch, T gap_open, T gap_extend, std::uint64_t single_block_bytes);                                      \
    std::string nw_affine_checkpointed_cigar_##suffix(                                                                \
        const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t, T match,     \
        T mismatch, T gap_open, T gap_extend, std::uint64_t single_block_bytes);                                      \
    T nw_affine_strip_trace_##suffix(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,      \
                                     std::uint64_t len_t, T match, T mismatch, T gap_open, T gap_extend,              \
                                     AffineTraceByte* trace);

// Forward passes write every checkpoint of the plan. The CIGAR engines return
// the text of one optimal local (sw_) or global (nw_) affine alignment; a gap
// of k symbols scores gap_open + (k - 1) x gap_extend. Up to
// single_block_bytes of trace (kSingleBlockTraceBytes from the entries) one
// fill serves; the text is the same either way.
//
// nw_affine_strip_trace_ fills the trace bytes of the whole global matrix
// (len_q, len_t >= 1) a strip of L = 32 / sizeof(T) rows at a time and
// returns H(len_q, len_t). Strip g (rows g x L + 1 ..) takes (len_t + L) x L
// bytes from g x (len_t + L) x L, the byte of its row k and column c at
// (c + k) x L + k; `trace` holds ceil(len_q / L) strips. The vector kernels
// run it: callers test the CPU first.
QUENDRIL_CHECKPOINT_DECLS(i8, std::int8_t)
QUENDRIL_CHECKPOINT_DECLS(i16, std::int16_t)
QUENDRIL_CHECKPOINT_DECLS(i32, std::int32_t)
QUENDRIL_CHECKPOINT_DECLS(i64, std::int64_t)

#undef QUENDRIL_CHECKPOINT_DECLS

}  // namespace quendril::linear_space
