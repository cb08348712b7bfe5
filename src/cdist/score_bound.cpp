// Length-only upper bounds of the normalised scorers.
#include "cdist/score_bound.h"

#include <algorithm>
#include <limits>

namespace quendril::cdist {

namespace {

double jaro_bound(double m, double big) {
    if (big == 0.0) return 1.0;
    if (m == 0.0) return 0.0;
    return (m / big + 2.0) / 3.0;
}

}  // namespace

double best_possible_normalized(std::int32_t scorer, std::uint64_t query_length, std::uint64_t target_length,
                                std::uint64_t prefix_cap, double prefix_weight) noexcept {
    const std::uint64_t shorter = std::min(query_length, target_length);
    const double a = static_cast<double>(query_length);
    const double b = static_cast<double>(target_length);
    const double m = static_cast<double>(shorter);
    const double big = std::max(a, b);
    switch (scorer) {
        case 1:
        case 3:
        case 11: return big == 0.0 ? 1.0 : m / big;
        case 5: return query_length == target_length ? 1.0 : 0.0;
        case 6: return jaro_bound(m, big);
        case 7: {
            const double j = jaro_bound(m, big);
            return j + static_cast<double>(std::min(prefix_cap, shorter)) * prefix_weight * (1.0 - j);
        }
        case 9: return big == 0.0 ? 1.0 : 2.0 * m / (a + b);
        default: return 1.0;
    }
}

double pruning_bound(std::int32_t scorer, std::uint64_t query_length, std::uint64_t target_length,
                     std::uint64_t prefix_cap, double prefix_weight) noexcept {
    if (scorer == 7) {
        const double boost = prefix_weight * static_cast<double>(std::min({prefix_cap, query_length, target_length}));
        if (!(boost >= 0.0 && boost <= 1.0)) return std::numeric_limits<double>::infinity();
    }
    return best_possible_normalized(scorer, query_length, target_length, prefix_cap, prefix_weight);
}

void pruning_bounds(std::int32_t scorer, std::uint64_t query_length, std::uint64_t prefix_cap, double prefix_weight,
                    double* table) noexcept {
    for (std::uint64_t t = 0; t < bound_table_size; ++t)
        table[t] = pruning_bound(scorer, query_length, t, prefix_cap, prefix_weight);
}

}  // namespace quendril::cdist
