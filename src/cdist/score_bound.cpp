// Length-only upper bounds of the normalised scorers.
#include "cdist/score_bound.h"

#include <algorithm>
#include <limits>

#include "metrics/indel.h"
#include "metrics/jaro.h"
#include "metrics/levenshtein.h"

namespace quendril::cdist {

namespace {

// The bounds are the scores of the best pair the lengths allow, computed by
// the scorers' own formulas: each score rounds monotonically in the distance
// (or the matches), so no score can exceed its bound by a rounding, and a
// pair that reaches the bound exactly (a pure insertion, say) is never pruned
// at a threshold equal to its score. m / M itself may round one unit below
// 1 - (M - m) / M.
double jaro_bound(std::uint64_t shorter, std::uint64_t a, std::uint64_t b) {
    if (a == 0 && b == 0) return 1.0;
    if (shorter == 0) return 0.0;
    return metrics::jaro_value(shorter, 0, a, b);
}

}  // namespace

double best_possible_normalized(std::int32_t scorer, std::uint64_t query_length, std::uint64_t target_length,
                                std::uint64_t prefix_cap, double prefix_weight) noexcept {
    const std::uint64_t shorter = std::min(query_length, target_length);
    const std::uint64_t gap = std::max(query_length, target_length) - shorter;
    switch (scorer) {
        case 1:
        case 3:
        case 11: return levenshtein::true_damerau_levenshtein_normalized(gap, query_length, target_length);
        case 5: return query_length == target_length ? 1.0 : 0.0;
        case 6: return jaro_bound(shorter, query_length, target_length);
        case 7:
            return metrics::jaro_winkler_boost(jaro_bound(shorter, query_length, target_length),
                                               std::min(prefix_cap, shorter), prefix_weight);
        case 9: return metrics::indel_normalized_from_distance(gap, query_length, target_length);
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
