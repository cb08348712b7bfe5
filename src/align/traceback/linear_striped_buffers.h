// Buffers of the striped global linear fill with direction bytes, shared by
// the vector fill and the baseline kernel around it. No Python headers here:
// the AVX2 unit includes it.
#pragma once

#include <cstdint>

namespace quendril::traceback {

// Raw buffers of the global linear fill with direction bytes; the same
// striped layout as the score kernels, one direction byte per cell.
template <class T>
struct LinearStripedFill {
    const T* profile = nullptr;              // striped rows per target symbol
    const std::uint64_t* offsets = nullptr;  // profile row start of each target position (len_t)
    std::uint64_t len_q = 0;
    std::uint64_t len_t = 0;
    std::uint64_t segments = 0;
    T gap{};
    T* h_prev = nullptr;        // the global first column H(i, 0), the lane minimum past the query end
    T* h_cur = nullptr;         // written per column
    T* sources = nullptr;       // direction codes of the column, one per lane
    const T* valid = nullptr;   // all-ones lanes for query positions below len_q
    std::uint8_t* trace = nullptr;  // (len_t + 1) x S x L bytes; block j holds column j, block 0 unused
};

// Global linear fills per lane width: H(len_q, len_t), directions in `trace`.
std::int64_t nw_linear_striped_fill_i8(const LinearStripedFill<std::int8_t>& fill);
std::int64_t nw_linear_striped_fill_i16(const LinearStripedFill<std::int16_t>& fill);
std::int64_t nw_linear_striped_fill_i32(const LinearStripedFill<std::int32_t>& fill);
std::int64_t nw_linear_striped_fill_i64(const LinearStripedFill<std::int64_t>& fill);

}  // namespace quendril::traceback
