// C entry points to the four-lane batch kernels for the kernel tests (ctypes).
#include <cstdint>

#include "batch/batch_kernels.h"

using namespace quendril;

extern "C" {

// Declared extern "C" so ctypes finds each entry by its plain name; each function forwards its
// arguments unchanged to one batch kernel, with targets and lengths holding n entries each.
void harness_levenshtein(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                         const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* cutoffs,
                         std::int64_t* out) {
    levenshtein_simd::levenshtein_batch_bitparallel_avx2(query, m, targets, lengths, n, cutoffs, out);
}

void harness_osa(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                 const std::uint64_t* lengths, std::uint64_t n, const std::int64_t* limits, std::int64_t* out) {
    levenshtein_simd::osa_batch_kernel_avx2(query, m, targets, lengths, n, limits, out);
}

// The Jaro entry also takes longest, which the caller supplies and which is passed through as is;
// it writes doubles rather than integers.
void harness_jaro(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                  const std::uint64_t* lengths, std::uint64_t n, std::uint64_t longest, double* out) {
    cdist_simd::jaro_batch_dispatch(query, m, targets, lengths, n, longest, out);
}

// The Indel entry takes no cutoff or limit array.
void harness_indel(const std::uint8_t* query, std::uint64_t m, const std::uint8_t* const* targets,
                   const std::uint64_t* lengths, std::uint64_t n, std::int64_t* out) {
    cdist_simd::cdist_indel_x4(query, m, targets, lengths, n, out);
}

}
