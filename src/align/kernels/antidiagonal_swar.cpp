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

std::int64_t sw_antidiagonal_score_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                      std::uint64_t len_t, std::int8_t match, std::int8_t mismatch, std::int8_t gap) {
    return antidiagonal_score<Ops8, true>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t sw_antidiagonal_score_i16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                                       std::uint64_t len_t, std::int16_t match, std::int16_t mismatch,
                                       std::int16_t gap) {
    return antidiagonal_score<Ops16, true>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t sw_antidiagonal_score_i32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                                       std::uint64_t len_t, std::int32_t match, std::int32_t mismatch,
                                       std::int32_t gap) {
    return antidiagonal_score<Ops32, true>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t sw_antidiagonal_score_i64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                                       std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                       std::int64_t gap) {
    return antidiagonal_score<Ops64, true>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t nw_antidiagonal_score_i8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                      std::uint64_t len_t, std::int8_t match, std::int8_t mismatch, std::int8_t gap) {
    return antidiagonal_score<Ops8, false>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t nw_antidiagonal_score_i16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                                       std::uint64_t len_t, std::int16_t match, std::int16_t mismatch,
                                       std::int16_t gap) {
    return antidiagonal_score<Ops16, false>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t nw_antidiagonal_score_i32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                                       std::uint64_t len_t, std::int32_t match, std::int32_t mismatch,
                                       std::int32_t gap) {
    return antidiagonal_score<Ops32, false>(query, len_q, target, len_t, match, mismatch, gap);
}

std::int64_t nw_antidiagonal_score_i64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                                       std::uint64_t len_t, std::int64_t match, std::int64_t mismatch,
                                       std::int64_t gap) {
    return antidiagonal_score<Ops64, false>(query, len_q, target, len_t, match, mismatch, gap);
}

}  // namespace quendril
