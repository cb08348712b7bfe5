// ScoreUpperBound: the best normalised score two lengths allow.
#pragma once

#include <cstdint>

namespace quendril::cdist {

// By scorer id, with m the shorter and M the longer length: 1, 3, 11 give
// m / M (1.0 for two empty sides); 5 gives 1.0 for equal lengths, else 0.0;
// 6 gives (m / M + 2) / 3 (1.0 both empty, 0.0 one empty); 7 boosts the id-6
// value j to j + min(prefix_cap, m) * prefix_weight * (1 - j); 9 gives
// 2m / (a + b) (1.0 both empty); every other id gives 1.0. Each is computed
// as its scorer's score of the best pair the lengths allow, so that it holds
// after rounding too.
double best_possible_normalized(std::int32_t scorer, std::uint64_t query_length, std::uint64_t target_length,
                                std::uint64_t prefix_cap, double prefix_weight) noexcept;

// The bound the all-pairs pruning may trust: best_possible_normalized, except
// for Jaro-Winkler when prefix_weight x min(prefix_cap, lengths) lies outside
// [0, 1] (the boost can then lift a score above its Jaro bound, or the bound
// is NaN), where it is +infinity so that nothing is pruned.
double pruning_bound(std::int32_t scorer, std::uint64_t query_length, std::uint64_t target_length,
                     std::uint64_t prefix_cap, double prefix_weight) noexcept;

// Longest length a bound table covers: the all-pairs length cap.
inline constexpr std::uint64_t bound_table_size = 257;

// table[t] = pruning_bound(scorer, query_length, t, ...) for t in 0..256: a
// row's bounds, so that its pairs need one lookup each.
void pruning_bounds(std::int32_t scorer, std::uint64_t query_length, std::uint64_t prefix_cap, double prefix_weight,
                    double* table) noexcept;

}  // namespace quendril::cdist
