// Wide-token alignment inputs: pairs and batches whose symbols do not fit the
// 8-bit alphabet road (buffers of 2-, 4- or 8-byte elements, text with more
// than 256 distinct code points) keep 16-, 32- or 64-bit tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril {

namespace nb = nanobind;

// One query and one target as tokens of one width; equal tokens mean equal
// symbols (element bit patterns, code points or shared dense codes).
template <class T>
struct WideAlignmentPair {
    std::vector<T> query;
    std::vector<T> target;
};

// One query and many targets over one token numbering.
template <class T>
struct WideAlignmentBatch {
    std::vector<T> query;
    std::vector<std::vector<T>> targets;
};

using WidePair = std::variant<std::monostate, WideAlignmentPair<std::uint16_t>, WideAlignmentPair<std::uint32_t>,
                              WideAlignmentPair<std::uint64_t>>;
using WideBatch = std::variant<std::monostate, WideAlignmentBatch<std::uint16_t>,
                               WideAlignmentBatch<std::uint32_t>, WideAlignmentBatch<std::uint64_t>>;

// The pair's wide tokens, or monostate when the pair belongs to another road:
// two buffers of one 2-, 4- or 8-byte element type; two str, not both of
// one-byte storage, with more than 256 distinct code points together (dense
// 16-bit codes up to 65 535 of them, else 32-bit code points).
WidePair make_wide_pair(nb::handle query, nb::handle target);

// The batch's wide tokens, or monostate when it belongs to the 8-bit road. A
// buffer query of 2-, 4- or 8-byte elements decides alone: every target must
// then be a buffer of the same element type (TypeError otherwise). A str
// query takes the route when every target is a str, not all are of one-byte
// storage and more than 256 distinct code points occur over all of them.
WideBatch make_wide_batch(nb::handle query, PyObject* const* targets, std::size_t count);

// Distinct code points of two str, counting stops past `limit`.
bool unicode_alphabet_fits(nb::handle query, nb::handle target, std::uint64_t limit);

}  // namespace quendril
