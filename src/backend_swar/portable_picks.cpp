// The backend kernels that have a portable loop in the core: the token width
// loops and the count of differing bytes.
#include "batch/batch_kernels.h"
#include "input/token_width.h"
#include "metrics/hamming.h"

namespace quendril {

std::uint64_t max_token(const void* data, std::uint8_t width, std::size_t count) noexcept {
    return tokens_baseline::max_token(data, width, count);
}

void convert_tokens(const void* source, std::uint8_t source_width, void* destination, std::uint8_t destination_width,
                    std::size_t count) noexcept {
    tokens_baseline::convert_tokens(source, source_width, destination, destination_width, count);
}

std::uint64_t batch_kernels::count_differing_bytes(const std::uint8_t* a, const std::uint8_t* b,
                                                   std::size_t n) noexcept {
    return metrics::hamming_mismatches_u8(a, n, b);
}

}  // namespace quendril
