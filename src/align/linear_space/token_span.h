// A read-only window onto one token sequence, read forwards or backwards:
// the boxes of the divide-and-conquer CIGAR engines.
#pragma once

#include <cstdint>

namespace quendril::linear_space {

struct TokenSpan {
    const std::uint8_t* tokens;  // first token of the whole sequence
    std::uint64_t begin;         // window start
    std::uint64_t end;           // one past the window's last token
    bool reversed;               // logical position 0 is tokens[end - 1]

    std::uint64_t size() const { return end - begin; }

    // Token at logical position p.
    std::uint8_t at(std::uint64_t p) const { return reversed ? tokens[end - 1 - p] : tokens[begin + p]; }

    TokenSpan reverse() const { return {tokens, begin, end, !reversed}; }

    // The first h logical symbols, and the remaining ones.
    TokenSpan head(std::uint64_t h) const {
        return reversed ? TokenSpan{tokens, end - h, end, true} : TokenSpan{tokens, begin, begin + h, false};
    }
    TokenSpan tail(std::uint64_t h) const {
        return reversed ? TokenSpan{tokens, begin, end - h, true} : TokenSpan{tokens, begin + h, end, false};
    }
};

}  // namespace quendril::linear_space
