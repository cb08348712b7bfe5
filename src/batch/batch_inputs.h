// The inputs of the batch entries: `targets` read once through the sequence
// protocol, and the byte views the four-lane kernels read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril::batch {

namespace nb = nanobind;

// `targets` materialised once: a list or tuple is used unchanged, any other
// iterable is read into a new list. Failure: TypeError "targets must be a
// sequence of target sequences" (other errors of the iteration pass through).
class TargetsSequence {
public:
    explicit TargetsSequence(nb::handle targets);

    // The list or tuple; pass it to every later step so nothing reads `targets` again.
    nb::handle object() const { return sequence_; }
    PyObject* const* items() const;
    std::size_t size() const;

private:
    nb::object sequence_;
};

// Byte views of a query and of every target, for a four-lane kernel.
struct ByteBatch {
    const std::uint8_t* query = nullptr;
    std::uint64_t query_length = 0;
    std::vector<const std::uint8_t*> data;
    std::vector<std::uint64_t> lengths;
    std::uint64_t longest = 0;
};

// Fills `out` when the query is byte-compatible with a length in
// [query_min, query_cap] and every target is byte-compatible and at most
// `target_cap` long; otherwise returns false and leaves `out` empty.
bool collect_byte_batch(nb::handle query, const TargetsSequence& targets, std::uint64_t query_min,
                        std::uint64_t query_cap, std::uint64_t target_cap, ByteBatch& out);

// len(object) through the object protocol (its error raised as is).
std::uint64_t object_length(nb::handle object);

}  // namespace quendril::batch
