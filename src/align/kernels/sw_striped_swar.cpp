// Portable SWAR instances of the Smith-Waterman striped kernels.
#include "backend_swar/swar_ops.h"
#include "align/kernels/sw_affine_striped.h"
#include "align/kernels/sw_kernels.h"
#include "align/kernels/sw_linear_striped.h"

namespace quendril {

namespace {

using backend_swar::SwarOps;
using Ops8 = SwarOps<std::int8_t>;
using Ops16 = SwarOps<std::int16_t>;
using Ops32 = SwarOps<std::int32_t>;
using Ops64 = SwarOps<std::int64_t>;

}  // namespace

#include "align/kernels/sw_striped_instances.inc"

}  // namespace quendril
