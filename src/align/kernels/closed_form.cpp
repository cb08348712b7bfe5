// Closed-form alignment scores: the rule sets of local and global linear-gap
// scoring; free gaps score through the LCS length of the metrics kernels.
#include "align/kernels/closed_form.h"

#include <algorithm>
#include <array>

#include "input/token_arrays.h"
#include "metrics/indel.h"

namespace quendril {

namespace {

// Products and sums of the formulas wrap like the kernels' lanes instead of
// being undefined; the width choice keeps real scores in range anyway.
std::int64_t mul(std::int64_t a, std::int64_t b) {
    // The product is formed on unsigned values and converted back, so it wraps instead of
    // overflowing. For example, mul(INT64_MAX, 2) gives -2.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
std::int64_t add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t len(std::uint64_t n) { return static_cast<std::int64_t>(n); }

// Keeps the low bits of a score, with sign, as the member's lane type would.
template <class Score>
std::int64_t narrow(std::int64_t v) {
    // Conversion through Score keeps the low bits with their sign. For example,
    // narrow<std::int8_t>(200) is -56, and with Score = std::int64_t the value is unchanged.
    return static_cast<std::int64_t>(static_cast<Score>(v));
}

template <class Token>
bool equal_sequences(const Token* a, std::uint64_t len_a, const Token* b, std::uint64_t len_b) {
    // The lengths are compared first, so the three-iterator std::equal never reads past the end of
    // b.
    return len_a == len_b && std::equal(a, a + len_a, b);
}

// LCS length of two token sequences of one width (the metrics kernels).
std::uint64_t lcs_length(const std::uint8_t* a, std::uint64_t len_a, const std::uint8_t* b, std::uint64_t len_b) {
    // Overloads are chosen by token type, so the templated rules reach the LCS kernel of their own
    // width.
    return metrics::lcs_length_u8(a, len_a, b, len_b);
}
std::uint64_t lcs_length(const std::uint16_t* a, std::uint64_t len_a, const std::uint16_t* b, std::uint64_t len_b) {
    return metrics::lcs_length_u16(a, len_a, b, len_b);
}
std::uint64_t lcs_length(const std::uint32_t* a, std::uint64_t len_a, const std::uint32_t* b, std::uint64_t len_b) {
    return metrics::lcs_length_u32(a, len_a, b, len_b);
}
std::uint64_t lcs_length(const std::uint64_t* a, std::uint64_t len_a, const std::uint64_t* b, std::uint64_t len_b) {
    return metrics::lcs_length_u64(a, len_a, b, len_b);
}

// No token of one sequence occurs in the other. Tokens of 256 and above are
// counted as shared, so only byte-valued sequences can pass.
template <class Token>
bool no_shared_symbol(const Token* q, std::uint64_t n, const Token* t, std::uint64_t m) {
    // The shorter sequence fills the byte table and the longer one is scanned against it; on equal
    // lengths q fills the table. For example, q = {1, 2} and t = {3, 4, 5} share nothing and
    // return true.
    const Token* shorter = m < n ? t : q;
    const Token* other = m < n ? q : t;
    const std::uint64_t shorter_len = m < n ? m : n;
    const std::uint64_t other_len = m < n ? n : m;
    std::array<bool, 256> seen{};
    for (std::uint64_t i = 0; i < shorter_len; ++i) {
        const std::uint64_t c = shorter[i];
        if (c > 255) return false;
        seen[c] = true;
    }
    for (std::uint64_t i = 0; i < other_len; ++i) {
        const std::uint64_t c = other[i];
        if (c > 255 || seen[c]) return false;
    }
    return true;
}

// The rules are tried in order, and the first that fits decides. They run on match, mismatch and
// gap narrowed to Score, so they describe what lanes of that width would compute. A false flag
// with value 0 means no rule gives the score.
template <class Token, class Score>
KnownScore sw_rules(const Token* q, std::uint64_t n, const Token* t, std::uint64_t m, std::int64_t match,
                    std::int64_t mismatch, std::int64_t gap) {
    const std::int64_t M = narrow<Score>(match);
    const std::int64_t X = narrow<Score>(mismatch);
    const std::int64_t G = narrow<Score>(gap);
    if (n == 0 || m == 0) return {0, true};
    // With neither substitution positive and gaps at 0 or below, no cell can rise above the local
    // floor of 0. With positive gaps, only equal substitution scores reduce to the bound.
    if (M <= 0 && X <= 0) {
        if (G <= 0) return {0, true};
        if (M == X) return {sw_max_score_bound(n, m, M, G), true};
        return {0, false};
    }
    // When every pair scores the same, the symbols themselves do not matter and only the lengths
    // decide.
    if (M == X) return {sw_max_score_bound(n, m, M, G), true};
    if (M > 0 && M > X && G > 0) return {0, false};
    // This is reached only with G <= 0 and M > X, so the whole diagonal of identical sequences
    // gives M per symbol.
    if (M > 0 && M > X && equal_sequences(q, n, t, m)) return {mul(M, len(n)), true};
    // Gaps are free and mismatches gain nothing, so the score is M times the number of matched
    // symbols. For example, M = 2 with an LCS of 3 gives 6.
    if (G == 0 && M > 0 && X <= 0) return {mul(M, len(lcs_length(q, n, t, m))), true};
    if (G < 0 && M > 0 && X <= 0) {
        // Without a shared symbol every pair is a mismatch at 0 or below and every gap is
        // negative, so the best local score stays 0.
        if (no_shared_symbol(q, n, t, m)) return {0, true};
        return {0, false};
    }
    return {0, false};
}

// These are the global counterparts of sw_rules, on narrowed scores, with the same false-flag
// meaning when no rule applies.
template <class Token, class Score>
KnownScore nw_rules(const Token* q, std::uint64_t n, const Token* t, std::uint64_t m, std::int64_t match,
                    std::int64_t mismatch, std::int64_t gap) {
    const std::int64_t M = narrow<Score>(match);
    const std::int64_t X = narrow<Score>(mismatch);
    const std::int64_t G = narrow<Score>(gap);
    const std::int64_t total = add(len(n), len(m));
    // An empty side forces every symbol of the other into a gap. For example, n = 0, m = 4 and G =
    // -2 give -8.
    if (n == 0 || m == 0) return {mul(G, total), true};
    if (M == X) {
        // When one substitution scores below two gaps, every symbol is gapped instead. For
        // example, M = X = -5, G = -1, n = 3 and m = 5 give -8. Otherwise min(n, m) pairs are
        // substituted and the rest gapped: M = X = 1, G = -1 with the same lengths give 3 - 2 = 1.
        if (M < mul(2, G)) return {mul(G, total), true};
        const std::int64_t shorter = len(std::min(n, m));
        return {add(mul(M, shorter), mul(G, add(total, mul(-2, shorter)))), true};
    }
    // A match must score at least as much as a mismatch and at least 0 before the equal-sequence
    // and LCS rules below are used.
    const bool match_dominates = M >= std::max<std::int64_t>(X, 0);
    if (match_dominates && G > 0) return {0, false};
    if (match_dominates && equal_sequences(q, n, t, m)) return {mul(M, len(n)), true};
    if (G == 0 && M > 0 && X <= 0) return {mul(M, len(lcs_length(q, n, t, m))), true};
    return {0, false};
}

}  // namespace

// This gives the best local score when every pair scores s and every gap scores gap, with a and b
// the lengths. For example, a = 3, b = 5, s = 3 and gap = 2 give max(14, 15) = 15 in the last
// line. With s = 4 and gap = 1 the third line applies, giving 12 + 2 = 14.
std::int64_t sw_max_score_bound(std::uint64_t a, std::uint64_t b, std::int64_t s, std::int64_t gap) {
    if (a == 0 || b == 0) return 0;
    const std::int64_t shorter = len(std::min(a, b));
    const std::int64_t total = add(len(a), len(b));
    if (gap <= 0) return s > 0 ? mul(s, shorter) : 0;
    if (s <= 0) return mul(gap, add(total, -1));
    if (s >= mul(2, gap)) return add(mul(s, shorter), mul(gap, add(total, mul(-2, shorter))));
    return std::max(mul(gap, add(total, -1)), add(s, mul(gap, add(total, -2))));
}

KnownScore sw_linear_closed_form(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                 std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    // Score is std::int64_t here, so nothing is narrowed: this is the full-width form for byte
    // tokens.
    return sw_rules<std::uint8_t, std::int64_t>(query, len_q, target, len_t, match, mismatch, gap);
}

KnownScore sw_closed_form_u8(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                             std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    // These are the same byte tokens as sw_linear_closed_form, but the scores are narrowed to
    // 8-bit lanes first. For example, a match of 130 is ruled on as -126.
    return sw_rules<std::uint8_t, std::int8_t>(query, len_q, target, len_t, match, mismatch, gap);
}

KnownScore sw_closed_form_u16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    return sw_rules<std::uint16_t, std::int16_t>(query, len_q, target, len_t, match, mismatch, gap);
}

KnownScore sw_closed_form_u32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    return sw_rules<std::uint32_t, std::int32_t>(query, len_q, target, len_t, match, mismatch, gap);
}

