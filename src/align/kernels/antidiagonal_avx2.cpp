// AVX2 instances of the anti-diagonal linear-gap score kernels.
#include "align/kernels/antidiagonal.h"

#include "align/kernels/antidiagonal_kernel.h"
#include "backend_avx2/backend_avx2.h"

namespace quendril {

namespace {

using backend_avx2::Avx2Ops;
using Ops8 = Avx2Ops<std::int8_t>;
using Ops16 = Avx2Ops<std::int16_t>;
using Ops32 = Avx2Ops<std::int32_t>;
using Ops64 = Avx2Ops<std::int64_t>;

}  // namespace

#include "align/kernels/antidiagonal_instances.inc"

}  // namespace quendril
