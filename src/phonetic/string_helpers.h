// Small byte-string helpers shared by the phonetic encoders.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quendril::phonetic {

// True when word[pos] is one of the upper-case letters A, E, I, O, U, Y.
// The caller guarantees pos < word.size().
bool is_vowel(std::string_view word, std::int64_t pos);

// True when the `len` bytes of `word` starting at `pos` equal one of the
// candidates (each exactly `len` bytes). Windows that start before 0 or run
// past the end never match.
bool string_at(std::string_view word, std::int64_t pos, std::int64_t len,
               std::initializer_list<std::string_view> candidates);

bool starts_with(std::string_view text, std::string_view literal);
bool ends_with(std::string_view text, std::string_view literal);

// Replaces every occurrence of `pattern` in place; the search resumes after
// the inserted replacement, so occurrences never overlap and inserted text is
// never searched again.
void replace_all(std::string& text, std::string_view pattern, std::string_view replacement);

// Keeps the ASCII letters of `text`, upper-cased, in order; drops every other
// byte. Works in place.
void keep_upper_ascii_letters(std::string& text);

}  // namespace quendril::phonetic
