// The one-query searches: `extract` (every target scored by the batch
// function of a scorer id, the k best selected) and `cdist_top_k_one_query`
// (normalised scorers only, pair by pair, with length-bound pruning).
#pragma once

#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril::batch {

namespace nb = nanobind;

// The list of (target, score, index) that the top-k selection builds, in heap
// order. ValueError "unknown Scorer value" for an id outside 0 to 11.
nb::list extract_impl(nb::handle query, nb::handle targets, std::int32_t scorer, std::uint64_t k);

// One kept target of cdist_top_k_per_query: the target is borrowed from the
// targets sequence, which the caller keeps alive.
struct ScoredTarget {
    double score;
    PyObject* target;
};

// Sorts by descending score (unstable: equal scores in no set order).
void sort_scored_desc(std::vector<ScoredTarget>& entries);

// The k best targets under a normalised scorer, sorted by descending score.
// `sequence` receives the materialised targets, which own the kept targets.
std::vector<ScoredTarget> cdist_top_k_per_query(nb::handle query, nb::handle targets, std::int32_t scorer,
                                                std::uint64_t k, std::uint64_t prefix_cap, double prefix_weight,
                                                double prefix_threshold, bool pruning, nb::object& sequence);

}  // namespace quendril::batch
