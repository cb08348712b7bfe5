// Batch drivers of Levenshtein, OSA, Jaro and Jaro-Winkler: one query against
// every target, on the four-lane kernels when all inputs are byte views within
// the kernel's class, else pair by pair with the scalar metrics. GIL held on
// entry; each reads `targets` once.
#pragma once

#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril::batch {

namespace nb = nanobind;

// Query bytes x targets above which the Levenshtein and OSA kernels run
// without the GIL.
inline constexpr std::uint64_t gil_release_cells = 12000;

// Levenshtein distances; cutoff -1 for none, else a distance above it is cutoff + 1.
std::vector<std::int64_t> levenshtein_scores_batch_impl(nb::handle query, nb::handle targets, std::int64_t cutoff);
std::vector<std::int64_t> levenshtein_batch_forward(nb::handle query, nb::handle targets, std::int64_t cutoff);
// 1 - d / max(len(query), len(target)) of those distances.
std::vector<double> levenshtein_normalized_batch(nb::handle query, nb::handle targets, std::int64_t cutoff);

// OSA distances and their normalised similarities.
std::vector<std::int64_t> osa_batch_distances(nb::handle query, nb::handle targets);
std::vector<std::int64_t> osa_batch_forward(nb::handle query, nb::handle targets);
std::vector<double> osa_normalized_batch(nb::handle query, nb::handle targets);

// Jaro similarities of byte views (four-lane kernels within their classes,
// the multi-word search past them); empty when a side is not a byte view.
std::vector<double> jaro_batch_similarities(nb::handle query, nb::handle targets);
std::vector<double> jaro_batch_forward(nb::handle query, nb::handle targets);
// The same with Winkler's prefix boost.
std::vector<double> jaro_winkler_batch_similarities(nb::handle query, nb::handle targets, std::uint64_t prefix_cap,
                                                    double prefix_weight, double prefix_threshold);

}  // namespace quendril::batch
