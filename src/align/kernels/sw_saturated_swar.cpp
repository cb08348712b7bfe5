// Portable SWAR instances of the Smith-Waterman kernels on saturating 8-bit
// lanes, the first, narrow pass of the local batch roads.
#include "backend_swar/swar_ops.h"
#include "align/kernels/batch_scores.h"
#include "align/kernels/sw_affine_striped.h"
#include "align/kernels/sw_interleaved.h"
#include "align/kernels/sw_kernels.h"
#include "align/kernels/sw_linear_striped.h"

namespace quendril {

namespace {

using OffsetOps8 = backend_swar::SwarOffsetOps8;
using HeadroomOps8 = backend_swar::SwarHeadroomOps8;
using BiasedOps8 = backend_swar::SwarBiasedOps8;
using BiasedProfile8 = interleaved::ScalarColumnProfile<BiasedOps8>;

}  // namespace

#include "align/kernels/sw_saturated_instances.inc"

}  // namespace quendril
