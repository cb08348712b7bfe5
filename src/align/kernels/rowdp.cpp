// Instances of the scalar row-DP score kernels.
#include "align/kernels/rowdp.h"

namespace quendril {

namespace {

// The 8-bit codes widened to 16 bits first: the kernel's vector loop then
// compares and adds lanes of one size.
template <class Cell>
Cell scalar_score(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target, std::uint64_t len_t,
                  std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    using Token = std::uint16_t;
    // Each byte code becomes one 16-bit token, so wavefront_score sees a 2-byte Token and skips
    // its own check for tokens that fit 16 bits.
    const std::vector<Token> q(query, query + len_q);
    const std::vector<Token> t(target, target + len_t);
    // The local run returns 0 when either side is empty. Otherwise cell_bound picks the working
    // width: lengths 10 and 10 with largest magnitude 5 give 100, so 16-bit cells run, and the
    // result is cast back to Cell.
    return rowdp::wavefront_score<true>(q.data(), len_q, t.data(), len_t,
                                        SubstitutionPair<Cell>{static_cast<Cell>(match), static_cast<Cell>(mismatch)},
                                        static_cast<Cell>(gap));
}

}  // namespace

// Each width gets three functions on w-bit tokens and cells. The sw form takes the best cell,
// never negative. The nw form takes the last cell, with borders i x gap and j x gap. The scalar
// form runs the local recurrence on byte codes.
#define QUENDRIL_ROWDP_INSTANCES(bits)                                                                              \
    std::int64_t sw_linear_rowdp_score_i##bits(const std::uint##bits##_t* query, std::uint64_t len_q,              \
                                               const std::uint##bits##_t* target, std::uint64_t len_t,             \
                                               SubstitutionPair<std::int##bits##_t> scores, std::int##bits##_t gap) { \
        return rowdp::wavefront_score<true>(query, len_q, target, len_t, scores, gap);                                   \
    }                                                                                                               \
    std::int64_t nw_linear_rowdp_score_i##bits(const std::uint##bits##_t* query, std::uint64_t len_q,              \
                                               const std::uint##bits##_t* target, std::uint64_t len_t,             \
                                               SubstitutionPair<std::int##bits##_t> scores, std::int##bits##_t gap) { \
        return rowdp::wavefront_score<false>(query, len_q, target, len_t, scores, gap);                                   \
    }                                                                                                               \
    std::int##bits##_t sw_linear_scalar_score_i##bits(const std::uint8_t* query, std::uint64_t len_q,             \
                                                      const std::uint8_t* target, std::uint64_t len_t,            \
                                                      std::int64_t match, std::int64_t mismatch,                  \
                                                      std::int64_t gap) {                                         \
        return scalar_score<std::int##bits##_t>(query, len_q, target, len_t, match, mismatch, gap);              \
    }

// Only the 64-bit Cell can reach 64-bit working cells, once the bound exceeds the int32 maximum.
// The narrower instances run 16- or 32-bit cells.
QUENDRIL_ROWDP_INSTANCES(8)
QUENDRIL_ROWDP_INSTANCES(16)
QUENDRIL_ROWDP_INSTANCES(32)
QUENDRIL_ROWDP_INSTANCES(64)

#undef QUENDRIL_ROWDP_INSTANCES

}  // namespace quendril
