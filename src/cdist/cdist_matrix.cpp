// `cdist`: the whole score matrix, row by row, on the calling thread or on
// worker threads, with the GIL released throughout the scoring.
#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <stdexcept>
#include <vector>

#include <nanobind/ndarray.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "bindings/backend.h"
#include "bindings/errors.h"
#include "cdist/cdist_runtime.h"
#include "cdist/input_snapshot.h"
#include "cdist/row_kernels.h"
#include "cdist/score_order.h"
#include "cdist/workers.h"

namespace quendril::cdist {

namespace {

constexpr InputMessages cdist_messages = {
    "cdist currently requires all queries to be byte-compatible (bytes / 1-byte unicode). Wider unicode is not yet "
    "supported.",
    "cdist currently requires all targets to be byte-compatible (bytes / 1-byte unicode). Wider unicode is not yet "
    "supported.",
    "cdist: query %zu has length %zu, above the SIMD cap of %zu",
    "cdist: target %zu has length %zu, above the SIMD cap of %zu",
    "Hamming requires equal-length inputs (query 0 has length %zu, query %zu has length %zu)",
    "Hamming requires equal-length inputs (query 0 has length %zu, target %zu has length %zu)",
};

template <class T>
void release_matrix(void* cells) noexcept {
    delete[] static_cast<T*>(cells);
}

#if defined(__linux__)
// A large matrix gets a mapping of its own, so that its pages can be handed
// back by several threads at once: one thread returning the pages of 800 MB
// takes about 0.1 s, as long as scoring them on four.
constexpr std::size_t own_mapping_bytes = std::size_t{64} << 20;

struct Mapping {
    void* base = nullptr;
    std::size_t bytes = 0;
    std::uint64_t release_threads = 1;

    ~Mapping() {
        if (base == nullptr) return;
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::uint64_t threads = std::min<std::uint64_t>(release_threads, bytes / own_mapping_bytes + 1);
        if (threads > 1) {
            // Dropping pages needs only the shared side of the address-space
            // lock, so the parts go in parallel; the unmap of the emptied
            // range is then cheap. A thread that cannot start leaves its part
            // to the unmap.
            const std::size_t part = (bytes / threads + page - 1) / page * page;
            const auto drop = [this, part](std::uint64_t i) {
                const std::size_t first = static_cast<std::size_t>(i) * part;
                if (first < bytes) madvise(static_cast<char*>(base) + first, std::min(part, bytes - first), MADV_DONTNEED);
            };
            std::vector<std::thread> helpers;
            try {
                helpers.reserve(static_cast<std::size_t>(threads - 1));
                for (std::uint64_t i = 1; i < threads; ++i) helpers.emplace_back(drop, i);
            } catch (...) {
            }
            drop(0);
            join_all(helpers);
        }
        munmap(base, bytes);
    }
};

void release_mapping(void* mapping) noexcept {
    delete static_cast<Mapping*>(mapping);
}
#endif

// The nq x nt matrix, owned by a capsule from the start so that every later
// failure frees it. Every cell is written by its row (a symmetric call
// presets the diagonal and mirrors the rest), and no matrix leaves a failed
// call, so it is not zero-filled first: a serial fill would cost as much as
// the scoring of a fast metric, and this way the workers touch their own
// pages, in parallel. No huge-page advice: measured on 800 MB matrices, the
// advice saved page faults only on repeated calls and cost up to 1.6 s of
// system time on a process's first call and after other large frees.
template <class T>
struct Matrix {
    T* cells = nullptr;
    nb::capsule owner;

    // `release_threads`: how many threads may return a large matrix's pages.
    Matrix(std::size_t count, std::uint64_t release_threads) {
#if defined(__linux__)
        if (count >= own_mapping_bytes / sizeof(T)) {
            auto mapping = std::make_unique<Mapping>();
            mapping->bytes = count * sizeof(T);
            void* base = mmap(nullptr, mapping->bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (base == MAP_FAILED) throw std::bad_alloc();
            mapping->base = base;
            mapping->release_threads = release_threads;
            owner = nb::capsule(mapping.get(), release_mapping);
            mapping.release();
            cells = static_cast<T*>(base);
            return;
        }
#else
        (void)release_threads;
#endif
        std::unique_ptr<T[]> block(new T[count]);
        owner = nb::capsule(block.get(), release_matrix<T>);
        cells = block.release();
    }

    nb::object to_array(std::size_t nq, std::size_t nt) {
        const std::size_t shape[2] = {nq, nt};
        return nb::cast(nb::ndarray<nb::numpy, T, nb::ndim<2>, nb::c_contig>(cells, 2, shape, owner));
    }
};

// The progress object: `update` and `close` are called only from here, on
// the calling thread with the GIL held.
struct Progress {
    nb::object bar;
    bool active = false;

