// The Python-facing phonetic functions: convert the text arguments, run a
// core, build the Python result.
#pragma once

#include <cstdint>

#include <nanobind/nanobind.h>

namespace quendril::phonetic {

namespace nb = nanobind;

nb::str soundex(nb::handle s);
bool soundex_equal(nb::handle s1, nb::handle s2);
nb::str metaphone(nb::handle s, std::int32_t variant);
bool metaphone_equal(nb::handle s1, nb::handle s2, std::int32_t variant);
// (primary, alternate)
nb::tuple double_metaphone(nb::handle s, std::uint64_t max_length, std::int32_t variant);
nb::str nysiis(nb::handle s);
bool nysiis_equal(nb::handle s1, nb::handle s2);
nb::str match_rating_codex(nb::handle s);
bool match_rating_compare(nb::handle s1, nb::handle s2);
nb::str caverphone(nb::handle s);

}  // namespace quendril::phonetic
