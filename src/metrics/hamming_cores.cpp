// Hamming pair and batch cores on Python objects.
#include "bindings/errors.h"
#include "metrics/edit_cores.h"
#include "metrics/edit_dispatch.h"
#include "metrics/edit_inputs.h"
#include "metrics/hamming.h"

namespace quendril::metrics {

namespace {

using edit_dispatch::NoExtra;

// Marked noreturn so that callers can go straight on after their length check. The message reports
// both lengths.
[[noreturn]] void unequal_lengths(std::size_t query_length, std::size_t target_length) {
    throw_formatted(PyExc_ValueError, "Hamming requires equal-length inputs (query has length %zu, target has length %zu)",
                    query_length, target_length);
}

// Length check, then the count of the width's kernel.
template <class T, std::uint64_t (*Kernel)(const T*, std::size_t, const T*)>
std::uint64_t hamming_visit(const NoExtra&, const std::vector<T>& query, const std::vector<T>& target) {
    // On the token route the lengths are compared after preprocessing, on the two token arrays of
    // the same width.
    if (query.size() != target.size()) unequal_lengths(query.size(), target.size());
    return Kernel(query.data(), query.size(), target.data());
}

std::uint64_t hamming_bytes(const NoExtra&, const std::uint8_t* query, std::size_t query_length,
                            const std::uint8_t* target, std::size_t target_length) {
    // On the byte route the lengths compared are byte counts. Once they are equal, the kernel
    // needs only one length.
    if (query_length != target_length) unequal_lengths(query_length, target_length);
    return hamming_mismatches_bytes(query, target, query_length);
}

// Raised when preprocessing gives the query and the target arrays of different token widths.
constexpr char kHammingMismatch[] = "hamming: mismatched token widths from preprocess";

// Built at compile time, with one entry for each token width: 8, 16, 32 and 64 bits.
constexpr auto hamming_visit_table =
    edit_dispatch::make_visit_table<std::uint64_t, NoExtra, kHammingMismatch,
                                    hamming_visit<std::uint8_t, hamming_mismatches_u8>,
                                    hamming_visit<std::uint16_t, hamming_mismatches_u16>,
                                    hamming_visit<std::uint32_t, hamming_mismatches_u32>,
                                    hamming_visit<std::uint64_t, hamming_mismatches_u64>>();

std::uint64_t hamming_pair(nb::handle query, nb::handle target) {
    // edit_pair takes the byte route when both inputs are byte-compatible and the width table
    // otherwise, and .value is the mismatch count.
    return edit_dispatch::edit_pair<std::uint64_t, NoExtra>(query, target, NoExtra{}, hamming_bytes,
                                                            hamming_visit_table)
        .value;
}

// The length a normalised pair divides by: the common byte length on the
// byte route, len(query) on the token route.
std::uint64_t normalising_length(nb::handle query, nb::handle target) {
    // This repeats edit_pair's route test, so the divisor matches the lengths that were compared.
    const TextKind query_kind = classify_text_input(query);
    if (is_byte_compatible(query_kind) && is_byte_compatible(classify_text_input(target))) {
        return text_view_of(query, query_kind).size;
    }
    return python_length(query);
}

}  // namespace

std::int64_t hamming_pair_distance(nb::handle query, nb::handle target) {
    return static_cast<std::int64_t>(hamming_pair(query, target));
}

double hamming_normalized_pair(nb::handle query, nb::handle target) {
    const std::uint64_t d = hamming_pair(query, target);
    // The distance is computed first, so unequal lengths raise ValueError before any length is
    // read. For example, d = 2 and n = 8 give 0.75.
    return hamming_normalized_from_distance(d, normalising_length(query, target));
}

std::vector<std::int64_t> hamming_batch_bytes(nb::handle query, PyObject* const* items, std::size_t count) {
    const TextKind query_kind = classify_text_input(query);
    // An empty result tells the caller to fall back to per-pair scoring. With no targets, that
    // fallback also returns an empty vector.
    if (!is_byte_compatible(query_kind) || count == 0) return {};
    const ByteView q = text_view_of(query, query_kind);
    std::vector<const std::uint8_t*> views(count);
    // Every target is checked before any counting. A single target that is not byte-compatible
    // abandons the fast path, and the first unequal length raises ValueError.
    for (std::size_t i = 0; i < count; ++i) {
        const TextKind kind = classify_text_input(items[i]);
        if (!is_byte_compatible(kind)) return {};
        const ByteView t = text_view_of(items[i], kind);
        if (t.size != q.size) {
            throw_formatted(PyExc_ValueError,
                            "Hamming requires equal-length inputs (target index %zu has length %zu, query has length %zu)",
                            i, t.size, q.size);
        }
        views[i] = t.data;
    }
    std::vector<std::int64_t> out(count, 0);
    // Equal lengths of zero mean every distance is 0, so the kernel calls are skipped.
    if (q.size == 0) return out;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::int64_t>(hamming_mismatches_bytes(q.data, views[i], q.size));
    }
    return out;
}

std::vector<std::int64_t> hamming_batch_distances(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    // A non-empty result means the byte path scored every target.
    std::vector<std::int64_t> out = hamming_batch_bytes(query, items.items(), items.size());
    if (!out.empty()) return out;
    // Per-pair fallback: the query is made repeatable once, and each target goes through
    // hamming_pair_distance.
    return score_targets<std::int64_t>(query, items, hamming_pair_distance);
}

std::vector<double> hamming_normalized_batch(nb::handle query, nb::handle targets) {
    const std::vector<std::int64_t> distances = hamming_batch_distances(query, targets);
    // The same divisor, len(query), is used for every target, since equal lengths were already
    // enforced. It is read even when there are no targets, so a query without a length raises
    // TypeError.
    const std::uint64_t n = python_length(query);
    std::vector<double> out(distances.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = hamming_normalized_from_distance(static_cast<std::uint64_t>(distances[i]), n);
    }
    return out;
}

}  // namespace quendril::metrics
