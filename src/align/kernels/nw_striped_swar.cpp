// Portable SWAR instances of the Needleman-Wunsch striped kernels.
#include "backend_swar/swar_ops.h"
#include "align/kernels/nw_affine_striped.h"
#include "align/kernels/nw_kernels.h"
#include "align/kernels/nw_linear_striped.h"

namespace quendril {

namespace {

using backend_swar::SwarOps;
using Ops8 = SwarOps<std::int8_t>;
using Ops16 = SwarOps<std::int16_t>;
using Ops32 = SwarOps<std::int32_t>;
using Ops64 = SwarOps<std::int64_t>;
using striped::NwAffineForm;

}  // namespace

#include "align/kernels/nw_striped_instances.inc"

}  // namespace quendril
