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

std::int64_t nw_linear_striped_score_i8(SwLinearContext<std::int8_t>& context) {
    return striped::nw_linear_striped_score<Ops8>(context);
}
std::int64_t nw_linear_striped_score_i16(SwLinearContext<std::int16_t>& context) {
    return striped::nw_linear_striped_score<Ops16>(context);
}
std::int64_t nw_linear_striped_score_i32(SwLinearContext<std::int32_t>& context) {
    return striped::nw_linear_striped_score<Ops32>(context);
}
std::int64_t nw_linear_striped_score_i64(SwLinearContext<std::int64_t>& context) {
    return striped::nw_linear_striped_score<Ops64>(context);
}

std::int64_t nw_affine_striped_score_i8_filled_square(AffinePairContext<std::int8_t>& context) {
    return striped::nw_affine_striped_score<Ops8, NwAffineForm::filled_square>(context);
}
std::int64_t nw_affine_striped_score_i8_filled(AffinePairContext<std::int8_t>& context) {
    return striped::nw_affine_striped_score<Ops8, NwAffineForm::filled>(context);
}
std::int64_t nw_affine_striped_score_i8_padded(AffinePairContext<std::int8_t>& context) {
    return striped::nw_affine_striped_score<Ops8, NwAffineForm::padded>(context);
}
std::int64_t nw_affine_striped_score_i16_filled_square(AffinePairContext<std::int16_t>& context) {
    return striped::nw_affine_striped_score<Ops16, NwAffineForm::filled_square>(context);
}
std::int64_t nw_affine_striped_score_i16_filled(AffinePairContext<std::int16_t>& context) {
    return striped::nw_affine_striped_score<Ops16, NwAffineForm::filled>(context);
}
std::int64_t nw_affine_striped_score_i16_padded(AffinePairContext<std::int16_t>& context) {
    return striped::nw_affine_striped_score<Ops16, NwAffineForm::padded>(context);
}
std::int64_t nw_affine_striped_score_i32_filled_square(AffinePairContext<std::int32_t>& context) {
    return striped::nw_affine_striped_score<Ops32, NwAffineForm::filled_square>(context);
}
std::int64_t nw_affine_striped_score_i32_filled(AffinePairContext<std::int32_t>& context) {
    return striped::nw_affine_striped_score<Ops32, NwAffineForm::filled>(context);
}
std::int64_t nw_affine_striped_score_i32_padded(AffinePairContext<std::int32_t>& context) {
    return striped::nw_affine_striped_score<Ops32, NwAffineForm::padded>(context);
}
std::int64_t nw_affine_striped_score_i64_filled_square(AffinePairContext<std::int64_t>& context) {
    return striped::nw_affine_striped_score<Ops64, NwAffineForm::filled_square>(context);
}
std::int64_t nw_affine_striped_score_i64_filled(AffinePairContext<std::int64_t>& context) {
    return striped::nw_affine_striped_score<Ops64, NwAffineForm::filled>(context);
}
std::int64_t nw_affine_striped_score_i64_padded(AffinePairContext<std::int64_t>& context) {
    return striped::nw_affine_striped_score<Ops64, NwAffineForm::padded>(context);
}

}  // namespace quendril
