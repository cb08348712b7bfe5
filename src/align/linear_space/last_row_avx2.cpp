// AVX2 instances of the striped Hirschberg last-row kernel.
#include "align/kernels/backend_avx2.h"
#include "align/linear_space/last_row_kernels.h"
#include "align/linear_space/last_row_striped.h"

namespace quendril::linear_space {

namespace {

using backend_avx2::Avx2Ops;

}  // namespace

void nw_last_row_vector_i16(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                            std::int16_t match, std::int16_t mismatch, std::int16_t gap, std::int16_t* out) {
    nw_last_row_striped<Avx2Ops<std::int16_t>>(rows, m, cols, n, match, mismatch, gap, out);
}
void nw_last_row_vector_i32(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                            std::int32_t match, std::int32_t mismatch, std::int32_t gap, std::int32_t* out) {
    nw_last_row_striped<Avx2Ops<std::int32_t>>(rows, m, cols, n, match, mismatch, gap, out);
}
void nw_last_row_vector_i64(const std::uint8_t* rows, std::uint64_t m, const std::uint8_t* cols, std::uint64_t n,
                            std::int64_t match, std::int64_t mismatch, std::int64_t gap, std::int64_t* out) {
    nw_last_row_striped<Avx2Ops<std::int64_t>>(rows, m, cols, n, match, mismatch, gap, out);
}

}  // namespace quendril::linear_space
