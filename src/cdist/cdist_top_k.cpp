// `cdist_top_k`: the k best pairs of the whole matrix without building it.
// Each worker keeps a min-heap of its k best; the highest minimum of any full
// heap is shared so that every worker prunes pairs whose length-only bound
// cannot beat it. The heaps are merged once every row is done.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "bindings/backend.h"
#include "bindings/errors.h"
#include "cdist/cdist_runtime.h"
#include "cdist/input_snapshot.h"
#include "cdist/row_kernels.h"
#include "cdist/score_bound.h"
#include "cdist/score_order.h"
#include "cdist/workers.h"

namespace quendril::cdist {

namespace {

// The six messages go to take_inputs in this order: queries and then targets that are not
// byte-compatible, a query and then a target over the length cap (index, length, cap), and Hamming
// length mismatches among queries and then targets (reference length, index, length).
constexpr InputMessages top_k_messages = {
    "cdist_top_k currently requires byte-compatible inputs (bytes / 1-byte unicode). Wider unicode is not yet "
    "supported.",
    "cdist_top_k currently requires byte-compatible inputs (bytes / 1-byte unicode). Wider unicode is not yet "
    "supported.",
    "cdist_top_k: query %zu length %zu > SIMD cap %zu",
    "cdist_top_k: target %zu length %zu > SIMD cap %zu",
    "Hamming requires equal-length inputs (query 0 length %zu, query %zu length %zu)",
    "Hamming requires equal-length inputs (query 0 length %zu, target %zu length %zu)",
};

// The indices are positions in the input snapshots, not in row_order. They are 32-bit, which is
// why the entry refuses more than 2^32-1 queries or targets.
struct TopKEntry {
    double score;
    std::uint32_t query;
    std::uint32_t target;
};

// Passing a "greater" comparison to the std heap functions builds a min-heap. Its front is the
// lowest score held, which is the entry to evict.
bool top_k_entry_greater(const TopKEntry& a, const TopKEntry& b) noexcept { return a.score > b.score; }

using Heap = std::vector<TopKEntry>;

// Offers `e` to a min-heap of capacity k; on equal scores the held entry stays.
void offer(Heap& heap, std::uint64_t k, const TopKEntry& e) {
    // Below capacity, every offer enters whatever its score. With k = 3, the first three offers
    // always land.
    if (heap.size() < k) {
        heap.push_back(e);
        std::push_heap(heap.begin(), heap.end(), top_k_entry_greater);
    } else if (k > 0 && e.score > heap.front().score) {
        // pop_heap moves the minimum to the back, where e overwrites it, and push_heap restores
        // the order. The strict > rejects a score equal to the minimum, and a NaN score never
        // displaces anything, though either can enter while the heap is not full.
        std::pop_heap(heap.begin(), heap.end(), top_k_entry_greater);
        heap.back() = e;
        std::push_heap(heap.begin(), heap.end(), top_k_entry_greater);
    }
}

// Room for k entries, but never more than the pairs the heap can be offered:
// a huge k from a small input must not become a huge allocation. A k beyond
// what any vector can hold still fails as the reservation would.
void reserve_heap(Heap& heap, std::uint64_t k, std::uint64_t offers) {
    // This reservation exists only to throw, because a size above max_size cannot be reserved.
    if (k > heap.max_size()) heap.reserve(static_cast<std::size_t>(k));  // throws the length error
    // With k = 10^9 and 3 queries by 4 targets (24 offers), only 24 slots are reserved.
    heap.reserve(static_cast<std::size_t>(std::min(k, offers)));
}

// Raises the shared bound to m unless it is already at least m.
void raise_bound(std::atomic<double>& bound, double m) noexcept {
    // A failed compare_exchange_weak reloads `seen`, and the loop ends once the stored bound is at
    // least m. The bound therefore only rises.
    double seen = bound.load();
    while (m > seen && !bound.compare_exchange_weak(seen, m)) {
    }
}

// Two empty strings compare unequal here, so an empty pair is never rejected as a duplicate.
bool equal_bytes(const std::uint8_t* a, std::uint64_t a_length, const std::uint8_t* b, std::uint64_t b_length) {
    return a_length == b_length && a_length != 0 && std::equal(a, a + a_length, b);
}

}  // namespace

nb::object cdist_top_k_entry(nb::handle queries, nb::handle targets, nb::handle scorer_object, std::uint64_t k,
                             nb::handle tqdm, std::uint64_t cpu_count, bool reject_duplicates, double prefix_weight,
                             double prefix_threshold, std::uint64_t prefix_cap) {
    // The scorer is resolved first, then the backend refusal is checked, and only then is the
    // scorer required to be a normalized similarity.
    const std::int32_t scorer = resolve_scorer(
        scorer_object,
        "cdist_top_k scorer must be a normalized Scorer enum value or a known quendril scoring function.");
    refuse_without_all_pairs(
        "cdist_top_k is not implemented for this backend; use a SIMD-capable backend (any non-generic).");
    require_backend();
    if (!scorer_in(NORMALIZED_SIMILARITY_SCORERS, scorer))
        throw_value_error("cdist_top_k requires a normalized (similarity) scorer that returns a float in [0, 1].");

    InputSnapshot query_snapshot;
    InputSnapshot target_snapshot;
    // When symmetric, target_snapshot stays empty and target_side aliases the query snapshot.
    const bool symmetric = take_inputs(queries, targets, scorer == 5, top_k_messages, query_snapshot, target_snapshot);
    const InputSnapshot& target_side = symmetric ? query_snapshot : target_snapshot;
    const std::uint64_t nq = query_snapshot.size();
    const std::uint64_t nt = target_side.size();
    // Heap entries hold 32-bit indices.
    constexpr std::uint64_t index_limit = std::numeric_limits<std::uint32_t>::max();
    if (nq > index_limit || nt > index_limit)
        throw_value_error("cdist_top_k supports at most 4294967295 queries and 4294967295 targets");

    // has_progress stays false when tqdm is None or returns None; every later progress step checks
    // it.
    nb::object bar;
    bool has_progress = false;
    if (!tqdm.is_none()) {
        bar = tqdm(nb::arg("total") = progress_total(query_snapshot, target_side, symmetric));
        has_progress = !bar.is_none();
    }

    const std::uint64_t* query_lens = query_snapshot.lens.data();
    // Rows are handed out by position in this order, longest query first. The stable sort keeps
    // equal lengths in input order.
    std::vector<std::uint64_t> row_order(static_cast<std::size_t>(nq));
    std::iota(row_order.begin(), row_order.end(), std::uint64_t{0});
    std::stable_sort(row_order.begin(), row_order.end(),
                     [query_lens](std::uint64_t a, std::uint64_t b) { return query_lens[a] > query_lens[b]; });
    std::vector<std::uint64_t> identity;
    // When symmetric, the targets follow row_order as well. Row position r then pairs with
    // positions r+1 onward, so each unordered pair is visited once.
    if (!symmetric) {
        identity.resize(static_cast<std::size_t>(nt));
        std::iota(identity.begin(), identity.end(), std::uint64_t{0});
    }
    const std::uint64_t* target_list = symmetric ? row_order.data() : identity.data();

    // weights[p] is the summed weight of the targets at list positions p..nt-1, which makes a
    // row's progress a single lookup.
    const std::vector<std::uint64_t> weights =
        suffix_weights(target_side.lens.data(), target_side.lens.size(), target_list);
    const std::uint64_t workers = worker_count(cpu_count, nq);
    // Every pair is offered at most twice (both orientations when symmetric).
    const std::uint64_t pairs = nq * nt;  // both below 2^32: no overflow
    // pairs*2 can overflow 64 bits even with both counts below 2^32; in that case the undoubled
    // count is used.
    const std::uint64_t offers = pairs > std::numeric_limits<std::uint64_t>::max() / 2 ? pairs : pairs * 2;
    // There is one private heap per worker, so offers need no locking.
    std::vector<Heap> heaps(static_cast<std::size_t>(workers));
    for (Heap& heap : heaps) reserve_heap(heap, k, offers);

    std::atomic<std::uint64_t> next_row{0};
    std::atomic<std::uint64_t> next_heap{0};
    // At minus infinity nothing is pruned until some heap fills.
    std::atomic<double> shared_bound{-std::numeric_limits<double>::infinity()};
    ErrorSlot errors;
    ProgressChannel channel(workers);
    const std::uint8_t* const* query_data = query_snapshot.data.data();
    const std::uint8_t* const* target_data = target_side.data.data();
    const std::uint64_t* target_lens = target_side.lens.data();
    // Short queries of the packed metrics are scored a block at a time, several per lane
    // word, against every target; the rows still go out in row order.
    const std::unique_ptr<PackedTargets> packed =
        pack_targets(scorer, query_snapshot.lens, target_data, target_lens, nt, prefix_weight, prefix_threshold,
                     prefix_cap);
    // Packed rows are claimed a block at a time; otherwise each row is claimed on its own.
    const std::uint64_t block = packed ? packed_block_rows(nt) : 1;

    const auto worker = [&] {
        try {
            // Each run of the worker claims the next heap.
            Heap& heap = heaps[static_cast<std::size_t>(next_heap.fetch_add(1))];
            std::vector<double> scores(static_cast<std::size_t>(nt));
            std::vector<const std::uint8_t*> cand_data(static_cast<std::size_t>(nt));
            std::vector<std::uint64_t> cand_lens(static_cast<std::size_t>(nt));
            std::vector<std::uint64_t> cand_index(static_cast<std::size_t>(nt));
            RowScratch scratch;
            double bounds[bound_table_size];
            std::vector<const double*> full_rows(static_cast<std::size_t>(block), nullptr);
            std::uint64_t block_first = 0;
            std::uint64_t block_end = 0;
            // Once any worker has recorded an error, every worker stops at its next row.
            for (std::uint64_t r = 0; !errors.failed(); ++r) {
                if (r == block_end) {
                    // r jumps to the first claimed position, and block_first keeps it so that r -
                    // block_first indexes full_rows.
                    block_first = r = next_row.fetch_add(block);
                    if (r >= nq) break;
                    block_end = std::min(r + block, nq);
                    if (packed)
                        packed_similarity_rows(*packed, query_data, query_lens, row_order.data() + r, block_end - r,
                                               nt, scratch, full_rows);
                }
                // The row's similarities to every target, when packing scored it.
                const double* full = full_rows[static_cast<std::size_t>(r - block_first)];
                const std::uint64_t q = row_order[static_cast<std::size_t>(r)];
                const std::uint64_t lq = query_lens[q];
                // The row prunes against the higher of the shared bound and its own heap minimum
                // when its heap is full. A target whose best possible score cannot exceed that
                // level cannot change the final k.
                double row_bound = shared_bound.load();
                if (k >= 1 && heap.size() == k) {
                    const double own = heap.front().score;
                    if (own > row_bound) row_bound = own;  // a NaN minimum leaves the shared bound
                }
                // In the symmetric case only later positions are scored, so a query is never
                // paired with itself.
                const std::uint64_t start = symmetric ? r + 1 : 0;
                // Every target counts for progress, pruned or not.
                const std::uint64_t cells = start < nt ? (lq == 0 ? 1 : lq) * weights[start] : 0;
                // bounds, indexed by target length, holds the highest score this query length can
                // reach.
                pruning_bounds(scorer, lq, prefix_cap, prefix_weight, bounds);
                // A pair is dropped as a duplicate only at a score of exactly 1.0 with identical
                // non-empty bytes.
                const auto take = [&](double s, std::uint64_t t) {
                    if (reject_duplicates && s == 1.0 && equal_bytes(query_data[q], lq, target_data[t], target_lens[t]))
                        return;
                    offer(heap, k, {s, static_cast<std::uint32_t>(q), static_cast<std::uint32_t>(t)});
                    // Both orientations share the one score, which is why offers allows for two
                    // per pair.
                    if (symmetric) offer(heap, k, {s, static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(q)});
                };
                if (full != nullptr) {
                    // Scored already: offer the pairs the length bound keeps.
                    for (std::uint64_t p = start; p < nt; ++p) {
                        const std::uint64_t t = target_list[p];
                        if (row_bound >= bounds[target_lens[t]]) continue;
                        take(full[t], t);
                    }
                } else {
                    std::uint64_t n = 0;
                    std::uint64_t longest = 0;
                    for (std::uint64_t p = start; p < nt; ++p) {
                        const std::uint64_t t = target_list[p];
                        const std::uint64_t lt = target_lens[t];
                        if (row_bound >= bounds[lt]) continue;
                        cand_data[n] = target_data[t];
                        cand_lens[n] = lt;
                        cand_index[n] = t;
                        longest = std::max(longest, lt);
                        ++n;
                    }
                    if (n > 0) {
                        // The cutoff is clamped to 0 because row_bound may be minus infinity.
                        // Scores the cutoff leaves inexact lie below it, so they cannot displace
                        // what is held at that level.
                        const double cutoff = row_bound > 0.0 ? row_bound : 0.0;
                        compute_double_row(scorer, query_data[q], lq, cand_data.data(), cand_lens.data(), n,
                                           prefix_weight, prefix_threshold, cutoff, longest, scores.data(),
                                           prefix_cap, scratch);
                    }
                    for (std::uint64_t j = 0; j < n; ++j) take(scores[j], cand_index[j]);
                }
                // After the row, the heap's minimum is published so that other workers can prune
                // against it.
                if (k >= 1 && heap.size() == k) raise_bound(shared_bound, heap.front().score);
                if (has_progress) channel.push(cells);
            }
        } catch (...) {
            errors.record(std::current_exception());
        }
        // Reached even after an error, so the channel sees every worker leave.
        channel.worker_left();
    };

    std::vector<std::thread> threads;
    std::exception_ptr update_error;
    Heap merged;
    {
        // The GIL is reacquired only around bar.update, while the workers run without it.
        nb::gil_scoped_release unlocked;
        start_workers(workers, threads, errors, worker, [&] { channel.worker_left(); });
        std::uint64_t cells = 0;
        while (channel.pop(cells)) {
            // After a failed update, the loop keeps popping but makes no further updates.
            if (!has_progress || cells == 0 || update_error) continue;
            nb::gil_scoped_acquire locked;
            try {
                bar.attr("update")(cells);
            } catch (...) {
                update_error = std::current_exception();
            }
        }
        // The heaps are read only after every worker has been joined.
        join_all(threads);
        if (!update_error && !errors.failed()) {
            try {
                reserve_heap(merged, k, offers);
                // Heaps merge in worker order, and on tied scores the entry merged first stays.
                for (const Heap& heap : heaps)
                    for (const TopKEntry& e : heap) offer(merged, k, e);
            } catch (...) {
                errors.record(std::current_exception());
            }
        }
    }
    // An update error is raised in preference to a worker error. The bar is closed only when
    // neither occurred.
    if (update_error) std::rethrow_exception(update_error);
    errors.rethrow_if_failed();
    if (has_progress) bar.attr("close")();

    nb::list result;
    PyObject* const* query_items = query_snapshot.items.data();
    PyObject* const* target_items = target_side.items.data();
    // Results come out in heap array order rather than sorted; the first is the lowest of the k.
    for (const TopKEntry& e : merged)
        result.append(nb::make_tuple(e.score, nb::handle(query_items[e.query]), nb::handle(target_items[e.target])));
    return result;
}

}  // namespace quendril::cdist
