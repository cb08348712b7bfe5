// The all-pairs runtime: every query against every target on worker threads.
// Entry points of `cdist`, `cdist_top_k`, `cdist_above_threshold` and
// `_register_scorer`, and the iterator that `cdist_above_threshold` returns.
#pragma once

#include <cstdint>
#include <memory>

#include <nanobind/nanobind.h>

namespace quendril::cdist {

namespace nb = nanobind;

// `_register_scorer`: enters `fn` under any 32-bit id; the id is checked only
// by the entry that later resolves it.
void register_scorer(nb::handle fn, std::int32_t scorer_id);

// A scorer argument as an id: an int (or int subclass) converted to 32 bits,
// else the id registered for the object, else ValueError `message`.
std::int32_t resolve_scorer(nb::handle scorer, const char* message);

// Raises NotImplementedError `message` under a backend whose all-pairs
// functions do not score; the entries call it once the scorer resolves.
void refuse_without_all_pairs(const char* message);

// True when `scorer` is an id in 0..11 whose bit is set in `mask`.
bool scorer_in(std::uint32_t mask, std::int32_t scorer) noexcept;

// The full score matrix: int64 for the distance ids, float64 for the
// similarity ids. The GIL is released for the whole computation.
nb::object cdist_entry(nb::handle queries, nb::handle targets, nb::handle scorer, nb::handle tqdm,
                       std::uint64_t cpu_count, double prefix_weight, double prefix_threshold,
                       std::uint64_t prefix_cap);

// The k best (score, query, target) tuples of the whole matrix, in heap order.
nb::object cdist_top_k_entry(nb::handle queries, nb::handle targets, nb::handle scorer, std::uint64_t k,
                             nb::handle tqdm, std::uint64_t cpu_count, bool reject_duplicates, double prefix_weight,
                             double prefix_threshold, std::uint64_t prefix_cap);

namespace cdist_threshold {

struct State;

// The stream of (score, query, target) tuples whose score reached the
// threshold. Owns the call's workers: destroying it stops and joins them.
class ThresholdIterator {
public:
    explicit ThresholdIterator(std::shared_ptr<State> state) noexcept : state_(std::move(state)) {}
    ThresholdIterator(ThresholdIterator&& other) noexcept = default;
    ThresholdIterator(const ThresholdIterator&) = delete;
    ThresholdIterator& operator=(const ThresholdIterator&) = delete;
    ThresholdIterator& operator=(ThresholdIterator&&) = delete;
    ~ThresholdIterator();

    // Starts the workers; on failure the teardown stops those already started.
    void start(std::uint64_t n_workers);

    // The next match; StopIteration at the end. GIL held on entry.
    nb::object next();

private:
    void teardown() noexcept;
    std::shared_ptr<State> state_;
};

}  // namespace cdist_threshold

// Starts the workers and returns a `_ThresholdIterator` at once.
nb::object cdist_above_threshold_entry(nb::handle queries, nb::handle targets, nb::handle scorer, double threshold,
                                       nb::handle tqdm, std::uint64_t cpu_count, double prefix_weight,
                                       double prefix_threshold, std::uint64_t prefix_cap);

}  // namespace quendril::cdist
