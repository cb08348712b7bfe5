// The Myers/Hyyro column step over W words and the cutoff rule, shared by the
// full, block and banded Levenshtein kernels. Baseline code only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "metrics/word_ops.h"

namespace quendril::levenshtein::detail {

// Early exit: each unread target symbol lowers the score by at most 1, so
// once remaining + cutoff < score the final distance exceeds the cutoff.
// Wrap-around sum, unsigned comparison.
inline bool exceeds_cutoff(std::int64_t cutoff, std::size_t remaining, std::uint64_t score) noexcept {
    return cutoff != -1 && static_cast<std::uint64_t>(remaining) + static_cast<std::uint64_t>(cutoff) < score;
}

inline std::uint64_t capped(std::int64_t cutoff) noexcept { return static_cast<std::uint64_t>(cutoff) + 1; }

// min(distance, cutoff + 1) of a known distance of two non-empty sides.
inline std::uint64_t capped_rest(std::uint64_t distance, std::int64_t cutoff) noexcept {
    return cutoff >= 0 && distance > static_cast<std::uint64_t>(cutoff) ? capped(cutoff) : distance;
}

// One word of a column step (always inlined: called out of line, its in-out
// arguments went through memory). `carry`, `nhp_in` and `hn_in` come from the
// word below (0, 0, 0 at the top boundary, where the row above grows by one
// per column: HP shifts in 1) and are left for the word above; returns the
// horizontal delta of the bit `last_bit` (+1, -1 or 0). HP is kept
// complemented (NHP = ~HP = ~VN & (D0 | VP)), which takes two NOTs off the
// chain from VP to the next VP.
[[gnu::always_inline]] inline int word_step(std::uint64_t p, std::uint64_t& vp_word, std::uint64_t& vn_word,
                                            unsigned char& carry, std::uint64_t& nhp_in, std::uint64_t& hn_in,
                                            std::uint64_t last_bit) noexcept {
    const std::uint64_t vp = vp_word, vn = vn_word;
    const std::uint64_t x = p | vn;
    std::uint64_t sum;
    // X & VP = P & VP: VP and VN never share a bit.
    carry = metrics::add_with_carry(carry, vp & p, vp, sum);
    const std::uint64_t d0 = (sum ^ vp) | x;
    const std::uint64_t nhp = (d0 | vp) & ~vn;
    const std::uint64_t hn = vp & d0;
    // HP and HN never share a bit; branch-free, as the sign is unpredictable.
    const int delta = static_cast<int>((~nhp & last_bit) != 0) - static_cast<int>((hn & last_bit) != 0);
    const std::uint64_t nhps = (nhp << 1) | nhp_in;
    const std::uint64_t hns = (hn << 1) | hn_in;
    nhp_in = nhp >> 63;
    hn_in = hn >> 63;
    vp_word = hns | (nhps & ~d0);
    vn_word = d0 & ~nhps;
    return delta;
}

// One column step over `words` words for the pattern `p` of the target
// symbol; updates VP, VN and the score at the last query symbol.
inline void column_step(const std::uint64_t* __restrict p, std::uint64_t* __restrict vp,
                        std::uint64_t* __restrict vn, std::size_t words, std::uint64_t last_bit,
                        std::uint64_t& score) noexcept {
    unsigned char carry = 0;
    std::uint64_t nhp_in = 0, hn_in = 0;
    for (std::size_t w = 0; w + 1 < words; ++w) word_step(p[w], vp[w], vn[w], carry, nhp_in, hn_in, 0);
    score += static_cast<std::uint64_t>(static_cast<std::int64_t>(
        word_step(p[words - 1], vp[words - 1], vn[words - 1], carry, nhp_in, hn_in, last_bit)));
}

}  // namespace quendril::levenshtein::detail
