// The phonetic encoder cores: pure functions from a byte string to codes.
// Each takes its input by value so a caller can move its input copy in; the
// cores work in that buffer and allocate nothing beyond their result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quendril::phonetic {

// American Soundex: first ASCII letter plus three digits, or "" without letters.
std::string soundex_code(std::string_view text);

// Metaphone; variant 1 selects the second rule family, any other value the standard one.
std::string metaphone_code(std::string text, std::int32_t variant);

// Primary and alternate Double Metaphone codes.
struct DoubleMetaphoneCodes {
    std::string primary;
    std::string alternate;
};

// Both codes cut to max_length; the alternate is empty when it equals the primary.
DoubleMetaphoneCodes double_metaphone_code(std::string text, std::uint64_t max_length, std::int32_t variant);

// NYSIIS key, never cut to a fixed length.
std::string nysiis_code(std::string text);

// Match Rating codex: at most six upper-case letters.
std::string match_rating_codex_code(std::string text);

// Drops, in place, the equal letters that stand at the same index in a and b.
void match_rating_compare_codes(std::string& a, std::string& b);

// Match Rating similarity of two codices (consumed: they are stripped in place).
bool match_rating_similar(std::string a, std::string b);

// Caverphone 2: always exactly ten characters.
std::string caverphone_code(std::string text);

}  // namespace quendril::phonetic
