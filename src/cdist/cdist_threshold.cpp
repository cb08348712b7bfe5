// `cdist_above_threshold`: workers stream every pair whose score reaches the
// threshold through a bounded queue to the `_ThresholdIterator`, which owns
// them and stops and joins them when it is destroyed.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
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

constexpr InputMessages threshold_messages = {
    "cdist_above_threshold currently requires byte-compatible inputs (bytes / 1-byte unicode). Wider unicode is not "
    "yet supported.",
    "cdist_above_threshold currently requires byte-compatible inputs (bytes / 1-byte unicode). Wider unicode is not "
    "yet supported.",
    "cdist_above_threshold: query %zu length %zu > SIMD cap %zu",
    "cdist_above_threshold: target %zu length %zu > SIMD cap %zu",
    "Hamming requires equal-length inputs (query 0 length %zu, query %zu length %zu)",
    "Hamming requires equal-length inputs (query 0 length %zu, target %zu length %zu)",
};

}  // namespace

namespace cdist_threshold {

// A match (kind 0: score, query, target) or a row's progress (kind 1: cells).
struct ThresholdItem {
    std::uint8_t kind = 0;
    double score = 0.0;
    std::uint64_t query = 0;
    std::uint64_t target = 0;
    std::uint64_t cells = 0;
};

// Bounded FIFO from the workers to the iterator; the mutex also guards the
// State's `done` transition and its error.
struct ThresholdQueue {
    std::mutex mutex;
    std::condition_variable not_empty;  // a record, the end of the work, an error, or the close
    std::condition_variable not_full;   // a record taken, or the close
    std::deque<ThresholdItem> records;
    std::uint64_t capacity = 1024;
    bool closed = false;
};

// One call's shared state. Its Python references are released only with the
// GIL held: the iterator holds the last handle and lets go of it after every
// worker has been joined.
struct State {
    InputSnapshot queries;
    InputSnapshot targets;  // a copy of `queries` when symmetric
    std::vector<std::uint64_t> weights;  // suffix_weights of the targets
    std::unique_ptr<PackedTargets> packed;  // short queries share lane words
    std::uint64_t n_queries = 0;
    std::uint64_t n_targets = 0;
    bool symmetric = false;
    double threshold = 0.0;
    std::int32_t scorer = 6;
    double prefix_weight = 0.1;
    double prefix_threshold = 0.7;
    std::uint64_t prefix_cap = 4;
    std::atomic<std::uint64_t> next_row{0};
    std::atomic<std::uint64_t> active_workers{0};
    bool done = false;  // under queue.mutex
    std::atomic<bool> cancelled{false};
    std::exception_ptr error;     // first worker failure, under queue.mutex
    bool error_reported = false;  // under queue.mutex
    std::vector<std::thread> threads;
    std::unique_ptr<ThresholdQueue> queue;
    nb::object bar;  // destroyed first, the inputs last
    bool has_progress = false;
};

namespace {

// Appends r, waiting while the queue is full; false once it is closed.
bool push(ThresholdQueue& q, const ThresholdItem& r) {
    std::unique_lock<std::mutex> lock(q.mutex);
    q.not_full.wait(lock, [&] { return q.records.size() < q.capacity || q.closed; });
    if (q.closed) return false;
    q.records.push_back(r);
    lock.unlock();
    q.not_empty.notify_one();
    return true;
}

// The worker that brings the count to zero marks the work done.
void leave(State& s) {
    if (s.active_workers.fetch_sub(1) != 1) return;
    {
        std::lock_guard<std::mutex> lock(s.queue->mutex);
        s.done = true;
    }
    s.queue->not_empty.notify_all();
}

void record_error(State& s, std::exception_ptr error) noexcept {
    {
        std::lock_guard<std::mutex> lock(s.queue->mutex);
        if (!s.error) s.error = std::move(error);
    }
    s.cancelled.store(true);  // the other workers stop at their next row
    s.queue->not_empty.notify_all();
}

// The rows of one worker; returns early when the queue is closed.
void score_rows(State& s) {
    const std::uint64_t nt = s.n_targets;
    std::vector<double> scores(static_cast<std::size_t>(nt));
    std::vector<const std::uint8_t*> cand_data(static_cast<std::size_t>(nt));
    std::vector<std::uint64_t> cand_lens(static_cast<std::size_t>(nt));
    std::vector<std::uint64_t> cand_index(static_cast<std::size_t>(nt));
    RowScratch scratch;
    double bounds[bound_table_size];
    ThresholdQueue& q = *s.queue;
    const double threshold = s.threshold;
    const std::uint64_t block = s.packed ? packed_block_rows(nt) : 1;
    std::vector<std::uint64_t> block_rows;
    std::vector<const double*> full_rows(static_cast<std::size_t>(block), nullptr);
    std::uint64_t block_first = 0;
    std::uint64_t block_end = 0;
    for (std::uint64_t r = 0; !s.cancelled.load(); ++r) {
        if (r == block_end) {
            block_first = r = s.next_row.fetch_add(block);
            if (r >= s.n_queries) return;
            block_end = std::min(r + block, s.n_queries);
            if (s.packed) {
                block_rows.resize(static_cast<std::size_t>(block_end - r));
                for (std::uint64_t i = 0; i < block_end - r; ++i) block_rows[i] = r + i;
                packed_similarity_rows(*s.packed, s.queries.data.data(), s.queries.lens.data(), block_rows.data(),
                                       block_rows.size(), nt, scratch, full_rows);
            }
        }
        // The row's similarities to every target, when packing scored it.
        const double* full = full_rows[static_cast<std::size_t>(r - block_first)];
        const std::uint64_t lq = s.queries.lens[r];
        const std::uint64_t start = s.symmetric ? r + 1 : 0;
        // Every target counts for progress, pruned or not.
        const std::uint64_t cells = start < nt ? (lq == 0 ? 1 : lq) * s.weights[start] : 0;
        pruning_bounds(s.scorer, lq, s.prefix_cap, s.prefix_weight, bounds);
        if (full != nullptr) {
            // Scored already: the pairs that pass and that the length bound
            // keeps, in target order.
            for (std::uint64_t t = start; t < nt; ++t) {
                if (!(full[t] >= threshold) || threshold > bounds[s.targets.lens[t]]) continue;
                if (!push(q, {0, full[t], r, t, 0})) return;
                if (s.symmetric && !push(q, {0, full[t], t, r, 0})) return;
            }
            if (s.has_progress && !push(q, {1, 0.0, 0, 0, cells})) return;
            continue;
        }
        std::uint64_t n = 0;
        std::uint64_t longest = 0;
        for (std::uint64_t t = start; t < nt; ++t) {
            const std::uint64_t lt = s.targets.lens[t];
            if (threshold > bounds[lt]) continue;
            cand_data[n] = s.targets.data[t];
            cand_lens[n] = lt;
            cand_index[n] = t;
            longest = std::max(longest, lt);
            ++n;
        }
        if (n > 0)
            compute_double_row(s.scorer, s.queries.data[r], lq, cand_data.data(), cand_lens.data(), n,
                               s.prefix_weight, s.prefix_threshold, threshold, longest, scores.data(), s.prefix_cap,
                               scratch);
        for (std::uint64_t j = 0; j < n; ++j) {
            // A score the cutoff left inexact lies below the threshold.
            if (!(scores[j] >= threshold)) continue;
            if (!push(q, {0, scores[j], r, cand_index[j], 0})) return;
            if (s.symmetric && !push(q, {0, scores[j], cand_index[j], r, 0})) return;
        }
        if (s.has_progress && !push(q, {1, 0.0, 0, 0, cells})) return;
    }
}

void threshold_worker_loop(std::shared_ptr<State> state) {
    State& s = *state;
    try {
        score_rows(s);
    } catch (...) {
        record_error(s, std::current_exception());
    }
    leave(s);
    // `state` goes here, before the thread can be joined: the iterator's
    // handle outlives it.
}

void spawn_workers(const std::shared_ptr<State>& state, std::uint64_t n_workers) {
    State& s = *state;
    s.active_workers.store(n_workers);
    s.threads.reserve(static_cast<std::size_t>(n_workers));
    for (std::uint64_t i = 0; i < n_workers; ++i) {
        try {
            s.threads.emplace_back(threshold_worker_loop, state);
        } catch (...) {
            // The threads that never started leave at once; the caller's
            // iterator teardown stops and joins the others.
            for (std::uint64_t j = i; j < n_workers; ++j) leave(s);
            throw;
        }
    }
}

}  // namespace

ThresholdIterator::~ThresholdIterator() { teardown(); }

void ThresholdIterator::start(std::uint64_t n_workers) { spawn_workers(state_, n_workers); }

void ThresholdIterator::teardown() noexcept {
    if (!state_) return;
    State& s = *state_;
    s.cancelled.store(true);
    if (s.queue) {
        {
            std::lock_guard<std::mutex> lock(s.queue->mutex);
            s.queue->closed = true;
        }
        s.queue->not_full.notify_all();
        s.queue->not_empty.notify_all();
    }
    bool joined = true;
    for (std::thread& t : s.threads) {
        if (!t.joinable()) continue;
        try {
            t.join();
        } catch (...) {
            joined = false;
        }
    }
    if (s.has_progress) {
        try {
            s.bar.attr("close")();
        } catch (...) {
            // Teardown never raises.
        }
    }
    // A worker that could not be joined may still hold a handle; were its
    // handle the last, the State's Python references would be released on
    // that thread without the GIL. Keep the State alive for good instead.
    if (!joined) new std::shared_ptr<State>(state_);
    state_.reset();
}

nb::object ThresholdIterator::next() {
    if (!state_) throw nb::stop_iteration();
    State& s = *state_;
    ThresholdQueue& q = *s.queue;
    for (;;) {
        ThresholdItem record;
        std::exception_ptr error;
        bool ended = false;
        {
            nb::gil_scoped_release unlocked;
            std::unique_lock<std::mutex> lock(q.mutex);
            for (;;) {
                if (s.error && !s.error_reported) {
                    s.error_reported = true;
                    error = s.error;
                    break;
                }
                if (s.error_reported) {  // the iteration ended with the error
                    ended = true;
                    break;
                }
                if (!q.records.empty()) {
                    record = q.records.front();
                    q.records.pop_front();
                    break;
                }
                if (s.done) {
                    ended = true;
                    break;
                }
                q.not_empty.wait(lock);
            }
            const bool took = !error && !ended;
            lock.unlock();
            if (took) q.not_full.notify_one();
        }
        if (error) std::rethrow_exception(error);
        if (ended) throw nb::stop_iteration();
        if (record.kind == 0)
            return nb::make_tuple(record.score, nb::handle(s.queries.items[record.query]),
                                  nb::handle(s.targets.items[record.target]));
        if (s.has_progress && record.cells != 0) s.bar.attr("update")(record.cells);
    }
}

}  // namespace cdist_threshold

