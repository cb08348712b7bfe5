// OSA pair cores on Python objects.
#include "metrics/edit_cores.h"
#include "metrics/edit_route.h"
#include "metrics/osa.h"

namespace quendril::metrics {

namespace {

constexpr const char* kOsaMismatch = "damerau_levenshtein: mismatched token widths from preprocess";

std::uint64_t osa_tokens(const std::uint8_t* q, std::size_t n, const std::uint8_t* t, std::size_t m) {
    return osa_distance_u8(q, n, t, m);
}
std::uint64_t osa_tokens(const std::uint16_t* q, std::size_t n, const std::uint16_t* t, std::size_t m) {
    return osa_distance_u16(q, n, t, m);
}
std::uint64_t osa_tokens(const std::uint32_t* q, std::size_t n, const std::uint32_t* t, std::size_t m) {
    return osa_distance_u32(q, n, t, m);
}
std::uint64_t osa_tokens(const std::uint64_t* q, std::size_t n, const std::uint64_t* t, std::size_t m) {
    return osa_distance_u64(q, n, t, m);
}

struct DistanceAndLengths {
    std::uint64_t distance;
    std::uint64_t query_length;
    std::uint64_t target_length;
};

DistanceAndLengths osa_with_lengths(nb::handle query, nb::handle target) {
    auto kernel = [](const auto* q, std::size_t n, const auto* t, std::size_t m) {
        return DistanceAndLengths{osa_tokens(q, n, t, m), n, m};
    };
    return route_pair(query, target, kOsaMismatch, kernel, kernel);
}

}  // namespace

std::int64_t damerau_levenshtein_score_impl(nb::handle query, nb::handle target) {
    return static_cast<std::int64_t>(osa_with_lengths(query, target).distance);
}

double damerau_levenshtein_normalized_score_impl(nb::handle query, nb::handle target) {
    const DistanceAndLengths r = osa_with_lengths(query, target);
    return normalized_by_longer(r.distance, r.query_length, r.target_length);
}

}  // namespace quendril::metrics
