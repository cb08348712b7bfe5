// NYSIIS: prefix and suffix rewrites, then a letter-by-letter translation.
#include "phonetic/encoders.h"
#include "phonetic/string_helpers.h"

#include <cstddef>

namespace quendril::phonetic {

namespace {

// Y is not a vowel in NYSIIS.
bool is_plain_vowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// Rewrites the start of w; the replacement has the length of what it replaces.
void rewrite_prefix(std::string& w) {
    const std::size_t n = w.size();
    // MAC becomes MCC, keeping the length; n > 2 ensures three letters exist.
    if (n > 2 && starts_with(w, "MAC")) {
        w.replace(0, 3, "MCC");
        return;
    }
    if (n == 1) {
        // A one-letter word only gets the K-to-C rewrite.
        if (w[0] == 'K') w[0] = 'C';
        return;
    }
    if (starts_with(w, "KN")) {
        w.replace(0, 2, "NN");
    } else if (w[0] == 'K') {
        w[0] = 'C';
    } else if (starts_with(w, "PH") || starts_with(w, "PF")) {
        w.replace(0, 2, "FF");
    } else if (starts_with(w, "SCH")) {
        w.replace(0, 3, "SSS");
    }
}

void rewrite_suffix(std::string& w) {
    const std::size_t n = w.size();
    if (n < 2) return;
    if (ends_with(w, "EE") || ends_with(w, "IE")) {
        // Final EE or IE becomes Y, so the word shrinks by one letter.
        w.replace(n - 2, 2, "Y");
    } else if (ends_with(w, "DT") || ends_with(w, "RT") || ends_with(w, "RD") || ends_with(w, "NT") ||
               ends_with(w, "ND")) {
        // These final pairs collapse to D, shrinking the word by one.
        w.replace(n - 2, 2, "D");
    }
}

// Appends each character unless it equals the key's current last character.
void append_no_repeat(std::string& key, std::string_view output) {
    // Comparing with the key's current last character means "SSS" adds at most one S: key "A"
    // becomes "AS".
    for (char c : output) {
        if (key.empty() || key.back() != c) key.push_back(c);
    }
}

}  // namespace

std::string nysiis_code(std::string w) {
    keep_upper_ascii_letters(w);
    std::string key;
    if (w.empty()) return key;
    rewrite_prefix(w);
    rewrite_suffix(w);
    const std::size_t n = w.size();
    key.reserve(n);
    // The (rewritten) first letter is kept as is; translation starts at index 1.
    key.push_back(w[0]);

    auto at = [&](std::size_t i) -> char { return i < n ? w[i] : 0; };
    std::size_t i = 1;
    while (i < n) {
        const char prev = w[i - 1];
        const char cur = w[i];
        const char next = at(i + 1);
        std::size_t advance = 1;
        if (cur == 'E' && next == 'V') {
            // EV becomes AF and both letters are consumed.
            append_no_repeat(key, "AF");
            advance = 2;
        } else if (is_plain_vowel(cur)) {
            // Every other vowel becomes A, so runs of vowels give one A.
            append_no_repeat(key, "A");
        } else if (cur == 'Q') {
            append_no_repeat(key, "G");
        } else if (cur == 'M') {
            append_no_repeat(key, "N");
        } else if (cur == 'K') {
            if (next == 'N') {
                append_no_repeat(key, "N");
                advance = 2;
            } else {
                append_no_repeat(key, "C");
            }
        } else if (cur == 'S' && next == 'C' && at(i + 2) == 'H') {
            append_no_repeat(key, "SSS");
            advance = 3;
        } else if (cur == 'Z') {
            append_no_repeat(key, "S");
        } else if (cur == 'P' && next == 'H') {
            append_no_repeat(key, "FF");
            advance = 2;
        } else if (cur == 'H') {
            // H between two vowels is kept; with no vowel on either side it copies the previous
            // letter, which append_no_repeat drops when the key already ends with it; next to
            // exactly one vowel it adds nothing.
            const bool prev_vowel = is_plain_vowel(prev);
            const bool next_vowel = is_plain_vowel(next);
            if (prev_vowel && next_vowel) {
                append_no_repeat(key, "H");
            } else if (!prev_vowel && !next_vowel) {
                append_no_repeat(key, std::string_view(&w[i - 1], 1));
            }
        } else if (cur == 'W') {
            // After a vowel W appends that previous letter instead of itself; otherwise W is
            // appended.
            append_no_repeat(key, std::string_view(is_plain_vowel(prev) ? &w[i - 1] : &w[i], 1));
        } else {
            append_no_repeat(key, std::string_view(&w[i], 1));
        }
        i += advance;
    }

    // The order matters: key "CAS" loses the S, then the A, ending as "C".
    if (!key.empty() && key.back() == 'S') key.pop_back();
    // A final AY becomes Y.
    if (key.size() >= 2 && ends_with(key, "AY")) key.replace(key.size() - 2, 2, "Y");
    if (!key.empty() && key.back() == 'A') key.pop_back();
    return key;
}

}  // namespace quendril::phonetic
