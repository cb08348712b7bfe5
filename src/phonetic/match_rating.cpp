// Match Rating Approach: the codex of a name and the similarity of two codices.
#include "phonetic/encoders.h"
#include "phonetic/string_helpers.h"

#include <algorithm>
#include <cstddef>

namespace quendril::phonetic {

namespace {

// Y is not a vowel here.
bool is_plain_vowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// Similarity threshold by the combined codex length.
std::size_t rating_threshold(std::size_t combined) {
    if (combined <= 4) return 5;
    if (combined <= 7) return 4;
    if (combined <= 11) return 3;
    return 2;
}

}  // namespace

std::string match_rating_codex_code(std::string text) {
    keep_upper_ascii_letters(text);
    // Vowels go first, so letters separated only by vowels collapse too.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i > 0 && is_plain_vowel(c)) continue;
        if (kept > 0 && text[kept - 1] == c) continue;
        text[kept++] = c;
    }
    text.resize(kept);
    if (kept >= 7) text.erase(3, kept - 6);
    return text;
}

void match_rating_compare_codes(std::string& a, std::string& b) {
    const std::size_t m = std::min(a.size(), b.size());
    std::size_t kept_a = 0;
    std::size_t kept_b = 0;
    for (std::size_t j = 0; j < m; ++j) {
        if (a[j] == b[j]) continue;
        a[kept_a++] = a[j];
        b[kept_b++] = b[j];
    }
    for (std::size_t j = m; j < a.size(); ++j) a[kept_a++] = a[j];
    for (std::size_t j = m; j < b.size(); ++j) b[kept_b++] = b[j];
    a.resize(kept_a);
    b.resize(kept_b);
}

bool match_rating_similar(std::string a, std::string b) {
    if (a.empty() || b.empty()) return false;
    const std::size_t longer = std::max(a.size(), b.size());
    const std::size_t shorter = std::min(a.size(), b.size());
    if (longer - shorter > 3) return false;
    const std::size_t threshold = rating_threshold(a.size() + b.size());
    match_rating_compare_codes(a, b);
    // The second pass compares the remaining codices aligned at their ends.
    std::reverse(a.begin(), a.end());
    std::reverse(b.begin(), b.end());
    match_rating_compare_codes(a, b);
    const std::size_t remaining = std::max(a.size(), b.size());
    return remaining <= 6 && 6 - remaining >= threshold;
}

}  // namespace quendril::phonetic
