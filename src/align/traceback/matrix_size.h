// Checked cell counts of traceback matrices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace quendril::traceback {

// rows x columns, or std::bad_alloc (MemoryError) when the product does not
// fit a size: a wrapped count would allocate a smaller matrix than is written.
inline std::size_t checked_cells(std::uint64_t rows, std::uint64_t columns) {
    std::uint64_t cells = 0;
    if (__builtin_mul_overflow(rows, columns, &cells) || cells > std::uint64_t(PTRDIFF_MAX)) throw std::bad_alloc();
    return std::size_t(cells);
}

// (len_q + 1) x (len_t + 1) cells of a full matrix, checked the same way.
inline std::size_t checked_matrix_cells(std::uint64_t len_q, std::uint64_t len_t) {
    if (len_q == UINT64_MAX || len_t == UINT64_MAX) throw std::bad_alloc();
    return checked_cells(len_q + 1, len_t + 1);
}

}  // namespace quendril::traceback
