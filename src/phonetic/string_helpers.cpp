// Byte-string helpers shared by the phonetic encoders.
#include "phonetic/string_helpers.h"

#include <cstddef>

namespace quendril::phonetic {

bool is_vowel(std::string_view word, std::int64_t pos) {
    switch (word[static_cast<std::size_t>(pos)]) {
        case 'A': case 'E': case 'I': case 'O': case 'U': case 'Y': return true;
        default: return false;
    }
}

bool string_at(std::string_view word, std::int64_t pos, std::int64_t len,
               std::initializer_list<std::string_view> candidates) {
    const auto n = static_cast<std::int64_t>(word.size());
    // Written as pos > n - len rather than pos + len > n so the sum cannot overflow; with n = 5,
    // pos 3 and len 2 pass, while pos 4 and len 2 fail.
    if (pos < 0 || len < 0 || pos > n - len) return false;
    const std::string_view window = word.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(len));
    for (std::string_view candidate : candidates) {
        if (window == candidate) return true;
    }
    return false;
}

bool starts_with(std::string_view text, std::string_view literal) {
    // The size test comes first so substr never reads past a shorter text; an empty literal
    // matches every text.
    return text.size() >= literal.size() && text.substr(0, literal.size()) == literal;
}

bool ends_with(std::string_view text, std::string_view literal) {
    return text.size() >= literal.size() && text.substr(text.size() - literal.size()) == literal;
}

void replace_all(std::string& text, std::string_view pattern, std::string_view replacement) {
    if (pattern.empty() || text.empty()) return;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(pattern.data(), from, pattern.size());
        if (at == std::string::npos) return;
        text.replace(at, pattern.size(), replacement);
        // Skipping past the inserted text keeps the loop finite when the replacement contains the
        // pattern: replacing "A" with "AA" in "AB" gives "AAB", and the search resumes at index 2.
        from = at + replacement.size();
    }
}

void keep_upper_ascii_letters(std::string& text) {
    std::size_t kept = 0;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') {
            text[kept++] = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            text[kept++] = c;
        }
    }
    // Compacting in place works because kept never passes the read position; the tail beyond kept
    // is cut here.
    text.resize(kept);
}

}  // namespace quendril::phonetic
