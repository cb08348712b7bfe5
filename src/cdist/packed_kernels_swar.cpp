// The portable module's all-pairs functions refuse before scoring, so the
// packed kernels are never called there; this definition only keeps it linking.
#include <stdexcept>

#include "cdist/packed_kernels.h"

namespace quendril::cdist_simd {

void edit_packed(PackedMetric, unsigned, const std::uint8_t* const*, const std::uint64_t*, unsigned,
                 const std::uint8_t* const*, const std::uint64_t*, std::uint64_t, std::int64_t* const*,
                 double* const*) {
    throw std::logic_error("edit_packed has no portable kernel");
}

void jaro_packed(unsigned, const std::uint8_t* const*, const std::uint64_t*, unsigned, const std::uint8_t* const*,
                 const std::uint64_t*, std::uint64_t, double* const*) {
    throw std::logic_error("jaro_packed has no portable kernel");
}

}  // namespace quendril::cdist_simd
