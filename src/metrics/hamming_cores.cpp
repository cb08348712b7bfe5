// Hamming pair and batch cores on Python objects.
#include "metrics/edit_cores.h"
#include "metrics/edit_route.h"
#include "metrics/hamming.h"

namespace quendril::metrics {

namespace {

[[noreturn]] void unequal_lengths(std::size_t query_length, std::size_t target_length) {
    throw_formatted(PyExc_ValueError, "Hamming requires equal-length inputs (query has length %zu, target has length %zu)",
                    query_length, target_length);
}

std::uint64_t hamming_tokens(const std::uint8_t* q, std::size_t n, const std::uint8_t* t) {
    return hamming_mismatches_u8(q, n, t);
}
std::uint64_t hamming_tokens(const std::uint16_t* q, std::size_t n, const std::uint16_t* t) {
    return hamming_mismatches_u16(q, n, t);
}
std::uint64_t hamming_tokens(const std::uint32_t* q, std::size_t n, const std::uint32_t* t) {
    return hamming_mismatches_u32(q, n, t);
}
std::uint64_t hamming_tokens(const std::uint64_t* q, std::size_t n, const std::uint64_t* t) {
    return hamming_mismatches_u64(q, n, t);
}

// The distance and, on the byte route, the common length (the token route
// leaves the normalising length to the caller).
struct HammingResult {
    std::uint64_t distance;
    bool byte_route;
    std::uint64_t byte_length;
};

HammingResult hamming_route(nb::handle query, nb::handle target) {
    auto bytes = [](const std::uint8_t* q, std::size_t n, const std::uint8_t* t, std::size_t m) {
        if (n != m) unequal_lengths(n, m);
        return HammingResult{hamming_mismatches_bytes(q, t, n), true, n};
    };
    auto tokens = [](const auto* q, std::size_t n, const auto* t, std::size_t m) {
        if (n != m) unequal_lengths(n, m);
        return HammingResult{hamming_tokens(q, n, t), false, 0};
    };
    return route_pair(query, target, "hamming: mismatched token widths from preprocess", bytes, tokens);
}

}  // namespace

std::int64_t hamming_pair_distance(nb::handle query, nb::handle target) {
    return static_cast<std::int64_t>(hamming_route(query, target).distance);
}

double hamming_normalized_pair(nb::handle query, nb::handle target) {
    const HammingResult r = hamming_route(query, target);
    return hamming_normalized_from_distance(r.distance, r.byte_route ? r.byte_length : python_length(query));
}

std::vector<std::int64_t> hamming_batch_bytes(nb::handle query, PyObject* const* items, std::size_t count) {
    const TextKind query_kind = classify_text_input(query);
    if (!is_byte_compatible(query_kind) || count == 0) return {};
    const ByteView q = text_view_of(query, query_kind);
    std::vector<const std::uint8_t*> views(count);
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
    if (q.size == 0) return out;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::int64_t>(hamming_mismatches_bytes(q.data, views[i], q.size));
    }
    return out;
}

std::vector<std::int64_t> hamming_batch_distances(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    std::vector<std::int64_t> out = hamming_batch_bytes(query, items.items(), items.size());
    if (!out.empty()) return out;
    return score_targets<std::int64_t>(query, items, hamming_pair_distance);
}

std::vector<double> hamming_normalized_batch(nb::handle query, nb::handle targets) {
    const std::vector<std::int64_t> distances = hamming_batch_distances(query, targets);
    const std::uint64_t n = python_length(query);
    std::vector<double> out(distances.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = hamming_normalized_from_distance(static_cast<std::uint64_t>(distances[i]), n);
    }
    return out;
}

}  // namespace quendril::metrics
