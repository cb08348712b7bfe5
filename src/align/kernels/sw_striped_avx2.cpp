// AVX2 instances of the Smith-Waterman striped kernels.
#include "backend_avx2/backend_avx2.h"
#include "align/kernels/sw_affine_striped.h"
#include "align/kernels/sw_kernels.h"
#include "align/kernels/sw_linear_striped.h"

namespace quendril {

namespace {

using backend_avx2::Avx2Ops;
using Ops8 = Avx2Ops<std::int8_t>;
using Ops16 = Avx2Ops<std::int16_t>;
using Ops32 = Avx2Ops<std::int32_t>;
using Ops64 = Avx2Ops<std::int64_t>;

}  // namespace

#include "align/kernels/sw_striped_instances.inc"

}  // namespace quendril
