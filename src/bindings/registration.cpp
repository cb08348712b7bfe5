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

    for (const SeedRow& row : scorer_seeds) seed_scorer_registry(m, row.name, row.scorer_id);
}

}  // namespace quendril
