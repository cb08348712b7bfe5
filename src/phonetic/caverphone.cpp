// Caverphone 2: a fixed pipeline of rewrites over the lower-cased letters.
// Step order matters: later steps see the marks earlier ones wrote ('2' for
// a letter to delete, '3' for a vowel place, capitals that later lower-case
// patterns no longer match).
#include "phonetic/encoders.h"
#include "phonetic/string_helpers.h"

#include <algorithm>
#include <cstddef>

namespace quendril::phonetic {

namespace {

bool is_lower_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// Compacts in place with a write index: capitals are lower-cased and every other byte is dropped,
// so "O'Neil-2" becomes "oneil".
void keep_lower_ascii_letters(std::string& text) {
    std::size_t kept = 0;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') {
            text[kept++] = static_cast<char>(c - 'A' + 'a');
        } else if (c >= 'a' && c <= 'z') {
            text[kept++] = c;
        }
    }
    text.resize(kept);
}

// Overwrites the first prefix.size() characters without checking them, so each caller tests
// starts_with first.
void replace_start(std::string& s, std::string_view prefix, std::string_view replacement) {
    s.replace(0, prefix.size(), replacement);
}

void replace_last(std::string& s, char from, char to) {
    if (!s.empty() && s.back() == from) s.back() = to;
}

void delete_all(std::string& s, char c) { s.erase(std::remove(s.begin(), s.end(), c), s.end()); }

// Replaces every run of `letter` by a single occurrence.
void collapse_runs(std::string& s, char letter) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A letter is dropped when the last kept character is that same letter, so "psssk"
        // collapsed on 's' gives "psk".
        if (s[i] == letter && kept > 0 && s[kept - 1] == letter) continue;
        s[kept++] = s[i];
    }
    s.resize(kept);
}

}  // namespace

std::string caverphone_code(std::string s) {
    keep_lower_ascii_letters(s);
    // With no letters left, the result is the all-padding code that the final resize would
    // produce.
    if (s.empty()) return std::string(10, '1');

    // In each of these spellings the 'g' becomes the delete mark '2' and the 'h' becomes 'f', so
    // "tough" turns into "tou2f".
    if (s.size() > 4 && starts_with(s, "cough")) {
        replace_start(s, "cough", "cou2f");
    } else if (s.size() > 4 && starts_with(s, "rough")) {
        replace_start(s, "rough", "rou2f");
    } else if (starts_with(s, "tough")) {
        replace_start(s, "tough", "tou2f");
    } else if (starts_with(s, "enough")) {
        replace_start(s, "enough", "enou2f");
    } else if (starts_with(s, "trough")) {
        replace_start(s, "trough", "trou2f");
    }

    if (s.size() > 1) {
        if (starts_with(s, "gn")) replace_start(s, "gn", "2n");
        // A final "mb" keeps its 'm' and marks the 'b' for deletion.
        if (s.size() > 1 && ends_with(s, "mb")) s.replace(s.size() - 2, 2, "m2");
    }

    // The rewrites run in table order, each over the whole string, so the "c" forms are handled
    // before the bare "c" becomes 'k'; for example "tch" becomes "2ch" and then "2kh".
    static constexpr std::string_view rewrites[][2] = {
        {"cq", "2q"}, {"ci", "si"},   {"ce", "se"},   {"cy", "sy"}, {"tch", "2ch"}, {"c", "k"},
        {"q", "k"},   {"x", "k"},     {"v", "f"},     {"dg", "2g"}, {"tio", "sio"}, {"tia", "sia"},
        {"d", "t"},   {"ph", "fh"},   {"b", "p"},     {"sh", "s2"}, {"z", "s"},
    };
    for (const auto& rewrite : rewrites) replace_all(s, rewrite[0], rewrite[1]);

    // An initial vowel becomes the kept capital 'A', so the next line marks only the later vowels
    // with the vowel place '3'.
    if (is_lower_vowel(s[0])) s[0] = 'A';
    std::replace_if(s.begin(), s.end(), is_lower_vowel, '3');

    // The "gh" between vowels is saved as "kh" before every other "gh" is marked for deletion.
    replace_all(s, "3gh3", "3kh3");
    replace_all(s, "gh", "22");
    replace_all(s, "g", "k");

    for (char letter : {'s', 't', 'p', 'k', 'f', 'm', 'n'}) collapse_runs(s, letter);

    // A 'w' before a vowel is capitalised so it survives, a final 'w' becomes a vowel place, and
    // the rest are marked for deletion; 'h', 'r', 'l' and 'y' follow the same pattern below.
    replace_all(s, "w3", "W3");
    replace_all(s, "wh3", "Wh3");
    replace_last(s, 'w', '3');
    replace_all(s, "w", "2");

    if (starts_with(s, "h")) s[0] = 'A';
    replace_all(s, "h", "2");

    replace_all(s, "r3", "R3");
    replace_last(s, 'r', '3');
    replace_all(s, "r", "2");

    replace_all(s, "3l3", "3L3");
    replace_last(s, 'l', '3');
    replace_all(s, "l", "2");

    replace_all(s, "j", "y");
    if (s.size() > 1 && starts_with(s, "y3")) s[0] = 'Y';
    if (starts_with(s, "y")) s[0] = 'A';
    replace_all(s, "y", "3");

    // Only a final vowel place survives, as 'A', once the delete marks are gone.
    delete_all(s, '2');
    replace_last(s, '3', 'A');
    delete_all(s, '3');

    // Pads with '1' or truncates to exactly ten characters, then upper-cases the remaining
    // lower-case letters.
    s.resize(10, '1');
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

}  // namespace quendril::phonetic
