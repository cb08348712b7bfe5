// The backend kernels that need no gate: each picks its AVX2 loop when the
// processor has AVX2 and the portable loop otherwise. Baseline code.
#include "backend_avx2/avx2_backend.h"
#include "batch/batch_kernels.h"
#include "input/token_width.h"
#include "metrics/hamming.h"

namespace quendril {

namespace {

// The probe's answer, read once among the load-time initialisers. The
// runtime's probe may not have run yet at that point: running it again is
// harmless.
const bool has_avx2 = [] {
    __builtin_cpu_init();
    return backend_avx2::cpu_has_avx2();
}();

}  // namespace

std::uint64_t max_token(const void* data, std::uint8_t width, std::size_t count) noexcept {
    return has_avx2 ? tokens_avx2::max_token(data, width, count) : tokens_baseline::max_token(data, width, count);
}

void convert_tokens(const void* source, std::uint8_t source_width, void* destination, std::uint8_t destination_width,
                    std::size_t count) noexcept {
    if (has_avx2)
        tokens_avx2::convert_tokens(source, source_width, destination, destination_width, count);
    else
        tokens_baseline::convert_tokens(source, source_width, destination, destination_width, count);
}

std::uint64_t batch_kernels::count_differing_bytes(const std::uint8_t* a, const std::uint8_t* b,
                                                   std::size_t n) noexcept {
    // Below 16 bytes the AVX2 loop would compare one byte at a time as well.
    if (has_avx2 && n >= 16) return backend_avx2::count_differing_bytes(a, b, n, n);
    return metrics::hamming_mismatches_u8(a, n, b);
}

}  // namespace quendril