    Progress(nb::handle tqdm, std::uint64_t total) {
        if (tqdm.is_none()) return;
        bar = tqdm(nb::arg("total") = total);
        active = !bar.is_none();
    }
    void update(std::uint64_t cells) const { bar.attr("update")(cells); }
    void close() const {
        if (active) bar.attr("close")();
    }
};

void score_rows(const RowContext& context, std::uint64_t nq, std::uint64_t cpu_count, const Progress& progress) {
    const std::uint64_t workers = worker_count(cpu_count, nq);
    const std::uint64_t* query_lens = context.query_lens;
    std::vector<std::uint64_t> weights;
    if (progress.active)
        weights = suffix_weights(context.target_lens, static_cast<std::size_t>(context.nt), nullptr);
    const auto cells_of = [&](std::uint64_t row) {
        const std::uint64_t first = context.symmetric ? row + 1 : 0;
        if (first >= context.nt) return std::uint64_t{0};
        return (query_lens[row] == 0 ? 1 : query_lens[row]) * weights[first];
    };

    const std::uint64_t block = cdist_block_rows(context, nq, workers);
    const auto block_end = [&](std::uint64_t first) { return first + std::min(block, nq - first); };
    if (workers == 1) {
        nb::gil_scoped_release unlocked;
        RowScratch scratch;
        for (std::uint64_t first = 0; first < nq; first += block) {
            const std::uint64_t end = block_end(first);
            cdist_compute_rows(context, first, end, scratch);
            if (!progress.active) continue;
            for (std::uint64_t row = first; row < end; ++row) {
                const std::uint64_t cells = cells_of(row);
                if (cells == 0) continue;
                nb::gil_scoped_acquire locked;
                progress.update(cells);
            }
        }
        return;
    }

    std::atomic<std::uint64_t> next_row{0};
    ErrorSlot errors;
    ProgressChannel channel(workers);
    std::vector<std::thread> threads;
    std::exception_ptr update_error;
    const auto worker = [&] {
        RowScratch scratch;
        try {
            while (!errors.failed()) {
                const std::uint64_t first = next_row.fetch_add(block);
                if (first >= nq) break;
                const std::uint64_t end = block_end(first);
                cdist_compute_rows(context, first, end, scratch);
                for (std::uint64_t row = first; row < end; ++row) channel.push(progress.active ? cells_of(row) : 0);
            }
        } catch (...) {
            errors.record(std::current_exception());
        }
        channel.worker_left();
    };
    {
        nb::gil_scoped_release unlocked;
        start_workers(workers, threads, errors, worker, [&] { channel.worker_left(); });
        std::uint64_t cells = 0;
        while (channel.pop(cells)) {
            // After a failed update the counts are drained but not relayed;
            // the workers still finish every row.
            if (!progress.active || cells == 0 || update_error) continue;
            nb::gil_scoped_acquire locked;
            try {
                progress.update(cells);
            } catch (...) {
                update_error = std::current_exception();
            }
        }
        join_all(threads);
    }
    if (update_error) std::rethrow_exception(update_error);
    errors.rethrow_if_failed();
}

}  // namespace

nb::object cdist_entry(nb::handle queries, nb::handle targets, nb::handle scorer_object, nb::handle tqdm,
                       std::uint64_t cpu_count, double prefix_weight, double prefix_threshold,
                       std::uint64_t prefix_cap) {
    const std::int32_t scorer = resolve_scorer(scorer_object,
                                               "cdist scorer must be a Scorer enum value or a known quendril scoring "
                                               "function (e.g. quendril.levenshtein_scores).");
    refuse_without_all_pairs(
        "cdist is not implemented for this backend; use a SIMD-capable backend (any non-generic).");
    require_backend();

    InputSnapshot query_snapshot;
    InputSnapshot target_snapshot;
    const bool symmetric =
        take_inputs(queries, targets, scorer == 4 || scorer == 5, cdist_messages, query_snapshot, target_snapshot);
    const InputSnapshot& target_side = symmetric ? query_snapshot : target_snapshot;
    const bool is_float = scorer_in(NORMALIZED_SIMILARITY_SCORERS, scorer);
    if (!is_float && !scorer_in(DISTANCE_SCORERS, scorer))
        throw_formatted(PyExc_RuntimeError, "cdist: unexpected double-valued scorer (%d)", static_cast<int>(scorer));

    const std::uint64_t nq = query_snapshot.size();
    const std::uint64_t nt = target_side.size();
    // 2^60 cells or more is refused before allocating (as a length error).
    if (nt != 0 && nq > ((std::uint64_t{1} << 60) - 1) / nt)
        throw std::length_error("cdist: the result matrix would hold 2**60 cells or more");
    const auto cell_count = static_cast<std::size_t>(nq * nt);
    const std::uint64_t release_threads = worker_count(cpu_count, nq);

    RowContext context;
    context.symmetric = symmetric;
    context.nt = nt;
    context.target_data = target_side.data.data();
    context.target_lens = target_side.lens.data();
    context.is_float = is_float;
    context.scorer = scorer;
    context.query_data = query_snapshot.data.data();
    context.query_lens = query_snapshot.lens.data();
    context.prefix_weight = prefix_weight;
    context.prefix_threshold = prefix_threshold;
    context.prefix_cap = prefix_cap;

    // Short queries against many targets: pack several per lane word.
    const std::unique_ptr<PackedTargets> packed =
        pack_targets(scorer, query_snapshot.lens, target_side.data.data(), target_side.lens.data(), nt,
                     prefix_weight, prefix_threshold, prefix_cap);
    context.packed = packed.get();

    const auto run = [&](auto& matrix, auto diagonal) -> nb::object {
        Progress progress(tqdm, tqdm.is_none() ? 0 : progress_total(query_snapshot, target_side, symmetric));
        if (symmetric)
            for (std::uint64_t i = 0; i < nq; ++i) matrix.cells[i * nt + i] = diagonal;
        score_rows(context, nq, cpu_count, progress);
        progress.close();
        return matrix.to_array(static_cast<std::size_t>(nq), static_cast<std::size_t>(nt));
    };
    if (is_float) {
        Matrix<double> matrix(cell_count, release_threads);
        context.matrix_f64 = matrix.cells;
        return run(matrix, 1.0);
    }
    Matrix<std::int64_t> matrix(cell_count, release_threads);
    context.matrix_i64 = matrix.cells;
    return run(matrix, std::int64_t{0});
}

}  // namespace quendril::cdist
