// How one pair of Python inputs reaches a metric kernel, and how batch cores
// read their query and targets. Baseline code only (templates).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include <nanobind/nanobind.h>

#include "bindings/errors.h"
#include "input/input_views.h"
#include "input/token_arrays.h"

namespace quendril::metrics {

namespace nb = nanobind;

// Runs `bytes(q_data, q_length, t_data, t_length)` on the two byte views when
// both inputs are byte-compatible; otherwise builds the token pair (bound
// |q| + |t|, automatic width) and runs `tokens(q_data, q_length, t_data,
// t_length)` on the arrays of its width. Two arrays of different widths raise
// RuntimeError `mismatch_message`.
template <class ByteKernel, class TokenKernel>
auto route_pair(nb::handle query, nb::handle target, const char* mismatch_message, ByteKernel&& bytes,
                TokenKernel&& tokens) {
    const TextKind query_kind = classify_text_input(query);
    const TextKind target_kind = classify_text_input(target);
    if (is_byte_compatible(query_kind) && is_byte_compatible(target_kind)) {
        const ByteView q = text_view_of(query, query_kind);
        const ByteView t = text_view_of(target, target_kind);
        return bytes(q.data, q.size, t.data, t.size);
    }
    TokenPair pair = prepare_token_pair(query, target, 1, -1, -1, -1, 0);
    return std::visit(
        [&](const auto& q) {
            using Vector = std::decay_t<decltype(q)>;
            const Vector* t = std::get_if<Vector>(&pair.target);
            if (t == nullptr) throw_runtime_error(mismatch_message);
            return tokens(q.data(), q.size(), t->data(), t->size());
        },
        pair.query);
}

// 1 - d / max(a, b); 1.0 when both are 0, 0.0 when d >= max.
double normalized_by_longer(std::uint64_t distance, std::uint64_t a, std::uint64_t b);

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

// A query that batch cores can pair with every target: text, lists, tuples
// and buffer exporters as they are; any other iterable (an iterator or a
// generator would be used up by the first target) read once into a list.
// Errors are those the first pair would raise for the query.
nb::object query_for_every_target(nb::handle query);

// `pair(query, item)` for every item of `targets`, in order; the query is
// made repeatable once, before the first item.
template <class Result, class Pair>
std::vector<Result> score_targets(nb::handle query, const TargetSequence& targets, Pair&& pair) {
    std::vector<Result> out(targets.size());
    if (out.empty()) return out;
    const nb::object repeatable = query_for_every_target(query);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = pair(repeatable, targets[i]);
    return out;
}

}  // namespace quendril::metrics
