// Double Metaphone rules for C, G, J, S, T and W, whose conditions look far
// to the left and right of the current letter.
#include "phonetic/double_metaphone_rules.h"
#include "phonetic/string_helpers.h"

namespace quendril::phonetic {

namespace {

// Returns a signed length so that comparisons with positions such as pos - 2, which can be
// negative near the start of the word, stay in signed arithmetic.
std::int64_t length_of(std::string_view w) { return static_cast<std::int64_t>(w.size()); }

// Appends the last character of each non-empty code to that code.
void repeat_last(DoubleMetaphoneCodes& result) {
    // An empty code stays empty, so back() is only read from a code that has a character.
    if (!result.primary.empty()) result.primary.push_back(result.primary.back());
    if (!result.alternate.empty()) result.alternate.push_back(result.alternate.back());
}

}  // namespace

std::int64_t double_metaphone_handle_c(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos) {
    // n is only needed for the end-of-word test in the -ACH- rule below.
    const std::int64_t n = length_of(w);
    // Germanic -ACH- after a consonant (but not -ACHI-, -ACHE- unless BACHER/MACHER).
    if (pos > 1 && !is_vowel(w, pos - 2) && at(w, pos - 1, {"ACH"}) &&
        (pos + 2 >= n || (letter_at(w, pos + 2) != 'I' && letter_at(w, pos + 2) != 'E') ||
         (letter_at(w, pos + 2) == 'E' && at(w, pos - 2, {"BACHER", "MACHER"})))) {
        // Example: BACHER with pos 2: w[0] 'B' is not a vowel, ACH starts at 1, w[4] is 'E' and
        // BACHER starts at 0, so K/K is appended and 4 is returned, which consumes the H.
        append_codes(result, "K", "K");
        return pos + 2;
    }
    if (pos == 0 && at(w, 0, {"CAESAR"})) {
        append_codes(result, "S", "S");
        // Returning 2 also skips the A, so coding resumes at the E of CAESAR.
        return 2;
    }
    if (at(w, pos, {"CHIA"})) {
        append_codes(result, "K", "K");
        return pos + 2;
    }
    if (at(w, pos, {"CH"})) {
        if (pos > 0 && at(w, pos, {"CHAE"})) {
            // CHAE after the first letter: K in the primary code, X in the alternate.
            append_codes(result, "K", "X");
            return pos + 2;
        }
        if (pos == 0 && (at(w, 1, {"HARAC", "HARIS"}) || at(w, 1, {"HOR", "HYM", "HIA", "HEM"})) &&
            !at(w, 0, {"CHORE"})) {
            // Word-initial CH before HARAC, HARIS, HOR, HYM, HIA or HEM is hard, as in CHORUS, but
            // CHORE is excluded and falls through to the later rules; the 5- and 3-letter
            // candidates need separate at calls because each call's candidates share one length.
            append_codes(result, "K", "K");
            return 2;
        }
        if (at(w, 0, {"SCH"}) || at(w, pos - 2, {"ORCHES", "ARCHIT", "ORCHID"}) || at(w, pos + 2, {"T", "S"})) {
            // Hard when the word starts with SCH, when the word has ORCHES, ARCHIT or ORCHID
            // starting two letters back, or when CH is followed by T or S.
            append_codes(result, "K", "K");
            return pos + 2;
        }
        if ((pos == 0 || at(w, pos - 1, {"A", "O", "U", "E"})) &&
            at(w, pos + 2, {"L", "R", "N", "M", "B", "H", "F", "V", "W"})) {
            // At the start or after A, O, U or E, CH before one of these consonants is hard.
            append_codes(result, "K", "K");
            return pos + 2;
        }
        if (pos == 0) {
            // Remaining CH: X at the start, K/K in words starting MC, otherwise X primary and K
            // alternate; each case consumes the H.
            append_codes(result, "X", "X");
        } else if (at(w, 0, {"MC"})) {
            append_codes(result, "K", "K");
        } else {
            append_codes(result, "X", "K");
        }
        return pos + 2;
    }
    if (at(w, pos, {"CZ"}) && !at(w, pos - 2, {"WICZ"})) {
        // CZ codes S/X unless it is the end of WICZ.
        append_codes(result, "S", "X");
        return pos + 2;
    }
    if (at(w, pos + 1, {"CIA"})) {
        append_codes(result, "X", "X");
        // This rule tests CIA one letter further on and consumes three letters.
        return pos + 3;
    }
    // CC right after a leading M skips this block; in MCCOY the C at 1 reaches the default K rule,
    // and because w[2..3] is CO, not CI or CE, both Cs are consumed.
    if (at(w, pos, {"CC"}) && !(pos == 1 && w[0] == 'M')) {
        if (at(w, pos + 2, {"I", "E", "H"}) && !at(w, pos + 2, {"HU"})) {
            if ((pos == 1 && w[0] == 'A') || at(w, pos - 1, {"UCCEE", "UCCES"})) {
                // ACCIDENT with pos 1 (leading A) and SUCCEED and SUCCESS give KS; the I, E or H
                // after the pair is consumed too.
                append_codes(result, "KS", "KS");
            } else {
                append_codes(result, "X", "X");
            }
            return pos + 3;
        }
        // CC not followed by I, E or H, or followed by HU, is a single K covering both letters.
        append_codes(result, "K", "K");
        return pos + 2;
    }
    if (at(w, pos, {"CK", "CG", "CQ"})) {
        append_codes(result, "K", "K");
        return pos + 2;
    }
    if (at(w, pos, {"CI", "CE", "CY"})) {
        if (at(w, pos, {"CIO", "CIE", "CIA"})) {
            // CIO, CIE and CIA give S primary and X alternate; other soft C gives S/S.
            append_codes(result, "S", "X");
        } else {
            append_codes(result, "S", "S");
        }
        return pos + 2;
    }
    append_codes(result, "K", "K");
    // A following C, K or Q is swallowed with this C (ACQUIRE with pos 1 returns 3), but not when
    // it starts a soft CI or CE, which must be coded on its own turn.
    if (at(w, pos + 1, {"C", "K", "Q"}) && !at(w, pos + 1, {"CI", "CE"})) return pos + 2;
    return pos + 1;
}

std::int64_t double_metaphone_handle_g(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos,
                                       bool w_k_cz, std::int32_t variant) {
    const std::int64_t n = length_of(w);
    // letter_at gives 0 past the end, so next never equals H or N at the last letter.
    const char next = letter_at(w, pos + 1);
    if (next == 'H') {
        // GH after a consonant is K, and the H is consumed.
        if (pos > 0 && !is_vowel(w, pos - 1)) {
            append_codes(result, "K", "K");
            return pos + 2;
        }
        if (pos == 0) {
            if (n > 2 && w[2] == 'I') {
                append_codes(result, "J", "J");
            } else {
                append_codes(result, "K", "K");
            }
            return 2;
        }
        if (variant == 1 && pos <= 2) {
            // Under variant 1, a GH at position 1 or 2 after a vowel repeats the last character of
            // each code instead of coding the G, so a primary "K" becomes "KK".
            repeat_last(result);
            return pos + 2;
        }
        if (at(w, pos - 2, {"B", "H", "D"}) || at(w, pos - 3, {"B", "H", "D"}) || at(w, pos - 4, {"B", "H"})) {
            // Silent GH: HUGH with pos 2 finds H at 0, BOUGHT with pos 3 finds B at 0; nothing is
            // appended and the H is consumed.
            return pos + 2;
        }
        if (letter_at(w, pos - 1) == 'U' && at(w, pos - 3, {"C", "G", "L", "R", "T"})) {
            // LAUGH with pos 3: w[2] is U and w[0] is L, so GH codes F.
            append_codes(result, "F", "F");
            return pos + 2;
        }
        if (letter_at(w, pos - 1) != 'I') append_codes(result, "K", "K");
        return pos + 2;
    }
    if (next == 'N') {
        if (pos == 1 && is_vowel(w, 0) && !w_k_cz) {
            // GN codes depend on w_k_cz: with it false, KN/N after a single leading vowel, N/KN
            // when EY does not follow; with it true, or before EY otherwise, KN/KN.
            append_codes(result, "KN", "N");
        } else if (!at(w, pos + 2, {"EY"}) && !w_k_cz) {
            append_codes(result, "N", "KN");
        } else {
            append_codes(result, "KN", "KN");
        }
        return pos + 2;
    }
    if (at(w, pos + 1, {"LI"}) && !w_k_cz) {
        // GLI codes KL primary and L alternate unless w_k_cz is set.
        append_codes(result, "KL", "L");
        return pos + 2;
    }
    if (pos == 0 && (letter_at(w, 1) == 'Y' ||
                     at(w, 1, {"ES", "EP", "EB", "EL", "EY", "IB", "IL", "IN", "IE", "EI", "ER"}))) {
        // Word-initial G before Y or one of the listed pairs: K primary, J alternate, and the
        // second letter is consumed.
        append_codes(result, "K", "J");
        return 2;
    }
    // GER or GY gives K/J unless the word starts DANGER, RANGER or MANGER, or the G follows E or
    // I, or sits inside RGY or OGY.
    if ((at(w, pos + 1, {"ER"}) || next == 'Y') && !at(w, 0, {"DANGER", "RANGER", "MANGER"}) &&
        !at(w, pos - 1, {"E", "I"}) && !at(w, pos - 1, {"RGY", "OGY"})) {
        append_codes(result, "K", "J");
        return pos + 2;
    }
    if (at(w, pos + 1, {"E", "I", "Y"}) || at(w, pos - 1, {"AGGI", "OGGI"})) {
        if (at(w, 0, {"SCH"}) || at(w, pos + 1, {"ET"})) {
            append_codes(result, "K", "K");
        } else if (at(w, pos + 1, {"IER"})) {
            append_codes(result, "J", "J");
        } else {
            append_codes(result, "J", "K");
        }
        return pos + 2;
    }
    append_codes(result, "K", "K");
    // A doubled G is coded once.
    return next == 'G' ? pos + 2 : pos + 1;
}

std::int64_t double_metaphone_handle_j(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos,
                                       bool w_k_cz) {
    const std::int64_t n = length_of(w);
    const char next = letter_at(w, pos + 1);
    // past_twin consumes a second J along with this one.
    const std::int64_t past_twin = next == 'J' ? pos + 2 : pos + 1;
    if (at(w, pos, {"JOSE"})) {
        // JOSE codes J/H and returns pos + 1, so the O is still coded.
        append_codes(result, "J", "H");
        return pos + 1;
    }
    if (pos == 0) {
        // A word-initial J codes J primary and A alternate.
        append_codes(result, "J", "A");
        return past_twin;
    }
    const bool last = pos == n - 1;
    // J between a vowel and A or O, not at the end and with w_k_cz false, gives J/H.
    if (is_vowel(w, pos - 1) && !w_k_cz && !last && (next == 'A' || next == 'O')) {
        append_codes(result, "J", "H");
        return pos + 1;
    }
    if (last) {
        append_codes(result, "J", " ");
        // Returning n ends the main loop at the final J.
        return n;
    }
    if (at(w, pos + 1, {"L", "T", "K", "S", "N", "M", "B", "Z"}) || at(w, pos - 1, {"S", "K", "L"})) {
        // These neighbours make the J silent: nothing is appended.
        return past_twin;
    }
    append_codes(result, "J", "J");
    return past_twin;
}

std::int64_t double_metaphone_handle_s(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos,
                                       bool w_k_cz) {
    const std::int64_t n = length_of(w);
    const char next = letter_at(w, pos + 1);
    // The S in ISL or YSL is silent, as in ISLAND with pos 1, where ISL starts at 0.
    if (at(w, pos - 1, {"ISL", "YSL"})) return pos + 1;
    if (pos == 0 && at(w, 0, {"SUGAR"})) {
        // SUGAR codes X/S and returns 1, so the U is coded next.
        append_codes(result, "X", "S");
        return 1;
    }
    if (at(w, pos, {"SH"})) {
        // The candidates start at the H, so SHEIM, SHOEK, SHOLM and SHOLZ keep S; other SH codes
        // X; both letters are consumed.
        if (at(w, pos + 1, {"HEIM", "HOEK", "HOLM", "HOLZ"})) {
            append_codes(result, "S", "S");
        } else {
            append_codes(result, "X", "X");
        }
        return pos + 2;
    }
    if (at(w, pos, {"SIO", "SIA"})) {
        // SIO and SIA consume three letters: S/S when w_k_cz is set, otherwise S/X.
        if (w_k_cz) {
            append_codes(result, "S", "S");
        } else {
            append_codes(result, "S", "X");
        }
        return pos + 3;
    }
    // A word-initial S before M, N, L or W, or any S before Z, codes S/X; a following Z is
    // consumed, the initial case consumes only the S.
    if ((pos == 0 && at(w, 1, {"M", "N", "L", "W"})) || at(w, pos + 1, {"Z"})) {
        append_codes(result, "S", "X");
        return next == 'Z' ? pos + 2 : pos + 1;
    }
    if (at(w, pos, {"SC"})) {
        if (letter_at(w, pos + 2) == 'H') {
            if (at(w, pos + 3, {"ER", "EN"})) {
                // SCHER and SCHEN give X primary and SK alternate.
                append_codes(result, "X", "SK");
                return pos + 3;
            }
            if (at(w, pos + 3, {"OO", "UY", "ED", "EM"})) {
                append_codes(result, "SK", "SK");
                return pos + 3;
            }
            // Word-initial SCH before a consonant other than W gives X/S, as in SCHMIDT where w[3]
            // is M; n > 3 keeps w[3] in range.
            if (pos == 0 && n > 3 && !is_vowel(w, 3) && w[3] != 'W') {
                append_codes(result, "X", "S");
                return 3;
            }
            append_codes(result, "X", "X");
            return pos + 3;
        }
        // SCI, SCE and SCY code S, other SC codes SK; both branches consume the C and the letter
        // after it.
        if (at(w, pos + 2, {"I", "E", "Y"})) {
            append_codes(result, "S", "S");
        } else {
            append_codes(result, "SK", "SK");
        }
        return pos + 3;
    }
    if (pos == n - 1 && at(w, pos - 2, {"AI", "OI"})) {
        // A final S after AI or OI, as in DUBOIS with pos 5, adds nothing to the primary code and
        // S to the alternate.
        append_codes(result, "", "S");
        return pos + 1;
    }
    append_codes(result, "S", "S");
    // SS and SZ are coded as one S.
    return next == 'S' || next == 'Z' ? pos + 2 : pos + 1;
}

std::int64_t double_metaphone_handle_t(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos) {
    const char next = letter_at(w, pos + 1);
    // TION and the three-letter TIA and TCH need separate at calls because candidates in one call
    // share a length; three letters are consumed, so the N of TION is coded next.
    if (at(w, pos, {"TION"}) || at(w, pos, {"TIA", "TCH"})) {
        append_codes(result, "X", "X");
        return pos + 3;
    }
    if (at(w, pos, {"TH"}) || at(w, pos, {"TTH"})) {
        // TH gives the digit 0 primary and T alternate, but T/T before OM or AM, as in THOMAS, or
        // in words starting SCH.
        if (at(w, pos + 2, {"OM", "AM"}) || at(w, 0, {"SCH"})) {
            append_codes(result, "T", "T");
        } else {
            append_codes(result, "0", "T");
        }
        return pos + 2;
    }
    append_codes(result, "T", "T");
    // TT and TD code one T.
    return next == 'T' || next == 'D' ? pos + 2 : pos + 1;
}

std::int64_t double_metaphone_handle_w(DoubleMetaphoneCodes& result, std::string_view w, std::int64_t pos) {
    const std::int64_t n = length_of(w);
    if (at(w, pos, {"WR"})) {
        // WR codes R/R and consumes the R.
        append_codes(result, "R", "R");
        return pos + 2;
    }
    if (pos == 0 && n > 1 && is_vowel(w, 1)) {
        // Word-initial W before a vowel gives A primary and F alternate and returns 1, so the
        // vowel is still coded; this test runs before the WH one.
        append_codes(result, "A", "F");
        return 1;
    }
    if (pos == 0 && at(w, 0, {"WH"})) {
        // Word-initial WH gives A/A and returns 1, leaving the H to be coded.
        append_codes(result, "A", "A");
        return 1;
    }
    if ((pos > 0 && pos == n - 1 && is_vowel(w, pos - 1)) ||
        at(w, pos - 1, {"EWSKI", "EWSKY", "OWSKI", "OWSKY"}) || at(w, 0, {"SCH"})) {
        // A final W after a vowel, a W inside EWSKI, EWSKY, OWSKI or OWSKY, or any W in a word
        // starting SCH adds F only to the alternate code.
        append_codes(result, "", "F");
        return pos + 1;
    }
    if (at(w, pos, {"WICZ", "WITZ"})) {
        // WICZ and WITZ code TS/FX and consume all four letters.
        append_codes(result, "TS", "FX");
        return pos + 4;
    }
    // Any other W codes nothing.
    return pos + 1;
}

}  // namespace quendril::phonetic
