// Dynamic time warping kernel: banded DTW distance of two numeric sequences.
#pragma once

#include <cstdint>
#include <optional>

namespace quendril::dtw {

// Local distance between two elements.
enum class DtwDistance : int {
    l1 = 0,          // |q - t|
    l2_squared = 1,  // (q - t)^2
};

// Sakoe-Chiba radius; empty means unconstrained.
using DtwWindow = std::optional<std::uint64_t>;

// DTW distance of `query` against `target`; +inf when either is empty or the
// band cannot reach the last cell. float32 accumulates in single precision,
// int16 in 64-bit integers.
double dtw_kernel_f32(const float* query, std::uint64_t len_q, const float* target, std::uint64_t len_t,
                      DtwDistance distance, DtwWindow window);
double dtw_kernel_f64(const double* query, std::uint64_t len_q, const double* target, std::uint64_t len_t,
                      DtwDistance distance, DtwWindow window);
double dtw_kernel_i16(const std::int16_t* query, std::uint64_t len_q, const std::int16_t* target,
                      std::uint64_t len_t, DtwDistance distance, DtwWindow window);

}  // namespace quendril::dtw
