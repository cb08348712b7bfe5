// Scalar 64-bit Gotoh kernels on token pairs: equal tokens score match.
#include "align/kernels/scalar_affine_i64.h"

namespace quendril {

namespace {

template <bool Local>
std::int64_t token_gotoh(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                         std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap_open,
                         std::int64_t gap_extend) {
    // scalar_gotoh_i64 calls this once per query row; it reads the query token once and returns a
    // callable that scores that token against target position j: match for equal tokens, mismatch
    // otherwise.
    return scalar_gotoh_i64<Local>(len_q, len_t, gap_open, gap_extend, [=](std::uint64_t i) {
        const std::uint8_t a = query[i];
        return [=](std::size_t j) { return a == target[j] ? match : mismatch; };
    });
}

}  // namespace

std::int64_t swar_sw_affine_pair_score_i64(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
    // Local form: H floored at 0, the best over all cells, 0 for an empty side.
    return token_gotoh<true>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
}

std::int64_t swar_nw_affine_pair_score_i64(const std::uint8_t* query, std::uint64_t len_q,
                                           const std::uint8_t* target, std::uint64_t len_t, std::int64_t match,
                                           std::int64_t mismatch, std::int64_t gap_open, std::int64_t gap_extend) {
    // Global form: each border charges one gap, and the result is the last cell of the last row;
    // an empty query gives the gap over the whole target.
    return token_gotoh<false>(query, len_q, target, len_t, match, mismatch, gap_open, gap_extend);
}

}  // namespace quendril