KnownScore sw_closed_form_u64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    return sw_rules<std::uint64_t, std::int64_t>(query, len_q, target, len_t, match, mismatch, gap);
}

KnownScore nw_closed_form_score(const std::uint8_t* query, std::uint64_t len_q, const std::uint8_t* target,
                                std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    return nw_rules<std::uint8_t, std::int64_t>(query, len_q, target, len_t, match, mismatch, gap);
}

KnownScore nw_closed_form_u16(const std::uint16_t* query, std::uint64_t len_q, const std::uint16_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    return nw_rules<std::uint16_t, std::int16_t>(query, len_q, target, len_t, match, mismatch, gap);
}

KnownScore nw_closed_form_u32(const std::uint32_t* query, std::uint64_t len_q, const std::uint32_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    return nw_rules<std::uint32_t, std::int32_t>(query, len_q, target, len_t, match, mismatch, gap);
}

KnownScore nw_closed_form_u64(const std::uint64_t* query, std::uint64_t len_q, const std::uint64_t* target,
                              std::uint64_t len_t, std::int64_t match, std::int64_t mismatch, std::int64_t gap) {
    return nw_rules<std::uint64_t, std::int64_t>(query, len_q, target, len_t, match, mismatch, gap);
}

// The width selects the variant index (8, 16, 32 and 64 map to 0 to 3). Width 8 narrows scores to
// std::int8_t here, while nw_closed_form_score keeps all 64 bits. Any other width returns the
// false flag.
KnownScore nw_closed_form_by_width(const TokenPair& pair, std::int64_t match, std::int64_t mismatch,
                                   std::int64_t gap) {
    // The same match, mismatch and gap are passed to whichever rule set the width picks, with
    // sizes widened to std::uint64_t.
    auto run = [&](const auto& query, const auto& target, auto rules) {
        return rules(query.data(), static_cast<std::uint64_t>(query.size()), target.data(),
                     static_cast<std::uint64_t>(target.size()), match, mismatch, gap);
    };
    using std::get;
    switch (pair.width) {
        case 8:
            return run(get<0>(pair.query), get<0>(pair.target), nw_rules<std::uint8_t, std::int8_t>);
        case 16:
            return run(get<1>(pair.query), get<1>(pair.target), nw_closed_form_u16);
        case 32:
            return run(get<2>(pair.query), get<2>(pair.target), nw_closed_form_u32);
        case 64:
            return run(get<3>(pair.query), get<3>(pair.target), nw_closed_form_u64);
        default:
            return {0, false};
    }
}

}  // namespace quendril
