// AVX2 instances of the striped linear-gap row kernels.
#include "backend_avx2/backend_avx2.h"
#include "align/linear_space/last_row_kernels.h"
#include "align/linear_space/last_row_striped.h"

namespace quendril::linear_space {

namespace {

template <class T>
using Ops = backend_avx2::Avx2Ops<T>;

}  // namespace

#include "align/linear_space/last_row_instances.inc"

}  // namespace quendril::linear_space
