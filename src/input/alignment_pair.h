// The alignment pair record: both sides as 8-bit codes over one alphabet.
#pragma once

#include <cstdint>
#include <vector>

namespace quendril {

// One (query, target) input of the striped kernels. Equal tokens mean equal
// symbols across both sides; `score_bound` fits a signed lane of `width` bits.
struct AlignmentPair {
    std::uint8_t width = 64;                  // lane width: 8, 16, 32 or 64
    std::uint64_t alphabet_size = 0;          // distinct symbols over both sides, at most 256
    std::uint64_t score_bound = 0;            // alignment_score_bound of the lengths and scores
    std::vector<std::uint8_t> query_tokens;   // query, in input order
    std::vector<std::uint8_t> target_tokens;  // target, in input order
};

// Frees target_tokens and then query_tokens.
void destroy_alignment_pair(AlignmentPair& pair) noexcept;

}  // namespace quendril
