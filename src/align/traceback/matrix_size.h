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

}  // namespace quendril::traceback
