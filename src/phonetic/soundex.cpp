// American Soundex.
#include "phonetic/encoders.h"

namespace quendril::phonetic {

namespace {

// Digit per letter, A..Z. H and W carry 0 here but are skipped after the
// first letter, so digits on either side of them count as adjacent.
constexpr char soundex_digits[] = "01230120022455012623010202";

char upper_ascii_letter(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return c;
    return 0;
}

}  // namespace

std::string soundex_code(std::string_view text) {
    std::string code;
    std::size_t i = 0;
    char first = 0;
    for (; i < text.size() && first == 0; ++i) first = upper_ascii_letter(text[i]);
    if (first == 0) return code;
    code.reserve(4);
    code.push_back(first);
    // The first letter's own digit suppresses an equal digit right after it.
    char current = soundex_digits[first - 'A'];
    for (; i < text.size() && code.size() < 4; ++i) {
        const char letter = upper_ascii_letter(text[i]);
        if (letter == 0 || letter == 'H' || letter == 'W') continue;
        const char digit = soundex_digits[letter - 'A'];
        if (digit == '0') {
            current = '0';
        } else if (digit != current) {
            code.push_back(digit);
            current = digit;
        }
    }
    code.resize(4, '0');
    return code;
}

}  // namespace quendril::phonetic
