// Indel pair and batch cores on Python objects.
#include "metrics/edit_cores.h"
#include "metrics/edit_route.h"
#include "metrics/indel.h"

namespace quendril::metrics {

namespace {

std::uint64_t indel_tokens(const std::uint8_t* q, std::size_t n, const std::uint8_t* t, std::size_t m) {
    return indel_distance_u8(q, n, t, m);
}
std::uint64_t indel_tokens(const std::uint16_t* q, std::size_t n, const std::uint16_t* t, std::size_t m) {
    return indel_distance_u16(q, n, t, m);
}
std::uint64_t indel_tokens(const std::uint32_t* q, std::size_t n, const std::uint32_t* t, std::size_t m) {
    return indel_distance_u32(q, n, t, m);
}
std::uint64_t indel_tokens(const std::uint64_t* q, std::size_t n, const std::uint64_t* t, std::size_t m) {
    return indel_distance_u64(q, n, t, m);
}

}  // namespace

std::int64_t indel_pair_distance(nb::handle query, nb::handle target) {
    auto tokens = [](const auto* q, std::size_t n, const auto* t, std::size_t m) { return indel_tokens(q, n, t, m); };
    return static_cast<std::int64_t>(route_pair(query, target, "indel: mismatched token widths from preprocess",
                                                indel_distance_bytes, tokens));
}

double indel_normalized_pair(nb::handle query, nb::handle target) {
    const auto d = static_cast<std::uint64_t>(indel_pair_distance(query, target));
    const std::uint64_t query_length = python_length(query);
    return indel_normalized_from_distance(d, query_length, python_length(target));
}

std::vector<std::int64_t> indel_batch_distances(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    return score_targets<std::int64_t>(query, items, indel_pair_distance);
}

std::vector<double> indel_normalized_batch(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    const std::vector<std::int64_t> distances = score_targets<std::int64_t>(query, items, indel_pair_distance);
    const std::uint64_t query_length = python_length(query);
    std::vector<double> out(items.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = indel_normalized_from_distance(static_cast<std::uint64_t>(distances[i]), query_length,
                                                python_length(items[i]));
    }
    return out;
}

}  // namespace quendril::metrics
