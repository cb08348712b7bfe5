// Vector kernels of the Hirschberg and trade passes, behind neutral names;
// callers test the CPU first. Rows are the query symbols (outer loop), cols
// the target symbols (n >= 1); gap <= 0; scores fit the lane type by the
// caller's lane-width choice.
#pragma once

#include <cstdint>

namespace quendril::linear_space {

// Cells of the 64-byte aligned work area a kernel call needs for n columns
// (nine striped rows of 256-bit vectors: five of the passes, four of scores).
template <class T>
constexpr std::uint64_t vector_work_cells(std::uint64_t n) {
    constexpr std::uint64_t lanes = 32 / sizeof(T);
    return 9 * ((n + lanes - 1) / lanes) * lanes;
}

#define QUENDRIL_LINEAR_VECTOR_DECLS(suffix, T)                                                                       \
    /* out[k] = global score of rows against cols[0 .. k), k = 0..n; when mid is set, mid[k] the same of the */      \
    /* first mid_row rows (1 <= mid_row <= m). */                                                                     \
    void nw_last_row_vector_##suffix(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols,             \
                                     std::uint64_t n, T match, T mismatch, T gap, T* out, T* work,                    \
                                     std::uint64_t mid_row, T* mid);                                                  \
    /* First strict maximum of the local matrix in row-major order. */                                                \
    void sw_best_cell_vector_##suffix(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols,            \
                                      std::uint64_t n, T match, T mismatch, T gap, T& score, std::uint64_t& row,      \
                                      std::uint64_t& column, T* work);                                                \
    /* First cell of the global matrix (rows outer) holding best; row 0 when none. */                                 \
    void nw_first_equal_vector_##suffix(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols,          \
                                        std::uint64_t n, T match, T mismatch, T gap, T best, std::uint64_t& row,      \
                                        std::uint64_t& column, T* work);

QUENDRIL_LINEAR_VECTOR_DECLS(i16, std::int16_t)
QUENDRIL_LINEAR_VECTOR_DECLS(i32, std::int32_t)
QUENDRIL_LINEAR_VECTOR_DECLS(i64, std::int64_t)

#undef QUENDRIL_LINEAR_VECTOR_DECLS

}  // namespace quendril::linear_space
