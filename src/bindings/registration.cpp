// The registration table: the one place that fixes every Python name,
// parameter list, default, keyword-only marker, return type and docstring.
// Each entry is a short lambda that converts, checks and calls plain C++.
#include "bindings/registration.h"

#include "bindings/docstrings.h"
#include "bindings/errors.h"
#include "bindings/ndarray.h"
#include "bindings/result_classes.h"
#include "cdist/scorer_registry.h"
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

    for (const SeedRow& row : scorer_seeds) seed_scorer_registry(m, row.name, row.scorer_id);
}

}  // namespace quendril
