// AVX2 instances of the kernels across targets on wrapping 16- and 32-bit lanes.
#include "backend_avx2/backend_avx2.h"
#include "align/kernels/batch_scores.h"
#include "align/kernels/nw_interleaved.h"
#include "align/kernels/sw_interleaved.h"

namespace quendril {

namespace {

using Ops16 = backend_avx2::Avx2Ops<std::int16_t>;
using Ops32 = backend_avx2::Avx2Ops<std::int32_t>;

}  // namespace

#include "align/kernels/interleaved_instances.inc"

}  // namespace quendril
