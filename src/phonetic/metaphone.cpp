// Metaphone, with the standard rule family and family 1 (CH and a final GH differ).
#include "phonetic/encoders.h"
#include "phonetic/string_helpers.h"

#include <cstddef>

namespace quendril::phonetic {

namespace {

// Y is not a vowel in Metaphone.
bool is_plain_vowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// Front vowels decide soft C, soft G and DG.
bool is_front_vowel(char c) { return c == 'E' || c == 'I' || c == 'Y'; }

// Drops a letter equal to the one kept before it, except C (CC stays).
void collapse_repeats_except_c(std::string& w) {
    // Compacts in place, comparing with the last kept letter, so BELL becomes BEL while ACCENT
    // keeps its CC.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (kept > 0 && w[i] == w[kept - 1] && w[i] != 'C') continue;
        w[kept++] = w[i];
    }
    w.resize(kept);
}

// Only used for one-letter words; W and Y alone give an empty code.
const char* single_letter_code(char c) {
    switch (c) {
        case 'A': return "A";
        case 'E': return "E";
        case 'I': return "I";
        case 'O': return "O";
        case 'U': return "U";
        case 'B': return "B";
        case 'C': case 'G': case 'K': case 'Q': return "K";
        case 'D': case 'T': return "T";
        case 'F': case 'V': return "F";
        case 'H': return "H";
        case 'J': return "J";
        case 'L': return "L";
        case 'M': return "M";
        case 'N': return "N";
        case 'P': return "P";
        case 'R': return "R";
        case 'S': case 'Z': return "S";
        case 'X': return "KS";
        default: return "";  // W, Y
    }
}

}  // namespace

std::string metaphone_code(std::string w, std::int32_t variant) {
    keep_upper_ascii_letters(w);
    // Repeats are collapsed before any rule looks at neighbours, so prev, next and after see the
    // collapsed word.
    collapse_repeats_except_c(w);
    const std::size_t n = w.size();
    std::string code;
    if (n == 0) return code;
    // Returning here guarantees n >= 2, which the two-letter head view below relies on.
    if (n == 1) return single_letter_code(w[0]);
    // At most two characters per letter, the two coming from X.
    code.reserve(2 * n);  // X codes two characters, every other letter at most one

    const bool family_one = variant == 1;
    // Letter at i, or 0 outside the word.
    auto at = [&](std::size_t i) -> char { return i < n ? w[i] : 0; };

    std::size_t i = 0;
    const std::string_view head(w.data(), 2);
    // The first letter is silent in these pairs: KNIGHT starts coding at N, AE at E.
    if (head == "AE" || head == "GN" || head == "KN" || head == "PN" || head == "WR") {
        i = 1;
    } else if (head == "WH") {
        // WH codes W and both letters are consumed.
        code.push_back('W');
        i = 2;
    } else if (w[0] == 'X') {
        // A word-initial X codes S and is consumed.
        code.push_back('S');
        i = 1;
    }

    while (i < n) {
        const char c = w[i];
        const char prev = i > 0 ? w[i - 1] : 0;
        const char next = at(i + 1);
        const char after = at(i + 2);
        const bool last = i + 1 == n;
        // Cases that code a two-letter group set advance to 2 so the second letter is not coded
        // again.
        std::size_t advance = 1;
        switch (c) {
            case 'A': case 'E': case 'I': case 'O': case 'U':
                // A vowel is coded only when nothing has been coded yet, which in practice means a
                // leading vowel.
                if (code.empty()) code.push_back(c);
                break;
            case 'B':
                // A final B after M is silent, as in LAMB.
                if (!(prev == 'M' && last)) code.push_back('B');
                break;
            case 'C':
                if (next == 'I' && after == 'A') {
                    code.push_back('X');
                } else if (next == 'H') {
                    // CH codes K after S in the standard family, X otherwise; family 1 always
                    // codes X.
                    code.push_back(!family_one && prev == 'S' ? 'K' : 'X');
                    advance = 2;
                } else if (is_front_vowel(next)) {
                    // In SCE, SCI and SCY the C is silent because the S already codes the sound.
                    if (prev != 'S') code.push_back('S');
                } else {
                    code.push_back('K');
                }
                break;
            case 'D':
                if (next == 'G' && is_front_vowel(after)) {
                    code.push_back('J');
                    advance = 2;
                } else {
                    code.push_back('T');
                }
                break;
            case 'F': case 'V':
                code.push_back('F');
                break;
            case 'G':
                if (is_front_vowel(next)) {
                    if (prev != 'G') code.push_back('J');
                } else if (next == 'H' && i + 2 == n) {
                    // A word-final GH: silent in the standard family, K in family 1
                    // (where the H is then coded on its own).
                    if (family_one) {
                        code.push_back('K');
                    } else {
                        advance = 2;
                    }
                } else if (next == 'H') {
                    // GH before a vowel codes K and leaves the H for its own turn; otherwise the
                    // GH is silent and both letters are consumed.
                    if (is_plain_vowel(after)) {
                        code.push_back('K');
                    } else {
                        advance = 2;
                    }
                } else if (next == 'N' && i + 2 == n) {
                    // A final GN consumes both letters silently: SIGN codes S, skips I, and ends
                    // as SN.
                    advance = 2;
                } else if (next == 'N' && i + 4 == n && w[i + 2] == 'E' && w[i + 3] == 'D') {
                    // -GNED at the end: the G is silent, the N is coded.
                } else {
                    code.push_back('K');
                }
                break;
            case 'H':
                // H is coded at the start, after a consonant or before a vowel; after a vowel with
                // no vowel following it is silent.
                if (i == 0 || !is_plain_vowel(prev) || is_plain_vowel(next)) code.push_back('H');
                break;
            case 'J':
                code.push_back('J');
                break;
            case 'K':
                // CK codes K once, since the C already coded K.
                if (prev != 'C') code.push_back('K');
                break;
            case 'L': case 'M': case 'N': case 'R':
                code.push_back(c);
                break;
            case 'P':
                if (next == 'H') {
                    code.push_back('F');
                    advance = 2;
                } else {
                    code.push_back('P');
                }
                break;
            case 'Q':
                code.push_back('K');
                break;
            case 'S':
                if (next == 'H') {
                    code.push_back('X');
                    advance = 2;
                } else if (next == 'I' && (after == 'O' || after == 'A')) {
                    code.push_back('X');
                } else {
                    code.push_back('S');
                }
                break;
            case 'T':
                if (next == 'H') {
                    // The digit 0 stands for TH.
                    code.push_back('0');
                    advance = 2;
                } else if (next == 'I' && (after == 'O' || after == 'A')) {
                    code.push_back('X');
                } else if (!(next == 'C' && after == 'H')) {
                    // In TCH the T is silent; the C then codes the CH.
                    code.push_back('T');
                }
                break;
            case 'W': case 'Y':
                // W and Y are coded only before a vowel.
                if (is_plain_vowel(next)) code.push_back(c);
                break;
            case 'X':
                code.append("KS");
                break;
            case 'Z':
                code.push_back('S');
                break;
            default:
                break;
        }
        i += advance;
    }
    return code;
}

}  // namespace quendril::phonetic
