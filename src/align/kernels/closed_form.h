// Closed-form alignment scores for degenerate linear-gap inputs (empty sides,
// equal substitution scores, identical sequences, free gaps, no shared symbol).
#pragma once

#include <cstdint>

namespace quendril {

struct TokenPair;

// Answer of a closed form: `score` is exact when `solved` is set, else 0.
struct KnownScore {
    std::int64_t score;
    bool solved;
};

// Local (Smith-Waterman) rules on 8-bit alphabet codes, int64 score arithmetic.
KnownScore sw_linear_closed_form(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                 std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap);

// Local rules on tokens of one width; the scores are narrowed to the token width
// (low bits with sign) before every comparison.
KnownScore sw_closed_form_u8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                             std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap);
KnownScore sw_closed_form_u16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap);
KnownScore sw_closed_form_u32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap);
KnownScore sw_closed_form_u64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap);

// Global (Needleman-Wunsch) rules on 8-bit alphabet codes, int64 score arithmetic.
KnownScore nw_closed_form_score(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap);

// Global rules on wide tokens; scores narrowed to the token width.
KnownScore nw_closed_form_u16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap);
KnownScore nw_closed_form_u32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap);
KnownScore nw_closed_form_u64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap);

// Global rules on the token arrays of a token pair (query first), with the
// scores narrowed to its token width; other widths are not solved.
KnownScore nw_closed_form_by_width(const TokenPair& pair, std::int64_t match, std::int64_t mismatch,
                                   std::int64_t gap);

// Best local score of two sequences of lengths a and b when every substitution
// scores s and every gap symbol `gap`.
std::int64_t sw_max_score_bound(std::uint64_t a, std::uint64_t b, std::int64_t s, std::int64_t gap);

}  // namespace quendril
