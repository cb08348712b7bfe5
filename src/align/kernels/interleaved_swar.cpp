// Portable SWAR instances of the kernels across targets on wrapping 16- and
// 32-bit lanes.
#include "backend_swar/swar_ops.h"
#include "align/kernels/batch_scores.h"
#include "align/kernels/nw_interleaved.h"
#include "align/kernels/sw_interleaved.h"

namespace quendril {

namespace {

using Ops16 = backend_swar::SwarOps<std::int16_t>;
using Ops32 = backend_swar::SwarOps<std::int32_t>;
using LocalOps16 = backend_swar::SwarFlooredOps16;
using ColumnProfile16 = interleaved::ScalarColumnProfile<Ops16>;

}  // namespace

#include "align/kernels/interleaved_instances.inc"

}  // namespace quendril
