// Byte views of one all-pairs input sequence, the input rules every all-pairs
// entry applies, and the progress weight of a pair.
#pragma once

#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>

namespace quendril::cdist {

namespace nb = nanobind;

// Longest item, in bytes, that the all-pairs row kernels accept.
inline constexpr std::uint64_t SIMD_LENGTH_CAP = 256;

// One input sequence frozen as a tuple: the views point into its immutable
// bytes / one-byte str items, so they stay valid while `keep` is held, with or
// without the GIL.
struct InputSnapshot {
    nb::object keep;
    std::vector<PyObject*> items;  // borrowed from `keep`
    std::vector<const std::uint8_t*> data;
    std::vector<std::uint64_t> lens;

    std::size_t size() const noexcept { return items.size(); }
};

// Fills `out` from any Python object; false when it is not a sequence or an
// item is not byte-compatible (the caller raises its own error). GIL held.
bool snapshot(nb::handle sequence, InputSnapshot& out);

// Progress weight of a pair: an empty side counts as length 1.
inline std::uint64_t pair_cells(std::uint64_t query_length, std::uint64_t target_length) noexcept {
    return (query_length == 0 ? 1 : query_length) * (target_length == 0 ? 1 : target_length);
}

// The messages of one entry, in the order of the input rules.
struct InputMessages {
    const char* queries_not_bytes;
    const char* targets_not_bytes;
    const char* query_too_long;   // index, length, cap
    const char* target_too_long;  // index, length, cap
    const char* hamming_query;    // reference length, index, length
    const char* hamming_target;   // reference length, index, length
};

// Snapshots `queries` and, unless `targets` is the same object, `targets`;
// then applies the length cap and, when `hamming`, the equal-length rule.
// Returns whether the call is symmetric (then `target_snapshot` stays empty).
bool take_inputs(nb::handle queries, nb::handle targets, bool hamming, const InputMessages& messages,
                 InputSnapshot& query_snapshot, InputSnapshot& target_snapshot);

// Sum of pair_cells over every pair scored: all pairs, or i < j when symmetric
// (unsigned 64-bit arithmetic).
std::uint64_t progress_total(const InputSnapshot& queries, const InputSnapshot& targets, bool symmetric) noexcept;

// suffix[p] = sum of max(1, length) over the targets order[p..n - 1] (order
// null: 0..n - 1), so that a row's cells are max(1, len_q) x suffix[first],
// equal to the sum of its pair_cells in unsigned 64-bit arithmetic.
std::vector<std::uint64_t> suffix_weights(const std::uint64_t* lens, std::size_t n, const std::uint64_t* order);

}  // namespace quendril::cdist
