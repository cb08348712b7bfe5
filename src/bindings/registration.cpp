// The registration table: the one place that fixes every Python name,
// parameter list, default, keyword-only marker, return type and docstring.
// Each entry is a short lambda that converts, checks and calls plain C++.
#include "bindings/registration.h"

#include "bindings/docstrings.h"
#include "bindings/errors.h"
#include "bindings/ndarray.h"
#include "bindings/result_classes.h"
#include "cdist/scorer_registry.h"
#include "dtw/dtw_entry.h"
#include "phonetic/phonetic_functions.h"
#include "metrics/levenshtein_pair.h"

namespace quendril {

namespace nb = nanobind;
using namespace nb::literals;

namespace {

// The twelve built-in batch scorers, entered under their scorer ids.
struct SeedRow {
    const char* name;
    std::int32_t scorer_id;
};

constexpr SeedRow scorer_seeds[] = {
    {"levenshtein_scores", 0},
    {"levenshtein_normalized_scores", 1},
    {"damerau_levenshtein_scores", 2},
    {"damerau_levenshtein_normalized_scores", 3},
    {"hamming_scores", 4},
    {"hamming_normalized_scores", 5},
    {"indel_scores", 8},
    {"indel_normalized_scores", 9},
    {"true_damerau_levenshtein_scores", 10},
    {"true_damerau_levenshtein_normalized_scores", 11},
    {"jaro_similarities", 6},
    {"jaro_winkler_similarities", 7},
};

void seed_scorer_registry(nb::module_& m, const char* name, std::int32_t scorer_id) {
    // Seeds only the batch scorers the module has; a missing one is skipped
    // rather than failing the import while the surface is still growing.
    if (!nb::hasattr(m, name)) return;
    cdist::registry_assign(m.attr(name), scorer_id);
}

}  // namespace

void define_module(nb::module_ m, const char* docstring) {
    m.attr("__doc__") = docstring ? nb::object(nb::str(docstring)) : nb::object(nb::none());
    register_result_classes(m);

    m.def(
        "levenshtein_score",
        [](nb::handle query, nb::handle target, nb::handle score_cutoff) {
            require_avx2();
            return levenshtein::levenshtein_score_impl(query, target, read_score_cutoff(score_cutoff));
        },
        "query"_a.none(), "target"_a.none(), "score_cutoff"_a = nb::none(),
        nb::sig("def levenshtein_score(query: object, target: object, score_cutoff: object = None) -> int"),
        doc::levenshtein_score);
    m.def(
        "levenshtein_normalized_score",
        [](nb::handle query, nb::handle target, nb::handle score_cutoff) {
            require_avx2();
            return levenshtein::levenshtein_normalized_score_impl(query, target, read_score_cutoff(score_cutoff));
        },
        "query"_a.none(), "target"_a.none(), "score_cutoff"_a = nb::none(),
        nb::sig("def levenshtein_normalized_score(query: object, target: object, score_cutoff: object = None) -> float"),
        doc::levenshtein_normalized_score);
    // Dynamic time warping.
    m.def(
        "dtw",
        [](nb::handle query, nb::handle target, nb::handle window, nb::handle distance) {
            return dtw::dtw(query, target, window, distance);
        },
        nb::arg("query").none(), nb::arg("target").none(), nb::kw_only(), nb::arg("window") = nb::none(),
        nb::arg("distance") = nb::none(),
        nb::sig("def dtw(query: object, target: object, *, window: object = None, distance: object = None) -> float"),
        doc::dtw);
    m.def(
        "dtw_distances",
        [](nb::handle query, nb::handle targets, nb::handle window, nb::handle distance) {
            return dtw::dtw_distances(query, targets, window, distance);
        },
        nb::arg("query").none(), nb::arg("targets").none(), nb::kw_only(), nb::arg("window") = nb::none(),
        nb::arg("distance") = nb::none(),
        nb::sig("def dtw_distances(query: object, targets: object, *, window: object = None, "
                "distance: object = None) -> numpy.ndarray[dtype=float64, shape=(*)]"));
    // Phonetic encoders. Their text arguments let None through to the
    // encoder's own TypeError; the signatures are spelled out so they still
    // render as plain `object`.
    m.def("soundex", &phonetic::soundex, nb::arg("s").none(), nb::sig("def soundex(s: object) -> str"),
          doc::soundex);
    m.def("soundex_equal", &phonetic::soundex_equal, nb::arg("s1").none(), nb::arg("s2").none(),
          nb::sig("def soundex_equal(s1: object, s2: object) -> bool"), doc::soundex_equal);
    m.def("metaphone", &phonetic::metaphone, nb::arg("s").none(), nb::kw_only(), nb::arg("variant") = 0,
          nb::sig("def metaphone(s: object, *, variant: int = 0) -> str"), doc::metaphone);
    m.def("metaphone_equal", &phonetic::metaphone_equal, nb::arg("s1").none(), nb::arg("s2").none(), nb::kw_only(),
          nb::arg("variant") = 0, nb::sig("def metaphone_equal(s1: object, s2: object, *, variant: int = 0) -> bool"),
          doc::metaphone_equal);
    m.def("nysiis", &phonetic::nysiis, nb::arg("s").none(), nb::sig("def nysiis(s: object) -> str"), doc::nysiis);
    m.def("nysiis_equal", &phonetic::nysiis_equal, nb::arg("s1").none(), nb::arg("s2").none(),
          nb::sig("def nysiis_equal(s1: object, s2: object) -> bool"), doc::nysiis_equal);
    m.def("match_rating_codex", &phonetic::match_rating_codex, nb::arg("s").none(),
          nb::sig("def match_rating_codex(s: object) -> str"), doc::match_rating_codex);
    m.def("match_rating_compare", &phonetic::match_rating_compare, nb::arg("s1").none(), nb::arg("s2").none(),
          nb::sig("def match_rating_compare(s1: object, s2: object) -> bool"), doc::match_rating_compare);
    m.def("caverphone", &phonetic::caverphone, nb::arg("s").none(), nb::sig("def caverphone(s: object) -> str"),
          doc::caverphone);
    m.def("double_metaphone", &phonetic::double_metaphone, nb::arg("s").none(), nb::kw_only(),
          nb::arg("max_length") = 64, nb::arg("variant") = 0,
          nb::sig("def double_metaphone(s: object, *, max_length: int = 64, variant: int = 0) -> tuple"),
          doc::double_metaphone);

    for (const SeedRow& row : scorer_seeds) seed_scorer_registry(m, row.name, row.scorer_id);
}

}  // namespace quendril
