// Double Metaphone: word preparation, main loop, finishing, and every letter
// rule but those of C, G, J, S, T and W (see double_metaphone_rules.cpp).
#include "phonetic/double_metaphone_rules.h"
#include "phonetic/string_helpers.h"

namespace quendril::phonetic {

// Appends to both codes at once; an empty view leaves that code unchanged.
void append_codes(DoubleMetaphoneCodes& result, std::string_view primary, std::string_view alternate) {
    result.primary.append(primary);
    result.alternate.append(alternate);
}

// Returns 0 outside the word, so look-ahead and look-behind need no bounds checks and never match
// a letter.
char letter_at(std::string_view w, std::int64_t pos) {
    if (pos < 0 || pos >= static_cast<std::int64_t>(w.size())) return 0;
    return w[static_cast<std::size_t>(pos)];
}

// The bounds are checked before is_vowel is called, so negative or past-the-end positions read as
// non-vowels.
bool vowel_at(std::string_view w, std::int64_t pos) {
    return pos >= 0 && pos < static_cast<std::int64_t>(w.size()) && is_vowel(w, pos);
}

// Every candidate is compared over the first candidate's length, so all candidates in one list
// must have the same length.
bool at(std::string_view w, std::int64_t pos, std::initializer_list<std::string_view> candidates) {
    return string_at(w, pos, static_cast<std::int64_t>(candidates.begin()->size()), candidates);
}

namespace {

// Advance past a doubled letter: +2 when the next letter is `twin`, else +1.
std::int64_t skip_twin(std::string_view w, std::int64_t pos, char twin) {
    // For example, "BB" at position 0 returns 2, while "BA" returns 1.
    return letter_at(w, pos + 1) == twin ? pos + 2 : pos + 1;
}

// Computed once over the whole word and passed to the G, J and S rules; the R and Z cases below
// also read it.
bool contains_w_k_cz(std::string_view w) {
    return w.find('W') != std::string_view::npos || w.find('K') != std::string_view::npos ||
           w.find("CZ") != std::string_view::npos;
}

}  // namespace

DoubleMetaphoneCodes double_metaphone_code(std::string text, std::uint64_t max_length, std::int32_t variant) {
    keep_upper_ascii_letters(text);
    const std::string_view w = text;
    const auto n = static_cast<std::int64_t>(w.size());
    DoubleMetaphoneCodes result;
    // An empty word yields two empty codes.
    if (n == 0) return result;
    // Every letter appends at most two characters to a code; a code runs past
    // max_length only while the other one is still short.
    const auto most = 2 * static_cast<std::uint64_t>(n);
    // The reserve is max_length + 2 when that is smaller than 2n, else 2n: with n = 10 and
    // max_length 4 it is 6, and with n = 2 it is 4.
    const auto reserve = static_cast<std::size_t>(max_length < most ? max_length + 2 : most);
    result.primary.reserve(reserve);
    result.alternate.reserve(reserve);

    const bool w_k_cz = contains_w_k_cz(w);
    // An initial GN, KN, PN, WR or PS skips its first letter, so "KNIGHT" is coded from its N.
    std::int64_t pos = at(w, 0, {"GN", "KN", "PN", "WR", "PS"}) ? 1 : 0;
    // An initial X is coded as S and consumed, which overrides the skip above.
    if (w[0] == 'X') {
        append_codes(result, "S", "S");
        pos = 1;
    }

    // The loop runs while either code is still short, so the other code may pass max_length until
    // the trim after the loop.
    while (pos < n && (result.primary.size() < max_length || result.alternate.size() < max_length)) {
        const char c = w[static_cast<std::size_t>(pos)];
        const char next = letter_at(w, pos + 1);
        switch (c) {
            case 'A': case 'E': case 'I': case 'O': case 'U': case 'Y':
                // Only an initial vowel is coded, as A; later vowels are skipped.
                if (pos == 0) append_codes(result, "A", "A");
                pos += 1;
                break;
            case 'B':
                append_codes(result, "P", "P");
                pos = skip_twin(w, pos, 'B');
                break;
            case 'C':
                pos = double_metaphone_handle_c(result, w, pos);
                break;
            case 'D':
                // DG before I, E or Y codes J and consumes three letters: in "EDGE" the D at 1
                // takes D, G and E, and the loop ends at 4.
                if (at(w, pos, {"DG"}) && at(w, pos + 2, {"I", "E", "Y"})) {
                    append_codes(result, "J", "J");
                    pos += 3;
                } else if (at(w, pos, {"DG"})) {
                    append_codes(result, "TK", "TK");
                    pos += 2;
                } else if (at(w, pos, {"DT", "DD"})) {
                    append_codes(result, "T", "T");
                    pos += 2;
                } else {
                    append_codes(result, "T", "T");
                    pos += 1;
                }
                break;
            case 'F':
                append_codes(result, "F", "F");
                pos = skip_twin(w, pos, 'F');
                break;
            case 'G':
                pos = double_metaphone_handle_g(result, w, pos, w_k_cz, variant);
                break;
            case 'H':
                // An H is silent after a consonant, at the end of the word, or before a consonant;
                // otherwise it is coded and the vowel after it is consumed too, since a
                // non-initial vowel adds nothing anyway.
                if (pos > 0 && !is_vowel(w, pos - 1)) {
                    pos += 1;
                } else if (pos == n - 1) {
                    pos = n;
                } else if (is_vowel(w, pos + 1)) {
                    append_codes(result, "H", "H");
                    pos += 2;
                } else {
                    pos += 1;
                }
                break;
            case 'J':
                pos = double_metaphone_handle_j(result, w, pos, w_k_cz);
                break;
            case 'K':
                append_codes(result, "K", "K");
                pos = skip_twin(w, pos, 'K');
                break;
            case 'L':
                if (next == 'L') {
                    // Spanish -LL- endings keep the L in the primary only.
                    const bool spanish_end = pos == n - 3 && at(w, pos - 1, {"ILLO", "ILLA", "ALLE"});
                    // A word ending in AS, OS, A or O, with ALLE starting just before this L,
                    // leaves the alternate without L.
                    const bool spanish_plural = (at(w, n - 2, {"AS", "OS"}) || w[n - 1] == 'A' || w[n - 1] == 'O') &&
                                                at(w, pos - 1, {"ALLE"});
                    if (spanish_end || spanish_plural) {
                        append_codes(result, "L", "");
                    } else {
                        append_codes(result, "L", "L");
                    }
                    pos += 2;
                } else {
                    append_codes(result, "L", "L");
                    pos += 1;
                }
                break;
            case 'M':
                append_codes(result, "M", "M");
                if (next == 'M') {
                    pos += 2;
                } else if (pos > 0 && at(w, pos - 1, {"UMB"}) && (pos + 1 == n - 1 || at(w, pos + 2, {"ER"}))) {
                    pos += 2;  // the B of -UMB and -UMBER is silent
                } else {
                    pos += 1;
                }
                break;
            case 'N':
                append_codes(result, "N", "N");
                pos = skip_twin(w, pos, 'N');
                break;
            case 'P':
                if (next == 'H') {
                    append_codes(result, "F", "F");
                    pos += 2;
                } else {
                    append_codes(result, "P", "P");
                    // A following P or B is consumed with this P.
                    pos += next == 'P' || next == 'B' ? 2 : 1;
                }
                break;
            case 'Q':
                append_codes(result, "K", "K");
                pos = skip_twin(w, pos, 'Q');
                break;
            case 'R':
                // A final R after IE, not preceded by ME or MA and in a word without W, K or CZ,
                // is coded only in the alternate: "ROGIER" gives R at 5, "IE" at 3 and "OG" at 1.
                if (pos == n - 1 && !w_k_cz && at(w, pos - 2, {"IE"}) && !at(w, pos - 4, {"ME", "MA"})) {
                    append_codes(result, "", "R");
                    pos += 1;
                } else {
                    append_codes(result, "R", "R");
                    pos = skip_twin(w, pos, 'R');
                }
                break;
            case 'S':
                pos = double_metaphone_handle_s(result, w, pos, w_k_cz);
                break;
            case 'T':
                pos = double_metaphone_handle_t(result, w, pos);
                break;
            case 'V':
                append_codes(result, "F", "F");
                pos = skip_twin(w, pos, 'V');
                break;
            case 'W':
                pos = double_metaphone_handle_w(result, w, pos);
                break;
            case 'X':
                if (pos == n - 1 && (at(w, pos - 3, {"IAU", "EAU"}) || at(w, pos - 2, {"AU", "OU"}))) {
                    // Setting pos to n ends the loop with nothing appended.
                    pos = n;  // French -AUX and -EAUX are silent
                } else {
                    append_codes(result, "KS", "KS");
                    // A following X or C is consumed with this X.
                    pos += next == 'X' || next == 'C' ? 2 : 1;
                }
                break;
            case 'Z':
                if (next == 'H') {
                    append_codes(result, "J", "J");
                    pos += 2;
                    break;
                }
                if (at(w, pos + 1, {"ZO", "ZI", "ZA"}) || (w_k_cz && pos > 0 && letter_at(w, pos - 1) != 'T')) {
                    append_codes(result, "S", "TS");
                } else {
                    append_codes(result, "S", "S");
                }
                pos = skip_twin(w, pos, 'Z');
                break;
            default:
                pos += 1;
                break;
        }
    }

    // Both codes are trimmed here, since the loop can leave one past max_length.
    if (result.primary.size() > max_length) result.primary.resize(max_length);
    if (result.alternate.size() > max_length) result.alternate.resize(max_length);
    // The alternate is emptied when it matches the primary, so callers see an empty alternate
    // instead of a copy.
    if (result.alternate == result.primary) result.alternate.clear();
    return result;
}

}  // namespace quendril::phonetic
