// Jaro and Jaro-Winkler pair and batch cores on Python objects.
#include "metrics/edit_cores.h"
#include "metrics/edit_route.h"
#include "metrics/jaro.h"

namespace quendril::metrics {

namespace {

constexpr const char* kJaroMismatch = "jaro: mismatched token widths from preprocess";

double jaro_tokens(const std::uint8_t* q, std::size_t n, const std::uint8_t* t, std::size_t m) {
    return jaro_kernel_u8(q, n, t, m);
}
double jaro_tokens(const std::uint16_t* q, std::size_t n, const std::uint16_t* t, std::size_t m) {
    return jaro_kernel_u16(q, n, t, m);
}
double jaro_tokens(const std::uint32_t* q, std::size_t n, const std::uint32_t* t, std::size_t m) {
    return jaro_kernel_u32(q, n, t, m);
}
double jaro_tokens(const std::uint64_t* q, std::size_t n, const std::uint64_t* t, std::size_t m) {
    return jaro_kernel_u64(q, n, t, m);
}

std::uint64_t prefix_tokens(const std::uint8_t* q, std::size_t n, const std::uint8_t* t, std::size_t m,
                            std::uint64_t cap) {
    return common_prefix_length_u8(q, n, t, m, cap);
}
std::uint64_t prefix_tokens(const std::uint16_t* q, std::size_t n, const std::uint16_t* t, std::size_t m,
                            std::uint64_t cap) {
    return common_prefix_length_u16(q, n, t, m, cap);
}
std::uint64_t prefix_tokens(const std::uint32_t* q, std::size_t n, const std::uint32_t* t, std::size_t m,
                            std::uint64_t cap) {
    return common_prefix_length_u32(q, n, t, m, cap);
}
std::uint64_t prefix_tokens(const std::uint64_t* q, std::size_t n, const std::uint64_t* t, std::size_t m,
                            std::uint64_t cap) {
    return common_prefix_length_u64(q, n, t, m, cap);
}

}  // namespace

double jaro_pair_similarity(nb::handle query, nb::handle target) {
    auto tokens = [](const auto* q, std::size_t n, const auto* t, std::size_t m) { return jaro_tokens(q, n, t, m); };
    return route_pair(query, target, kJaroMismatch, jaro_bytes, tokens);
}

std::uint64_t jaro_winkler_prefix_length(nb::handle query, nb::handle target, std::uint64_t cap) {
    auto kernel = [cap](const auto* q, std::size_t n, const auto* t, std::size_t m) {
        return prefix_tokens(q, n, t, m, cap);
    };
    return route_pair(query, target, kJaroMismatch, kernel, kernel);
}

double jaro_winkler_pair_similarity(nb::handle query, nb::handle target, std::uint64_t prefix_cap,
                                    double prefix_weight, double prefix_threshold) {
    // Both sides are read twice (Jaro, then the prefix): an iterator must
    // not be used up by the first reading.
    const nb::object q = query_for_every_target(query);
    const nb::object t = query_for_every_target(target);
    const double jaro = jaro_pair_similarity(q, t);
    if (prefix_threshold > jaro) return jaro;
    return jaro_winkler_boost(jaro, jaro_winkler_prefix_length(q, t, prefix_cap), prefix_weight);
}

std::vector<double> jaro_batch_scalar(nb::handle query, nb::handle targets) {
    const TargetSequence items(targets);
    return score_targets<double>(query, items, jaro_pair_similarity);
}

std::vector<double> jaro_winkler_batch_scalar(nb::handle query, nb::handle targets, std::uint64_t prefix_cap,
                                              double prefix_weight, double prefix_threshold) {
    const TargetSequence items(targets);
    return score_targets<double>(query, items, [&](nb::handle q, nb::handle item) {
        return jaro_winkler_pair_similarity(q, item, prefix_cap, prefix_weight, prefix_threshold);
    });
}

}  // namespace quendril::metrics
