// The Python-facing phonetic functions.
#include "phonetic/phonetic_functions.h"

#include <string>
#include <utility>

#include "phonetic/encoders.h"
#include "phonetic/phonetic_input.h"

namespace quendril::phonetic {

namespace {

// The explicit length keeps any byte of the code, including a zero byte.
nb::str to_str(const std::string& code) { return nb::str(code.data(), code.size()); }

// Both arguments are converted before anything is encoded, so a wrong type
// in either raises; an empty first code never matches and skips the second.
template <class Encode>
bool codes_equal(nb::handle s1, nb::handle s2, Encode encode) {
    // Both inputs are converted before any encoding, so a bad second argument raises even when the
    // first code would be empty.
    std::string text1 = phonetic_input(s1);
    std::string text2 = phonetic_input(s2);
    const std::string code1 = encode(std::move(text1));
    // An empty code, as from text without letters, never matches, so the second encoding is
    // skipped.
    if (code1.empty()) return false;
    return encode(std::move(text2)) == code1;
}

}  // namespace

// The converted text is passed to soundex_code, which takes a view, so no copy is moved in.
nb::str soundex(nb::handle s) { return to_str(soundex_code(phonetic_input(s))); }

bool soundex_equal(nb::handle s1, nb::handle s2) {
    // The lambda's string is viewed by soundex_code for the length of the call.
    return codes_equal(s1, s2, [](std::string text) { return soundex_code(text); });
}

nb::str metaphone(nb::handle s, std::int32_t variant) { return to_str(metaphone_code(phonetic_input(s), variant)); }

bool metaphone_equal(nb::handle s1, nb::handle s2, std::int32_t variant) {
    // variant is captured by value and applied to both encodings.
    return codes_equal(s1, s2, [variant](std::string text) { return metaphone_code(std::move(text), variant); });
}

nb::tuple double_metaphone(nb::handle s, std::uint64_t max_length, std::int32_t variant) {
    const DoubleMetaphoneCodes codes = double_metaphone_code(phonetic_input(s), max_length, variant);
    // The tuple holds the primary code first, then the alternate, which double_metaphone_code
    // leaves empty when it equals the primary.
    return nb::make_tuple(to_str(codes.primary), to_str(codes.alternate));
}

nb::str nysiis(nb::handle s) { return to_str(nysiis_code(phonetic_input(s))); }

bool nysiis_equal(nb::handle s1, nb::handle s2) {
    return codes_equal(s1, s2, [](std::string text) { return nysiis_code(std::move(text)); });
}

nb::str match_rating_codex(nb::handle s) { return to_str(match_rating_codex_code(phonetic_input(s))); }

bool match_rating_compare(nb::handle s1, nb::handle s2) {
    // Both arguments are converted first, as in codes_equal.
    std::string text1 = phonetic_input(s1);
    std::string text2 = phonetic_input(s2);
    // An empty codex on either side is handled by match_rating_similar, which returns false.
    return match_rating_similar(match_rating_codex_code(std::move(text1)), match_rating_codex_code(std::move(text2)));
}

// caverphone_code receives the converted text by move and returns a code of exactly ten
// characters.
nb::str caverphone(nb::handle s) { return to_str(caverphone_code(phonetic_input(s))); }

}  // namespace quendril::phonetic
