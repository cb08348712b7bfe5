// Top-k selection over a score vector, returned as a list of
// (target, score, index) tuples in heap-array order.
#pragma once

#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril::batch {

namespace nb = nanobind;

// items: the targets sequence's items (borrowed, at least scores.size() of
// them). k >= n lists every target in input order; otherwise the k best are
// kept in a binary heap whose root is the worst kept score, a later target
// entering only when strictly better, and listed in heap-array order.
nb::list select_top_k_int(PyObject* const* items, const std::vector<std::int64_t>& scores, std::uint64_t k,
                          bool higher_is_better);
// The same over double scores; each score becomes a Python float.
nb::list select_top_k_float(PyObject* const* items, const std::vector<double>& scores, std::uint64_t k,
                            bool higher_is_better);

}  // namespace quendril::batch
