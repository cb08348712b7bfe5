// How the batch cores of the edit metrics read their query and targets, and
// the Python lengths that normalisations divide by. Baseline code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

#include "metrics/edit_dispatch.h"

namespace quendril::metrics {

namespace nb = nanobind;

// A kernel on (query data, length, target data, length) as a visit-table
// slot or byte kernel of a metric that takes no extra argument.
template <class Result, class T, Result (*Kernel)(const T*, std::size_t, const T*, std::size_t)>
Result vector_slot(const edit_dispatch::NoExtra&, const std::vector<T>& query, const std::vector<T>& target) {
    return Kernel(query.data(), query.size(), target.data(), target.size());
}
template <class Result, Result (*Kernel)(const std::uint8_t*, std::size_t, const std::uint8_t*, std::size_t)>
Result byte_slot(const edit_dispatch::NoExtra&, const std::uint8_t* query, std::size_t query_length,
                 const std::uint8_t* target, std::size_t target_length) {
    return Kernel(query, query_length, target, target_length);
}

// Python's length of an object; its TypeError when it has none.
std::uint64_t python_length(nb::handle object);

// `targets` read once through the sequence protocol (a list or tuple as it
// is, any other iterable into a new list); not iterable: TypeError "targets
// must be a sequence of target sequences".
class TargetSequence {
public:
    explicit TargetSequence(nb::handle targets);
    std::size_t size() const noexcept { return size_; }
    nb::handle operator[](std::size_t i) const noexcept { return items_[i]; }
    PyObject* const* items() const noexcept { return items_; }
    nb::handle object() const noexcept { return sequence_; }

private:
    nb::object sequence_;
    PyObject** items_ = nullptr;
    std::size_t size_ = 0;
};

// An input that can be read more than once (a batch query paired with every
// target, both sides of Jaro-Winkler): text, lists, tuples and buffer
// exporters as they are; any other iterable (an iterator or a generator would
// be used up by the first reading) read once into a list. Errors are those
// the first pair would raise for it (`name` is "query" or "target").
nb::object repeatable_input(nb::handle object, const char* name);

// `pair(query, item)` for every item of `targets`, in order; the query is
// made repeatable once, before the first item.
template <class Result, class Pair>
std::vector<Result> score_targets(nb::handle query, const TargetSequence& targets, Pair&& pair) {
    std::vector<Result> out(targets.size());
    if (out.empty()) return out;
    const nb::object repeatable = repeatable_input(query, "query");
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = pair(repeatable, targets[i]);
    return out;
}

}  // namespace quendril::metrics
