// Top-k selection. The heap operations below fix the output order, so they
// are written out rather than taken from <algorithm>.
#include "batch/top_k.h"

#include <algorithm>
#include <cstddef>

#include "cdist/score_order.h"

namespace quendril::batch {

namespace {

template <class Score>
struct ScoredIndex {
    Score score;
    std::uint64_t index;
};

// Positions are signed so that (length - 1) / 2 of an empty range is 0.
using Pos = std::ptrdiff_t;

// Moves `value` up from `hole` while its parent orders before it, stopping at `top`.
template <class Entry, class Comp>
void sift_up(Entry* heap, Pos hole, Pos top, Entry value, Comp comp) {
    Pos parent = (hole - 1) / 2;
    while (hole > top && comp(heap[parent], value)) {
        heap[hole] = heap[parent];
        hole = parent;
        parent = (hole - 1) / 2;
    }
    heap[hole] = value;
}

// Walks the hole down to a leaf along the preferred children, then sifts
// `value` up from there.
template <class Entry, class Comp>
void adjust(Entry* heap, Pos hole, Pos length, Entry value, Comp comp) {
    const Pos top = hole;
    Pos child = hole;
    while (child < (length - 1) / 2) {
        child = 2 * (child + 1);
        if (comp(heap[child], heap[child - 1])) --child;
        heap[hole] = heap[child];
        hole = child;
    }
    if ((length & 1) == 0 && child == (length - 2) / 2) {
        child = 2 * (child + 1);
        heap[hole] = heap[child - 1];
        hole = child - 1;
    }
    sift_up(heap, hole, top, value, comp);
}

template <class Entry, class Comp>
void make_heap(Entry* heap, Pos length, Comp comp) {
    if (length < 2) return;
    for (Pos parent = (length - 2) / 2;; --parent) {
        adjust(heap, parent, length, heap[parent], comp);
        if (parent == 0) return;
    }
}

template <class Entry, class Comp>
void pop_heap(Entry* heap, Pos length, Comp comp) {
    Entry value = heap[length - 1];
    heap[length - 1] = heap[0];
    adjust(heap, Pos{0}, length - 1, value, comp);
}

template <class Entry, class Comp>
void push_heap(Entry* heap, Pos length, Comp comp) {
    sift_up(heap, length - 1, Pos{0}, heap[length - 1], comp);
}

void append_entry(nb::list& out, PyObject* item, nb::object score, std::uint64_t index) {
    out.append(nb::make_tuple(nb::borrow(item), std::move(score), index));
}

template <class Score, class ToPython>
nb::list select_top_k(PyObject* const* items, const std::vector<Score>& scores, std::uint64_t k,
                      bool higher_is_better, bool (*greater)(Score, Score) noexcept,
                      bool (*less)(Score, Score) noexcept, ToPython to_python) {
    nb::list out;
    const std::size_t n = scores.size();
    const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(k, n));
    if (kept == 0) return out;
    if (k >= n) {
        for (std::size_t i = 0; i < n; ++i) append_entry(out, items[i], to_python(scores[i]), i);
        return out;
    }
    using Entry = ScoredIndex<Score>;
    // The worst kept score sits at the root: a min-heap by score when higher
    // is better, a max-heap when lower is better.
    bool (*order)(Score, Score) noexcept = higher_is_better ? greater : less;
    auto comp = [order](const Entry& a, const Entry& b) { return order(a.score, b.score); };
    std::vector<Entry> heap(kept);
    for (std::size_t i = 0; i < kept; ++i) heap[i] = Entry{scores[i], i};
    const auto length = static_cast<Pos>(kept);
    make_heap(heap.data(), length, comp);
    for (std::size_t i = kept; i < n; ++i) {
        if (!order(scores[i], heap[0].score)) continue;  // only a strictly better score enters
        pop_heap(heap.data(), length, comp);
        heap[kept - 1] = Entry{scores[i], i};
        push_heap(heap.data(), length, comp);
    }
    for (const Entry& entry : heap) append_entry(out, items[entry.index], to_python(entry.score), entry.index);
    return out;
}

}  // namespace

nb::list select_top_k_int(PyObject* const* items, const std::vector<std::int64_t>& scores, std::uint64_t k,
                          bool higher_is_better) {
    return select_top_k(items, scores, k, higher_is_better, cdist::score_greater_i64, cdist::score_less_i64,
                        [](std::int64_t s) { return nb::int_(s); });
}

nb::list select_top_k_float(PyObject* const* items, const std::vector<double>& scores, std::uint64_t k,
                            bool higher_is_better) {
    return select_top_k(items, scores, k, higher_is_better, cdist::score_greater_f64, cdist::score_less_f64,
                        [](double s) { return nb::float_(s); });
}

}  // namespace quendril::batch
