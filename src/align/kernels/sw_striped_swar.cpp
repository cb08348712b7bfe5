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

std::int64_t sw_linear_striped_score_i8_seg32(SwLinearContext<std::int8_t>& context) {
    return striped::sw_linear_fixed_score<Ops8, 32>(context);
}
std::int64_t sw_linear_striped_score_i16_seg64(SwLinearContext<std::int16_t>& context) {
    return striped::sw_linear_fixed_score<Ops16, 64>(context);
}
std::int64_t sw_linear_striped_score_i32_seg128(SwLinearContext<std::int32_t>& context) {
    return striped::sw_linear_fixed_score<Ops32, 128>(context);
}

std::int64_t sw_linear_striped_score_i8(SwLinearContext<std::int8_t>& context) {
    return striped::sw_linear_striped_score<Ops8, 32, sw_linear_striped_score_i8_seg32>(context);
}
std::int64_t sw_linear_striped_score_i16(SwLinearContext<std::int16_t>& context) {
    return striped::sw_linear_striped_score<Ops16, 64, sw_linear_striped_score_i16_seg64>(context);
}
std::int64_t sw_linear_striped_score_i32(SwLinearContext<std::int32_t>& context) {
    return striped::sw_linear_striped_score<Ops32, 128, sw_linear_striped_score_i32_seg128>(context);
}
std::int64_t sw_linear_striped_score_i64(SwLinearContext<std::int64_t>& context) {
    return striped::sw_linear_striped_score<Ops64, 0, nullptr>(context);
}

std::int64_t sw_affine_striped_score_i8(AffinePairContext<std::int8_t>& context, const std::uint64_t* offsets,
                                        std::uint64_t count) {
    return striped::sw_affine_striped_score<Ops8>(context, offsets, count);
}
std::int64_t sw_affine_striped_score_i16(AffinePairContext<std::int16_t>& context, const std::uint64_t* offsets,
                                         std::uint64_t count) {
    return striped::sw_affine_striped_score<Ops16>(context, offsets, count);
}
std::int64_t sw_affine_striped_score_i32(AffinePairContext<std::int32_t>& context, const std::uint64_t* offsets,
                                         std::uint64_t count) {
    return striped::sw_affine_striped_score<Ops32>(context, offsets, count);
}
std::int64_t sw_affine_striped_score_i64(AffinePairContext<std::int64_t>& context, const std::uint64_t* offsets,
                                         std::uint64_t count) {
    return striped::sw_affine_striped_score<Ops64>(context, offsets, count);
}

}  // namespace quendril
