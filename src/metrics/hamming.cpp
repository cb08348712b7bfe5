// Hamming distance kernels: differing positions of two equal-length runs.
#include "metrics/hamming.h"

#include "batch/batch_kernels.h"

namespace quendril::metrics {

namespace {

template <class T>
std::uint64_t count_mismatches(const T* query, std::size_t n, const T* target) {
    std::uint64_t differing = 0;
    for (std::size_t i = 0; i < n; ++i) differing += query[i] != target[i] ? 1 : 0;
    return differing;
}

}  // namespace

// The batch and top-k entries reach this without a gate of their own: the
// backend picks its loop at run time.
std::uint64_t hamming_mismatches_bytes(const std::uint8_t* query, const std::uint8_t* target, std::size_t n) {
    return batch_kernels::count_differing_bytes(query, target, n);
}

std::uint64_t hamming_mismatches_u8(const std::uint8_t* query, std::size_t n, const std::uint8_t* target) {
    return count_mismatches(query, n, target);
}
std::uint64_t hamming_mismatches_u16(const std::uint16_t* query, std::size_t n, const std::uint16_t* target) {
    return count_mismatches(query, n, target);
}
std::uint64_t hamming_mismatches_u32(const std::uint32_t* query, std::size_t n, const std::uint32_t* target) {
    return count_mismatches(query, n, target);
}
std::uint64_t hamming_mismatches_u64(const std::uint64_t* query, std::size_t n, const std::uint64_t* target) {
    return count_mismatches(query, n, target);
}

double hamming_normalized_from_distance(std::uint64_t distance, std::uint64_t n) {
    if (n == 0) return 1.0;
    return 1.0 - static_cast<double>(distance) / static_cast<double>(n);
}

}  // namespace quendril::metrics
