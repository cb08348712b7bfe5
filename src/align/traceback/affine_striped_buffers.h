// Buffers and results of the striped affine fill with trace bytes, shared by
// the vector fill and the baseline kernels around it. No Python headers here:
// the AVX2 unit includes it.
#pragma once

#include <cstdint>

namespace quendril::traceback {

// Raw buffers of one fill, all S x L lanes long unless noted; set up by the
// baseline kernel so that the vector code allocates nothing.
template <class T>
struct AffineStripedFill {
    const T* profile = nullptr;              // striped rows per target symbol
    const std::uint64_t* offsets = nullptr;  // profile row start of each target position (len_t)
    std::uint64_t len_q = 0;
    std::uint64_t len_t = 0;
    std::uint64_t segments = 0;
    T gap_open{};
    T gap_extend{};
    T* h_prev = nullptr;         // the column before the first (zeros, or the global first column)
    T* h_cur = nullptr;          // written per column
    T* e = nullptr;              // E entering the first column (0, or the lane minimum, or global E)
    T* h_flags = nullptr;        // horizontal extension flags (all-ones lanes), zero at the start
    T* f_seen = nullptr;         // greatest F each cell of the column has had
    T* column_bytes = nullptr;   // trace bytes of the column, one per lane, before narrowing
    const T* valid = nullptr;    // all-ones lanes for query positions below len_q
    std::uint8_t* trace = nullptr;  // (len_t + 1) x S x L bytes, zero; block j holds column j
    bool guarded = false;        // minus infinity (the lane minimum) is in play
};

// End of a fill: the local best cell (1-based ends, 0 when nothing is
// positive), or the global score at (len_q, len_t).
struct AffineStripedEnd {
    std::int64_t score = 0;
    std::uint64_t query_end = 0;
    std::uint64_t target_end = 0;
};

// Raw buffers of the global linear fill with direction bytes; the same
// striped layout and trace matrix as the affine fill, one byte per cell.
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

// AVX2 fills, local and global, per lane width.
AffineStripedEnd sw_affine_striped_fill_i8(const AffineStripedFill<std::int8_t>& fill);
AffineStripedEnd sw_affine_striped_fill_i16(const AffineStripedFill<std::int16_t>& fill);
AffineStripedEnd sw_affine_striped_fill_i32(const AffineStripedFill<std::int32_t>& fill);
AffineStripedEnd sw_affine_striped_fill_i64(const AffineStripedFill<std::int64_t>& fill);
AffineStripedEnd nw_affine_striped_fill_i8(const AffineStripedFill<std::int8_t>& fill);
AffineStripedEnd nw_affine_striped_fill_i16(const AffineStripedFill<std::int16_t>& fill);
AffineStripedEnd nw_affine_striped_fill_i32(const AffineStripedFill<std::int32_t>& fill);
AffineStripedEnd nw_affine_striped_fill_i64(const AffineStripedFill<std::int64_t>& fill);

}  // namespace quendril::traceback
