// Input snapshots and the all-pairs input rules.
#include "cdist/input_snapshot.h"

#include "bindings/errors.h"
#include "input/input_views.h"

namespace quendril::cdist {

// The tuple kept in `keep` holds the items alive while `items` and `data` point into them. It
// returns false if the conversion fails or if an item is not byte-compatible, and in that case the
// arrays are left partly filled.
bool snapshot(nb::handle sequence, InputSnapshot& out) {
    PyObject* tuple = PySequence_Tuple(sequence.ptr());
    if (tuple == nullptr) return false;
    out.keep = nb::steal(tuple);
    const auto n = static_cast<std::size_t>(PyTuple_GET_SIZE(tuple));
    out.items.assign(n, nullptr);
    out.data.assign(n, nullptr);
    out.lens.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        PyObject* item = PyTuple_GET_ITEM(tuple, static_cast<Py_ssize_t>(i));
        out.items[i] = item;
        const TextKind kind = classify_text_input(item);
        if (!is_byte_compatible(kind)) return false;
        const ByteView view = text_view_of(item, kind);
        out.data[i] = view.data;
        out.lens[i] = view.size;
    }
    return true;
}

namespace {

// Any pending Python error is discarded so that the caller's NotImplementedError is the one
// raised.
void refuse_input(const char* message) {
    PyErr_Clear();  // the tuple conversion's own error is replaced
    throw_not_implemented_error(message);
}

// The first item longer than SIMD_LENGTH_CAP raises, giving its index, its length and the cap.
void check_cap(const InputSnapshot& s, const char* message) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s.lens[i] > SIMD_LENGTH_CAP)
            throw_formatted(PyExc_NotImplementedError, message, i, static_cast<std::size_t>(s.lens[i]),
                            static_cast<std::size_t>(SIMD_LENGTH_CAP));
}

// `from` lets query 0, the reference itself, be skipped.
void check_equal(const InputSnapshot& s, std::size_t from, std::uint64_t reference, const char* message) {
    for (std::size_t i = from; i < s.size(); ++i)
        if (s.lens[i] != reference)
            throw_formatted(PyExc_ValueError, message, static_cast<std::size_t>(reference), i,
                            static_cast<std::size_t>(s.lens[i]));
}

}  // namespace

bool take_inputs(nb::handle queries, nb::handle targets, bool hamming, const InputMessages& messages,
                 InputSnapshot& query_snapshot, InputSnapshot& target_snapshot) {
    if (!snapshot(queries, query_snapshot)) refuse_input(messages.queries_not_bytes);
    // The inputs count as symmetric only when the very same object is passed twice; the target
    // side is then never snapshotted.
    const bool symmetric = queries.is(targets);
    if (!symmetric && !snapshot(targets, target_snapshot)) refuse_input(messages.targets_not_bytes);
    check_cap(query_snapshot, messages.query_too_long);
    if (!symmetric) check_cap(target_snapshot, messages.target_too_long);
    if (hamming) {
        // With no queries, the first target sets the reference. For targets with lengths {4, 4,
        // 5}, target 2 fails with "(query 0 length 4, target 2 length 5)".
        const std::vector<std::uint64_t>& first =
            query_snapshot.size() > 0 ? query_snapshot.lens : target_snapshot.lens;
        if (!first.empty()) {
            const std::uint64_t reference = first[0];
            check_equal(query_snapshot, 1, reference, messages.hamming_query);
            if (!symmetric) check_equal(target_snapshot, 0, reference, messages.hamming_target);
        }
    }
    return symmetric;
}

std::uint64_t progress_total(const InputSnapshot& queries, const InputSnapshot& targets, bool symmetric) noexcept {
    // Sums of products factor into products of sums, in modular arithmetic too,
    // so the total costs O(n) instead of one product per pair.
    const auto weight = [](std::uint64_t length) { return length == 0 ? std::uint64_t{1} : length; };
    std::uint64_t total = 0;
    // The symmetric total sums w_i·w_j over i < j. For lengths {0, 2, 3}, the weights are {1, 2,
    // 3} and the total is 0 + 1·2 + 3·3 = 11.
    if (symmetric) {
        std::uint64_t before = 0;  // weights of items 0..j-1
        for (std::uint64_t length : queries.lens) {
            total += before * weight(length);
            before += weight(length);
        }
        return total;
    }
    std::uint64_t query_sum = 0;
    std::uint64_t target_sum = 0;
    for (std::uint64_t length : queries.lens) query_sum += weight(length);
    for (std::uint64_t length : targets.lens) target_sum += weight(length);
    // Overflow wraps modulo 2^64 on both paths.
    return query_sum * target_sum;
}

// suffix[p] sums the weights of positions p..n-1 in `order`, or in index order when `order` is
// null, and suffix[n] = 0. For lengths {3, 0, 2}, the result is {6, 3, 2, 0}.
std::vector<std::uint64_t> suffix_weights(const std::uint64_t* lens, std::size_t n, const std::uint64_t* order) {
    std::vector<std::uint64_t> suffix(n + 1, 0);
    for (std::size_t p = n; p-- > 0;) {
        const std::uint64_t length = lens[order != nullptr ? order[p] : p];
        suffix[p] = suffix[p + 1] + (length == 0 ? 1 : length);
    }
    return suffix;
}

}  // namespace quendril::cdist
