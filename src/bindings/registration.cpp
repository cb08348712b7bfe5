// The registration table: the one place that fixes every Python name,
// parameter list, default, keyword-only marker, return type and docstring.
// Each entry is a short lambda that converts, checks and calls plain C++.
#include "bindings/registration.h"

#include "align/kernels/score_drivers.h"
#include "bindings/docstrings.h"
#include "bindings/errors.h"
#include "bindings/ndarray.h"
#include "bindings/result_classes.h"
#include "cdist/scorer_registry.h"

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
        "smith_waterman_score",
        [](nb::handle query, nb::handle target, std::int64_t match_score, std::int64_t mismatch_score,
           std::int64_t gap_score, nb::handle gap_open_score, nb::handle gap_extend_score,
           nb::handle width) -> std::int64_t {
            const std::int32_t lane_width = read_width(width);
            const auto [open, extend] = optional_int_pair(gap_score, gap_open_score, gap_extend_score);
            require_avx2();
            return smith_waterman_score(query, target, match_score, mismatch_score, open, extend, lane_width);
        },
        "query"_a.none(), "target"_a.none(), nb::kw_only(), "match_score"_a = 2, "mismatch_score"_a = -1,
        "gap_score"_a = -1, "gap_open_score"_a = nb::none(), "gap_extend_score"_a = nb::none(), "width"_a = nb::none(),
        nb::sig("def smith_waterman_score(query: object, target: object, *, match_score: int = 2, "
                "mismatch_score: int = -1, gap_score: int = -1, gap_open_score: object = None, "
                "gap_extend_score: object = None, width: object = None) -> int"));

    m.def(
        "needleman_wunsch_score",
        [](nb::handle query, nb::handle target, std::int64_t match_score, std::int64_t mismatch_score,
           std::int64_t gap_score, nb::handle gap_open_score, nb::handle gap_extend_score,
           nb::handle width) -> std::int64_t {
            const std::int32_t lane_width = read_width(width);
            const auto [open, extend] = optional_int_pair(gap_score, gap_open_score, gap_extend_score);
            require_avx2();
            return needleman_wunsch_score(query, target, match_score, mismatch_score, open, extend, lane_width);
        },
        "query"_a.none(), "target"_a.none(), nb::kw_only(), "match_score"_a = 2, "mismatch_score"_a = -1,
        "gap_score"_a = -1, "gap_open_score"_a = nb::none(), "gap_extend_score"_a = nb::none(), "width"_a = nb::none(),
        nb::sig("def needleman_wunsch_score(query: object, target: object, *, match_score: int = 2, "
                "mismatch_score: int = -1, gap_score: int = -1, gap_open_score: object = None, "
                "gap_extend_score: object = None, width: object = None) -> int"));

    for (const SeedRow& row : scorer_seeds) seed_scorer_registry(m, row.name, row.scorer_id);
}

}  // namespace quendril
