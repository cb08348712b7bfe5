// Double Metaphone letter handlers shared by the main loop and the rule tables.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "phonetic/encoders.h"

namespace quendril::phonetic {

// Appends `primary` to the primary code and `alternate` to the alternate code.
void append_codes(DoubleMetaphoneCodes& result, std::string_view primary, std::string_view alternate);

// w[pos], or 0 when pos falls outside the word.
char letter_at(std::string_view w, std::int64_t pos);

// True when pos lies inside the word and w[pos] is a vowel (A E I O U Y).
bool vowel_at(std::string_view w, std::int64_t pos);

// string_at with the window length taken from the candidates (all one length).
bool at(std::string_view w, std::int64_t pos, std::initializer_list<std::string_view> candidates);

// Each handler codes the letter at pos, appends to result and returns the
// position where the main loop continues (possibly at or past the end).
std::int64_t double_metaphone_handle_c(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos);
std::int64_t double_metaphone_handle_g(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos,
                                       bool w_k_cz, std::int32_t variant);
std::int64_t double_metaphone_handle_j(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos,
                                       bool w_k_cz);
std::int64_t double_metaphone_handle_s(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos,
                                       bool w_k_cz);
std::int64_t double_metaphone_handle_t(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos);
std::int64_t double_metaphone_handle_w(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos);

}  // namespace quendril::phonetic
