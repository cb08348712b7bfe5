// The byte views the four-lane kernels read: one query and every target.
#pragma once

#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

#include "metrics/edit_inputs.h"

namespace quendril::batch {

namespace nb = nanobind;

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
bool collect_byte_batch(nb::handle query, const metrics::TargetSequence& targets, std::uint64_t query_min,
                        std::uint64_t query_cap, std::uint64_t target_cap, ByteBatch& out);

}  // namespace quendril::batch
