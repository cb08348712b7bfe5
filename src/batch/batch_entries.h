// The Python-facing bodies of the batch and top-k functions of Levenshtein,
// OSA, Jaro and Jaro-Winkler, and of extract / cdist_top_k_one_query, after
// the binding layer has converted their arguments.
#pragma once

#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril::batch {

namespace nb = nanobind;

std::vector<std::int64_t> levenshtein_scores(nb::handle query, nb::handle targets, std::int64_t cutoff);
std::vector<double> levenshtein_normalized_scores(nb::handle query, nb::handle targets, std::int64_t cutoff);
nb::list levenshtein_top_k(nb::handle query, nb::handle targets, std::uint64_t k);
nb::list levenshtein_normalized_top_k(nb::handle query, nb::handle targets, std::uint64_t k);

std::vector<std::int64_t> damerau_levenshtein_scores(nb::handle query, nb::handle targets);
std::vector<double> damerau_levenshtein_normalized_scores(nb::handle query, nb::handle targets);
nb::list damerau_levenshtein_top_k(nb::handle query, nb::handle targets, std::uint64_t k);
nb::list damerau_levenshtein_normalized_top_k(nb::handle query, nb::handle targets, std::uint64_t k);

std::vector<double> jaro_similarities(nb::handle query, nb::handle targets);
std::vector<double> jaro_winkler_similarities(nb::handle query, nb::handle targets, double prefix_weight,
                                              double prefix_threshold, std::uint64_t prefix_cap);
nb::list jaro_top_k(nb::handle query, nb::handle targets, std::uint64_t k);
nb::list jaro_winkler_top_k(nb::handle query, nb::handle targets, std::uint64_t k, double prefix_weight,
                            double prefix_threshold, std::uint64_t prefix_cap);

// (score, target) pairs sorted by descending score.
nb::list cdist_top_k_one_query(nb::handle query, nb::handle targets, std::int32_t scorer, std::uint64_t k,
                               double prefix_weight, double prefix_threshold, std::uint64_t prefix_cap,
                               bool pruning);

}  // namespace quendril::batch
