// The checkpointed engines' rows, a strip of L rows at a time: one vector
// holds one cell of each row, and the strip sweeps its anti-diagonals, so
// every cell has its three neighbours from the two sweeps before and no row
// carries a serial chain. Each cell is the scalar recurrence's, ties and
// extension flags included. No Python headers here: the AVX2 unit includes it.
#pragma once

#include <cstdint>

#include "align/kernels/aligned_storage.h"

namespace quendril::linear_space {

// One strip: rows r0 + 1 .. r0 + rows (rows <= L) over columns 1 .. n, from
// the H and E of row r0. Buffers of L lanes or (n + L) x L lanes are 32-byte
// aligned. Sweep s (1 .. n + rows - 1) holds cell (lane k, column s - k).
template <class T>
struct CheckpointStrip {
    const T* query = nullptr;            // L lanes: the strip rows' symbols (any value past `rows`)
    std::uint64_t rows = 0;
    const T* target_reversed = nullptr;  // L + n + L: target symbol c - 1 at L + n - c, any value elsewhere
    std::uint64_t n = 0;                 // n >= 1
    const T* h_top = nullptr;            // row r0, columns 0 .. n, column c at c x top_stride
    const T* e_top = nullptr;            // row r0 likewise (the type's minimum in row 0)
    std::uint64_t top_stride = 1;        // L reads the last row of the strip above in its sweeps
    const T* corner = nullptr;           // when set, H(r0, 0) in place of h_top[0]
    const T* border = nullptr;           // L lanes: H(row, 0) of each strip row
    T match{}, mismatch{}, gap_open{}, gap_extend{};
    T* h_sweeps = nullptr;       // when set: H of every sweep, (n + L) x L; cell (k, c) at (c + k) x L + k
    T* e_sweeps = nullptr;       // when set: E likewise
    std::uint8_t* trace = nullptr;  // when set: trace bytes laid out likewise
    T* lane_best = nullptr;      // local, when set: L lanes, each row's greatest H (at least 0)
    T* lane_best_sweep = nullptr;  // with lane_best: the sweep of its first cell, minus L (fits the lane type)
    // Band form only: the strip's rows are r0 + 1 .. (r0 = `band_row`), cell
    // (r, c) exists when |r - c| <= half, the others read as minus infinity
    // (H, E and F), and the sweeps run from `first_sweep`; the sweep buffers
    // hold sweep s at (s - first_sweep + 1) x L.
    std::uint64_t band_row = 0;
    std::uint64_t half = 0;
    std::uint64_t first_sweep = 1;
    std::uint64_t last_sweep = 0;
};

#define QUENDRIL_CHECKPOINT_STRIP_DECLS(suffix, T)                     \
    void sw_checkpoint_strip_##suffix(const CheckpointStrip<T>& strip); \
    void nw_checkpoint_strip_##suffix(const CheckpointStrip<T>& strip); \
    void sw_banded_strip_##suffix(const CheckpointStrip<T>& strip);     \
    void nw_banded_strip_##suffix(const CheckpointStrip<T>& strip);
QUENDRIL_CHECKPOINT_STRIP_DECLS(i8, std::int8_t)
QUENDRIL_CHECKPOINT_STRIP_DECLS(i16, std::int16_t)
QUENDRIL_CHECKPOINT_STRIP_DECLS(i32, std::int32_t)
QUENDRIL_CHECKPOINT_STRIP_DECLS(i64, std::int64_t)
#undef QUENDRIL_CHECKPOINT_STRIP_DECLS

// The strip kernel of a cell type, form and shape (whole rows or a band).
template <class T, bool Local, bool Banded = false>
void run_checkpoint_strip(const CheckpointStrip<T>& strip) {
    if constexpr (Banded) {
        if constexpr (sizeof(T) == 1) Local ? sw_banded_strip_i8(strip) : nw_banded_strip_i8(strip);
        if constexpr (sizeof(T) == 2) Local ? sw_banded_strip_i16(strip) : nw_banded_strip_i16(strip);
        if constexpr (sizeof(T) == 4) Local ? sw_banded_strip_i32(strip) : nw_banded_strip_i32(strip);
        if constexpr (sizeof(T) == 8) Local ? sw_banded_strip_i64(strip) : nw_banded_strip_i64(strip);
    } else {
        if constexpr (sizeof(T) == 1) Local ? sw_checkpoint_strip_i8(strip) : nw_checkpoint_strip_i8(strip);
        if constexpr (sizeof(T) == 2) Local ? sw_checkpoint_strip_i16(strip) : nw_checkpoint_strip_i16(strip);
        if constexpr (sizeof(T) == 4) Local ? sw_checkpoint_strip_i32(strip) : nw_checkpoint_strip_i32(strip);
        if constexpr (sizeof(T) == 8) Local ? sw_checkpoint_strip_i64(strip) : nw_checkpoint_strip_i64(strip);
    }
}

// The target as the strips read it (`target_reversed`): symbol c - 1 at
// L + n - c, zeros around.
template <class T>
void reverse_target(const std::uint8_t* target, std::uint64_t n, AlignedVector<T>& out) {
    constexpr std::uint64_t lanes = 32 / sizeof(T);
    out.assign(static_cast<std::size_t>(n + 2 * lanes), T{0});
    for (std::uint64_t c = 1; c <= n; ++c) out[lanes + n - c] = static_cast<T>(target[c - 1]);
}

// The column of row k's first maximum from its `lane_best_sweep` entry.
template <class T>
std::uint64_t best_column(T lane_best_sweep, std::uint64_t k) {
    constexpr std::int64_t lanes = 32 / sizeof(T);
    return static_cast<std::uint64_t>(std::int64_t{lane_best_sweep} + lanes) - k;
}

}  // namespace quendril::linear_space
