// Pair and batch cores of OSA, true Damerau-Levenshtein, Indel, Hamming,
// Jaro and Jaro-Winkler on Python objects. Each pair core takes the byte
// route for two byte-compatible inputs and the token route otherwise; batch
// cores read `targets` once (TypeError "targets must be a sequence of target
// sequences" when not iterable) and stop at the first failing target.
#pragma once

#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril::metrics {

namespace nb = nanobind;

// OSA distance, and 1 - d / max(|q|, |t|) over the view or token lengths.
std::int64_t damerau_levenshtein_score_impl(nb::handle query, nb::handle target);
double damerau_levenshtein_normalized_score_impl(nb::handle query, nb::handle target);

// True Damerau-Levenshtein distance; its normalised form divides by the
// larger Python length of the two objects.
std::int64_t true_damerau_levenshtein_distance(nb::handle query, nb::handle target);
double true_damerau_levenshtein_normalized_pair(nb::handle query, nb::handle target);
std::vector<std::int64_t> true_damerau_levenshtein_batch(nb::handle query, nb::handle targets);
std::vector<double> true_damerau_levenshtein_normalized_batch(nb::handle query, nb::handle targets);

// Indel distance; normalised forms divide by the sum of the Python lengths.
std::int64_t indel_pair_distance(nb::handle query, nb::handle target);
double indel_normalized_pair(nb::handle query, nb::handle target);
std::vector<std::int64_t> indel_batch_distances(nb::handle query, nb::handle targets);
std::vector<double> indel_normalized_batch(nb::handle query, nb::handle targets);

// Hamming distance; unequal lengths raise ValueError. The normalised forms
// divide by the common byte length (byte route) or len(query) (token route).
std::int64_t hamming_pair_distance(nb::handle query, nb::handle target);
double hamming_normalized_pair(nb::handle query, nb::handle target);
std::vector<std::int64_t> hamming_batch_distances(nb::handle query, nb::handle targets);
std::vector<double> hamming_normalized_batch(nb::handle query, nb::handle targets);
// The byte pass of a batch over the items of a target sequence: every length
// checked before any count. Empty when the query or an item is not
// byte-compatible, or when there are no items.
std::vector<std::int64_t> hamming_batch_bytes(nb::handle query, PyObject* const* items, std::size_t count);

// Jaro similarity; the common prefix capped at `cap`; Jaro-Winkler.
double jaro_pair_similarity(nb::handle query, nb::handle target);
std::uint64_t jaro_winkler_prefix_length(nb::handle query, nb::handle target, std::uint64_t cap);
double jaro_winkler_pair_similarity(nb::handle query, nb::handle target, std::uint64_t prefix_cap,
                                    double prefix_weight, double prefix_threshold);
std::vector<double> jaro_batch_scalar(nb::handle query, nb::handle targets);
std::vector<double> jaro_winkler_batch_scalar(nb::handle query, nb::handle targets, std::uint64_t prefix_cap,
                                              double prefix_weight, double prefix_threshold);

}  // namespace quendril::metrics
