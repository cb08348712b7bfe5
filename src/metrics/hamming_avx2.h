// AVX2 counting kernel of the Hamming distance. Call only when the CPU has AVX2.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril::metrics_avx2 {

// Number of differing bytes: 32 bytes per step, then 16, then one at a time.
std::uint64_t hamming_mismatches_bytes(const std::uint8_t* query, const std::uint8_t* target, std::size_t n);

}  // namespace quendril::metrics_avx2
