// Portable SWAR instances of the striped linear-gap row kernels.
#include "backend_swar/swar_ops.h"
#include "align/linear_space/last_row_kernels.h"
#include "align/linear_space/last_row_striped.h"

namespace quendril::linear_space {

namespace {

template <class T>
using Ops = backend_swar::SwarOps<T>;

}  // namespace

#include "align/linear_space/last_row_instances.inc"

}  // namespace quendril::linear_space
