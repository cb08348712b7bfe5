// The registration table: the one place that fixes every Python name,
// parameter list, default, keyword-only marker, return type and docstring.
// Each entry is a short lambda that converts, checks and calls plain C++.
#include "bindings/registration.h"

#include "align/kernels/score_drivers.h"
#include "batch/batch_entries.h"
#include "batch/extract.h"
#include "bindings/docstrings.h"
#include "bindings/errors.h"
#include "bindings/ndarray.h"
#include "bindings/result_classes.h"
#include "batch/edit_top_k.h"
#include "cdist/scorer_registry.h"
#include "dtw/dtw_entry.h"
#include "metrics/edit_cores.h"
#include "metrics/levenshtein_pair.h"
#include "phonetic/phonetic_functions.h"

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
        nb::sig("def levenshtein_normalized_score(query: object, target: object, "
               "score_cutoff: object = None) -> float"),
        doc::levenshtein_normalized_score);
    m.def("levenshtein_scores",
          [](nb::handle query, nb::handle targets, nb::handle score_cutoff) {
              const std::int64_t cutoff = read_score_cutoff(score_cutoff);
              return vector_to_ndarray_i64(batch::levenshtein_scores(query, targets, cutoff));
          },
          "query"_a.none(), "targets"_a.none(), "score_cutoff"_a = nb::none(),
          nb::sig("def levenshtein_scores(query: object, targets: object, score_cutoff: object = None) "
                  "-> numpy.ndarray[dtype=int64, shape=(*)]"));
    m.def("levenshtein_normalized_scores",
          [](nb::handle query, nb::handle targets, nb::handle score_cutoff) {
              const std::int64_t cutoff = read_score_cutoff(score_cutoff);
              return vector_to_ndarray_f64(batch::levenshtein_normalized_scores(query, targets, cutoff));
          },
          "query"_a.none(), "targets"_a.none(), "score_cutoff"_a = nb::none(),
          nb::sig("def levenshtein_normalized_scores(query: object, targets: object, score_cutoff: object = None) "
                  "-> numpy.ndarray[dtype=float64, shape=(*)]"));

    m.def("damerau_levenshtein_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::damerau_levenshtein_score_impl(query, target);
    }, "query"_a.none(), "target"_a.none(),
       nb::sig("def damerau_levenshtein_score(query: object, target: object) -> int"),
       doc::damerau_levenshtein_score);
    m.def("damerau_levenshtein_normalized_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::damerau_levenshtein_normalized_score_impl(query, target);
    }, "query"_a.none(), "target"_a.none(),
       nb::sig("def damerau_levenshtein_normalized_score(query: object, target: object) -> float"),
       doc::damerau_levenshtein_normalized_score);

    m.def("damerau_levenshtein_scores",
          [](nb::handle query, nb::handle targets) {
              return vector_to_ndarray_i64(batch::damerau_levenshtein_scores(query, targets));
          },
          "query"_a.none(), "targets"_a.none(),
          nb::sig("def damerau_levenshtein_scores(query: object, targets: object) -> numpy.ndarray[dtype=int64, shape=(*)]"));
    m.def("damerau_levenshtein_normalized_scores",
          [](nb::handle query, nb::handle targets) {
              return vector_to_ndarray_f64(batch::damerau_levenshtein_normalized_scores(query, targets));
          },
          "query"_a.none(), "targets"_a.none(),
          nb::sig("def damerau_levenshtein_normalized_scores(query: object, targets: object) -> numpy.ndarray[dtype=float64, shape=(*)]"));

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
    m.def("hamming_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::hamming_pair_distance(query, target);
    }, "query"_a.none(), "target"_a.none(),
       nb::sig("def hamming_score(query: object, target: object) -> int"), doc::hamming_score);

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

    m.def("hamming_normalized_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::hamming_normalized_pair(query, target);
    }, "query"_a.none(), "target"_a.none(),
       nb::sig("def hamming_normalized_score(query: object, target: object) -> float"));
    m.def("hamming_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_i64(metrics::hamming_batch_distances(query, targets));
    }, "query"_a.none(), "targets"_a.none(),
       nb::sig("def hamming_scores(query: object, targets: object) -> numpy.ndarray[dtype=int64, shape=(*)]"));
    m.def("hamming_normalized_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_f64(metrics::hamming_normalized_batch(query, targets));
    }, "query"_a.none(), "targets"_a.none(),
       nb::sig("def hamming_normalized_scores(query: object, targets: object) -> numpy.ndarray[dtype=float64, "
               "shape=(*)]"));
    m.def("indel_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::indel_pair_distance(query, target);
    }, "query"_a.none(), "target"_a.none(),
       nb::sig("def indel_score(query: object, target: object) -> int"), doc::indel_score);
    m.def("indel_normalized_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::indel_normalized_pair(query, target);
    }, "query"_a.none(), "target"_a.none(),
       nb::sig("def indel_normalized_score(query: object, target: object) -> float"), doc::indel_normalized_score);
    m.def("indel_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_i64(metrics::indel_batch_distances(query, targets));
    }, "query"_a.none(), "targets"_a.none(),
       nb::sig("def indel_scores(query: object, targets: object) -> numpy.ndarray[dtype=int64, shape=(*)]"));
    m.def("indel_normalized_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_f64(metrics::indel_normalized_batch(query, targets));
    }, "query"_a.none(), "targets"_a.none(),
       nb::sig("def indel_normalized_scores(query: object, targets: object) -> numpy.ndarray[dtype=float64, "
               "shape=(*)]"));
    m.def("true_damerau_levenshtein_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::true_damerau_levenshtein_distance(query, target);
    }, "query"_a.none(), "target"_a.none(),
       nb::sig("def true_damerau_levenshtein_score(query: object, target: object) -> int"),
       doc::true_damerau_levenshtein_score);
    m.def("true_damerau_levenshtein_normalized_score", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::true_damerau_levenshtein_normalized_pair(query, target);
    }, "query"_a.none(), "target"_a.none(),
       nb::sig("def true_damerau_levenshtein_normalized_score(query: object, target: object) -> float"),
       doc::true_damerau_levenshtein_normalized_score);
    m.def("true_damerau_levenshtein_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_i64(metrics::true_damerau_levenshtein_batch(query, targets));
    }, "query"_a.none(), "targets"_a.none(),
       nb::sig("def true_damerau_levenshtein_scores(query: object, "
               "targets: object) -> numpy.ndarray[dtype=int64, shape=(*)]"));
    m.def("true_damerau_levenshtein_normalized_scores", [](nb::handle query, nb::handle targets) {
        require_avx2();
        return vector_to_ndarray_f64(metrics::true_damerau_levenshtein_normalized_batch(query, targets));
    }, "query"_a.none(), "targets"_a.none(),
       nb::sig("def true_damerau_levenshtein_normalized_scores(query: object, "
               "targets: object) -> numpy.ndarray[dtype=float64, shape=(*)]"));
    m.def("jaro_similarity", [](nb::handle query, nb::handle target) {
        require_avx2();
        return metrics::jaro_pair_similarity(query, target);
    }, "query"_a.none(), "target"_a.none(),
       nb::sig("def jaro_similarity(query: object, target: object) -> float"), doc::jaro_similarity);
    m.def("jaro_winkler_similarity", [](nb::handle query, nb::handle target, double prefix_weight,
                                        double prefix_threshold, std::uint64_t prefix_cap) {
        require_avx2();
        return metrics::jaro_winkler_pair_similarity(query, target, prefix_cap, prefix_weight, prefix_threshold);
    }, "query"_a.none(), "target"_a.none(), nb::kw_only(), "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7,
       "prefix_cap"_a = 4,
       nb::sig("def jaro_winkler_similarity(query: object, target: object, *, prefix_weight: float = 0.1, "
               "prefix_threshold: float = 0.7, prefix_cap: int = 4) -> float"), doc::jaro_winkler_similarity);

    m.def("jaro_similarities",
          [](nb::handle query, nb::handle targets) {
              return vector_to_ndarray_f64(batch::jaro_similarities(query, targets));
          },
          "query"_a.none(), "targets"_a.none(),
          nb::sig("def jaro_similarities(query: object, targets: object) -> numpy.ndarray[dtype=float64, shape=(*)]"));
    m.def("jaro_winkler_similarities",
          [](nb::handle query, nb::handle targets, double prefix_weight, double prefix_threshold,
             std::uint64_t prefix_cap) {
              return vector_to_ndarray_f64(
                  batch::jaro_winkler_similarities(query, targets, prefix_weight, prefix_threshold, prefix_cap));
          },
          "query"_a.none(), "targets"_a.none(), nb::kw_only(), "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7,
          "prefix_cap"_a = 4,
          nb::sig("def jaro_winkler_similarities(query: object, targets: object, *, prefix_weight: float = 0.1, prefix_threshold: float = 0.7, prefix_cap: int = 4) "
                  "-> numpy.ndarray[dtype=float64, shape=(*)]"));

    m.def("levenshtein_top_k", &batch::levenshtein_top_k, "query"_a.none(), "targets"_a.none(), "k"_a = 5,
          nb::sig("def levenshtein_top_k(query: object, targets: object, k: int = 5) -> list"),
          doc::levenshtein_top_k);
    m.def("levenshtein_normalized_top_k", &batch::levenshtein_normalized_top_k, "query"_a.none(),
          "targets"_a.none(), "k"_a = 5,
          nb::sig("def levenshtein_normalized_top_k(query: object, targets: object, k: int = 5) -> list"));
    m.def("damerau_levenshtein_top_k", &batch::damerau_levenshtein_top_k, "query"_a.none(), "targets"_a.none(),
          "k"_a = 5, nb::sig("def damerau_levenshtein_top_k(query: object, targets: object, k: int = 5) -> list"));
    m.def("damerau_levenshtein_normalized_top_k", &batch::damerau_levenshtein_normalized_top_k, "query"_a.none(),
          "targets"_a.none(), "k"_a = 5,
          nb::sig("def damerau_levenshtein_normalized_top_k(query: object, targets: object, k: int = 5) -> list"));

    // Hamming and Indel top-k test no CPU flag: their byte kernel picks its
    // loop at run time.
    m.def("hamming_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        return batch::hamming_top_k(query, targets, k);
    }, "query"_a.none(), "targets"_a.none(), "k"_a = 5,
       nb::sig("def hamming_top_k(query: object, targets: object, k: int = 5) -> list"));
    m.def("hamming_normalized_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        return batch::hamming_normalized_top_k(query, targets, k);
    }, "query"_a.none(), "targets"_a.none(), "k"_a = 5,
       nb::sig("def hamming_normalized_top_k(query: object, targets: object, k: int = 5) -> list"));
    m.def("indel_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        return batch::indel_top_k(query, targets, k);
    }, "query"_a.none(), "targets"_a.none(), "k"_a = 5,
       nb::sig("def indel_top_k(query: object, targets: object, k: int = 5) -> list"));
    m.def("indel_normalized_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        return batch::indel_normalized_top_k(query, targets, k);
    }, "query"_a.none(), "targets"_a.none(), "k"_a = 5,
       nb::sig("def indel_normalized_top_k(query: object, targets: object, k: int = 5) -> list"));
    m.def("true_damerau_levenshtein_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        require_avx2();
        return batch::true_damerau_levenshtein_top_k(query, targets, k);
    }, "query"_a.none(), "targets"_a.none(), "k"_a = 5,
       nb::sig("def true_damerau_levenshtein_top_k(query: object, targets: object, k: int = 5) -> list"));
    m.def("true_damerau_levenshtein_normalized_top_k", [](nb::handle query, nb::handle targets, std::uint64_t k) {
        require_avx2();
        return batch::true_damerau_levenshtein_normalized_top_k(query, targets, k);
    }, "query"_a.none(), "targets"_a.none(), "k"_a = 5,
       nb::sig("def true_damerau_levenshtein_normalized_top_k(query: object, targets: object, k: int = 5) -> list"));

    m.def("jaro_top_k", &batch::jaro_top_k, "query"_a.none(), "targets"_a.none(), "k"_a = 5,
          nb::sig("def jaro_top_k(query: object, targets: object, k: int = 5) -> list"));
    m.def("jaro_winkler_top_k", &batch::jaro_winkler_top_k, "query"_a.none(), "targets"_a.none(), nb::kw_only(),
          "k"_a = 5, "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4,
          nb::sig("def jaro_winkler_top_k(query: object, targets: object, *, k: int = 5, prefix_weight: float = 0.1, prefix_threshold: float = 0.7, prefix_cap: int = 4) -> list"));

    m.def("extract", &batch::extract_impl, "query"_a.none(), "targets"_a.none(), nb::kw_only(), "scorer"_a,
          "k"_a = 5, nb::sig("def extract(query: object, targets: object, *, scorer: int, k: int = 5) -> list"));


    for (const SeedRow& row : scorer_seeds) seed_scorer_registry(m, row.name, row.scorer_id);

    m.def("cdist_top_k_one_query", &batch::cdist_top_k_one_query, "query"_a.none(), "targets"_a.none(),
          nb::kw_only(), "scorer"_a, "k"_a, "prefix_weight"_a = 0.1, "prefix_threshold"_a = 0.7, "prefix_cap"_a = 4,
          "pruning"_a = false,
          nb::sig("def cdist_top_k_one_query(query: object, targets: object, *, scorer: int, k: int, prefix_weight: float = 0.1, prefix_threshold: float = 0.7, prefix_cap: int = 4, "
                  "pruning: bool = False) -> list"),
          doc::cdist_top_k_one_query);
}

}  // namespace quendril
