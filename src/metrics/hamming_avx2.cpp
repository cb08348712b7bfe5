// AVX2 count of differing bytes: the Hamming distance of byte runs.
#include "backend_avx2/backend_avx2.h"

namespace quendril::backend_avx2 {

std::uint64_t count_differing_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n,
                                    std::size_t readable) {
    return differing_bytes(a, b, n, readable);
}

}  // namespace quendril::backend_avx2
