// True Damerau-Levenshtein pair and batch cores on Python objects.
#include "metrics/edit_cores.h"
#include "metrics/edit_route.h"
#include "metrics/true_damerau.h"

namespace quendril::metrics {

namespace {

std::uint64_t tdl_tokens(const std::uint8_t* q, std::size_t n, const std::uint8_t* t, std::size_t m) {
    return true_damerau_levenshtein_u8(q, n, t, m);
}
std::uint64_t tdl_tokens(const std::uint16_t* q, std::size_t n, const std::uint16_t* t, std::size_t m) {
    return true_damerau_levenshtein_u16(q, n, t, m);
}
std::uint64_t tdl_tokens(const std::uint32_t* q, std::size_t n, const std::uint32_t* t, std::size_t m) {
    return true_damerau_levenshtein_u32(q, n, t, m);
}
std::uint64_t tdl_tokens(const std::uint64_t* q, std::size_t n, const std::uint64_t* t, std::size_t m) {
    return true_damerau_levenshtein_u64(q, n, t, m);
}

}  // namespace

std::int64_t true_damerau_levenshtein_distance(nb::handle query, nb::handle target) {
    auto kernel = [](const auto* q, std::size_t n, const auto* t, std::size_t m) { return tdl_tokens(q, n, t, m); };
    return static_cast<std::int64_t>(
        route_pair(query, target, "true_damerau_levenshtein: mismatched token widths", kernel, kernel));
}

double true_damerau_levenshtein_normalized_pair(nb::handle query, nb::handle target) {
    const auto d = static_cast<std::uint64_t>(true_damerau_levenshtein_distance(query, target));
    const std::uint64_t query_length = python_length(query);
    return normalized_by_longer(d, query_length, python_length(target));
}

std::vector<std::int64_t> true_damerau_levenshtein_batch(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    return score_targets<std::int64_t>(query, items, true_damerau_levenshtein_distance);
}

std::vector<double> true_damerau_levenshtein_normalized_batch(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    const std::uint64_t query_length = python_length(query);
    return score_targets<double>(query, items, [query_length](nb::handle q, nb::handle item) {
        const auto d = static_cast<std::uint64_t>(true_damerau_levenshtein_distance(q, item));
        return normalized_by_longer(d, query_length, python_length(item));
    });
}

}  // namespace quendril::metrics
