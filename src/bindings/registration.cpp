// The registration table: the one place that fixes every Python name,
// parameter list, default, keyword-only marker, return type and docstring.
// Each entry is a short lambda that converts, checks and calls plain C++.
#include "bindings/registration.h"

#include "batch/batch_entries.h"
#include "batch/extract.h"
#include "bindings/docstrings.h"
#include "bindings/errors.h"
#include "bindings/ndarray.h"
#include "bindings/result_classes.h"
#include "batch/edit_top_k.h"
#include "cdist/scorer_registry.h"
#include "metrics/edit_cores.h"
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

// Each is looked up on the module by name; a missing one fails the import.
void seed_scorer_registry(nb::module_& m, const char* name, std::int32_t scorer_id) {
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

    m.def("levenshtein_scores",
          [](nb::handle query, nb::handle targets, nb::handle score_cutoff) {
              const std::int64_t cutoff = read_score_cutoff(score_cutoff);
              return vector_to_ndarray_i64(batch::levenshtein_scores(query, targets, cutoff));
          },
          "query"_a, "targets"_a, "score_cutoff"_a = nb::none(),
          nb::sig("def levenshtein_scores(query: object, targets: object, score_cutoff: object = None) -> numpy.ndarray[dtype=int64, shape=(*)]"));
    m.def("levenshtein_normalized_scores",
          [](nb::handle query, nb::handle targets, nb::handle score_cutoff) {
              const std::int64_t cutoff = read_score_cutoff(score_cutoff);
              return vector_to_ndarray_f64(batch::levenshtein_normalized_scores(query, targets, cutoff));
          },
          "query"_a, "targets"_a, "score_cutoff"_a = nb::none(),
          nb::sig("def levenshtein_normalized_scores(query: object, targets: object, score_cutoff: object = None) -> numpy.ndarray[dtype=float64, shape=(*)]"));

    m.def("damerau_levenshtein_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::damerau_levenshtein_score_impl(query, target);
    }, "query"_a, "target"_a, doc::damerau_levenshtein_score);
    m.def("damerau_levenshtein_normalized_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::damerau_levenshtein_normalized_score_impl(query, target);
    }, "query"_a, "target"_a, doc::damerau_levenshtein_normalized_score);

    m.def("damerau_levenshtein_scores",
          [](nb::handle query, nb::handle targets) {
              return vector_to_ndarray_i64(batch::damerau_levenshtein_scores(query, targets));
          },
          "query"_a, "targets"_a);
    m.def("damerau_levenshtein_normalized_scores",
          [](nb::handle query, nb::handle targets) {
              return vector_to_ndarray_f64(batch::damerau_levenshtein_normalized_scores(query, targets));
          },
          "query"_a, "targets"_a);

    m.def("hamming_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::hamming_pair_distance(query, target);
    }, "query"_a, "target"_a, doc::hamming_score);

    m.def("hamming_normalized_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::hamming_normalized_pair(query, target);
    }, "query"_a, "target"_a);
    m.def("hamming_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_i64(metrics::hamming_batch_distances(query, targets));
    }, "query"_a, "targets"_a);
    m.def("hamming_normalized_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_f64(metrics::hamming_normalized_batch(query, targets));
    }, "query"_a, "targets"_a);
    m.def("indel_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::indel_pair_distance(query, target);
    }, "query"_a, "target"_a, doc::indel_score);
    m.def("indel_normalized_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::indel_normalized_pair(query, target);
    }, "query"_a, "target"_a, doc::indel_normalized_score);
    m.def("indel_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_i64(metrics::indel_batch_distances(query, targets));
    }, "query"_a, "targets"_a);
    m.def("indel_normalized_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_f64(metrics::indel_normalized_batch(query, targets));
    }, "query"_a, "targets"_a);
    m.def("true_damerau_levenshtein_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::true_damerau_levenshtein_distance(query, target);
    }, "query"_a, "target"_a, doc::true_damerau_levenshtein_score);
    m.def("true_damerau_levenshtein_normalized_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::true_damerau_levenshtein_normalized_pair(query, target);
    }, "query"_a, "target"_a, doc::true_damerau_levenshtein_normalized_score);
    m.def("true_damerau_levenshtein_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_i64(metrics::true_damerau_levenshtein_batch(query, targets));
    }, "query"_a, "targets"_a);
    m.def("true_damerau_levenshtein_normalized_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_f64(metrics::true_damerau_levenshtein_normalized_batch(query, targets));
    }, "query"_a, "targets"_a);
    m.def("jaro_similarity", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::jaro_pair_similarity(query, target);
    }, "query"_a, "target"_a, doc::jaro_similarity);
    m.def("jaro_winkler_similarity", [](nb::handle query, nb::handle target, double prefix_weight,
                                        double prefix_threshold, std::uint64_t prefix_cap) {
        require_avx2();
        return metrics::jaro_winkler_pair_similarity(query, target, prefix_cap, prefix_weight, prefix_threshold);
    }, "query"_a, "target"_a, nb::kw_only(), "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7,
       "prefix_cap"_a = 4, doc::jaro_winkler_similarity);

    // Hamming and Indel top-k test no CPU flag: their byte kernel picks its
    // loop at run time.
    m.def("jaro_similarities",
          [](nb::handle query, nb::handle targets) {
              return vector_to_ndarray_f64(batch::jaro_similarities(query, targets));
          },
          "query"_a, "targets"_a);
    m.def("jaro_winkler_similarities",
          [](nb::handle query, nb::handle targets, double prefix_weight, double prefix_threshold,
             std::uint64_t prefix_cap) {
              return vector_to_ndarray_f64(
                  batch::jaro_winkler_similarities(query, targets, prefix_weight, prefix_threshold, prefix_cap));
          },
          "query"_a, "targets"_a, nb::kw_only(), "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7,
          "prefix_cap"_a = 4);

    m.def("levenshtein_top_k", &batch::levenshtein_top_k, "query"_a, "targets"_a, "k"_a = 5, doc::levenshtein_top_k);
    m.def("levenshtein_normalized_top_k", &batch::levenshtein_normalized_top_k, "query"_a, "targets"_a, "k"_a = 5);
    m.def("damerau_levenshtein_top_k", &batch::damerau_levenshtein_top_k, "query"_a, "targets"_a, "k"_a = 5);
    m.def("damerau_levenshtein_normalized_top_k", &batch::damerau_levenshtein_normalized_top_k, "query"_a,
          "targets"_a, "k"_a = 5);

    m.def("hamming_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        return batch::hamming_top_k(query, targets, k);
    }, "query"_a, "targets"_a, "k"_a = 5);
    m.def("hamming_normalized_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        return batch::hamming_normalized_top_k(query, targets, k);
    }, "query"_a, "targets"_a, "k"_a = 5);
    m.def("indel_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        return batch::indel_top_k(query, targets, k);
    }, "query"_a, "targets"_a, "k"_a = 5);
    m.def("indel_normalized_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        return batch::indel_normalized_top_k(query, targets, k);
    }, "query"_a, "targets"_a, "k"_a = 5);
    m.def("true_damerau_levenshtein_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        require_avx2();
        return batch::true_damerau_levenshtein_top_k(query, targets, k);
    }, "query"_a, "targets"_a, "k"_a = 5);
    m.def("true_damerau_levenshtein_normalized_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        require_avx2();
        return batch::true_damerau_levenshtein_normalized_top_k(query, targets, k);
    }, "query"_a, "targets"_a, "k"_a = 5);

    m.def("jaro_top_k", &batch::jaro_top_k, "query"_a, "targets"_a, "k"_a = 5);
    m.def("jaro_winkler_top_k", &batch::jaro_winkler_top_k, "query"_a, "targets"_a, nb::kw_only(), "k"_a = 5,
          "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4);

    m.def("extract", &batch::extract_impl, "query"_a, "targets"_a, nb::kw_only(), "scorer"_a, "k"_a = 5);

    for (const SeedRow& row : scorer_seeds) seed_scorer_registry(m, row.name, row.scorer_id);

    m.def("cdist_top_k_one_query", &batch::cdist_top_k_one_query, "query"_a, "targets"_a, nb::kw_only(), "scorer"_a,
          "k"_a, "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4, "pruning"_a = false,
          doc::cdist_top_k_one_query);
}

}  // namespace quendril