nb::object cdist_above_threshold_entry(nb::handle queries, nb::handle targets, nb::handle scorer_object,
                                       double threshold, nb::handle tqdm, std::uint64_t cpu_count,
                                       double prefix_weight, double prefix_threshold, std::uint64_t prefix_cap) {
    using cdist_threshold::State;
    const std::int32_t scorer = resolve_scorer(scorer_object,
                                               "cdist_above_threshold scorer must be a normalized Scorer enum value or "
                                               "a known quendril scoring function (e.g. quendril.jaro_similarities).");
    refuse_without_all_pairs(
        "cdist_above_threshold is not implemented for this backend; use a SIMD-capable backend (any non-generic).");
    require_backend();
    if (!scorer_in(NORMALIZED_SIMILARITY_SCORERS, scorer))
        throw_value_error(
            "cdist_above_threshold requires a normalized (similarity) scorer that returns a float in [0, 1].");
    if (!(threshold >= 0.0 && threshold <= 1.0)) throw_value_error("threshold must be a float in [0, 1].");

    auto state = std::make_shared<State>();
    State& s = *state;
    s.threshold = threshold;
    s.symmetric = take_inputs(queries, targets, scorer == 5, threshold_messages, s.queries, s.targets);
    if (s.symmetric) s.targets = s.queries;
    s.n_queries = s.queries.size();
    s.n_targets = s.targets.size();
    s.weights = suffix_weights(s.targets.lens.data(), s.targets.lens.size(), nullptr);
    s.packed = pack_targets(scorer, s.queries.lens, s.targets.data.data(), s.targets.lens.data(), s.n_targets,
                            prefix_weight, prefix_threshold, prefix_cap);
    if (!tqdm.is_none()) {
        s.bar = tqdm(nb::arg("total") = progress_total(s.queries, s.targets, s.symmetric));
        s.has_progress = !s.bar.is_none();
    }
    s.queue = std::make_unique<cdist_threshold::ThresholdQueue>();
    s.scorer = scorer;
    s.prefix_weight = prefix_weight;
    s.prefix_threshold = prefix_threshold;
    s.prefix_cap = prefix_cap;

    // From here on the iterator owns the workers: should starting them or
    // wrapping it fail, its teardown stops and joins those already running.
    cdist_threshold::ThresholdIterator iterator(std::move(state));
    iterator.start(worker_count(cpu_count, s.n_queries));
    return nb::cast(std::move(iterator));
}

}  // namespace quendril::cdist
