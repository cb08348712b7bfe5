// Portable SWAR instances of the anti-diagonal linear-gap score kernels.
#include "align/kernels/antidiagonal.h"

#include "align/kernels/antidiagonal_kernel.h"
#include "backend_swar/swar_ops.h"

namespace quendril {

namespace {

using backend_swar::SwarOps;
using Ops8 = SwarOps<std::int8_t>;
using Ops16 = SwarOps<std::int16_t>;
using Ops32 = SwarOps<std::int32_t>;
using Ops64 = SwarOps<std::int64_t>;

}  // namespace

#include "align/kernels/antidiagonal_instances.inc"

}  // namespace quendril
