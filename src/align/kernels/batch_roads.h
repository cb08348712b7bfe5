// Rules shared by the batch roads of the match/mismatch and matrix batches:
// the give-up rule of the saturating 8-bit first pass and the length order
// of the targets dealt across lanes (baseline code only: the drivers that
// choose roads, never the kernels).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quendril {

// Counts narrow scores as they come. Rescoring costs a narrow pass on top of
// the wide one, so once more than half of the targets (after a first few, or
// the first group across targets) need it, the rest go to the wide kernels
// directly. A score at or above `limit` needs it.
class NarrowPass {
public:
    NarrowPass(std::size_t first, std::int64_t limit) : first_(first), limit_(limit) {}

    // Records the narrow score of one more target; false once the pass
    // should stop.
    bool record(std::int64_t score) {
        ++seen_;
        saturated_ += score >= limit_;
        return seen_ < first_ || 2 * saturated_ <= seen_;
    }

private:
    std::size_t first_;
    std::int64_t limit_;
    std::size_t seen_ = 0;
    std::size_t saturated_ = 0;
};

// The indices of the non-empty targets in ascending order of length, so the
// lanes of one group end close together; empty ones are left to the caller.
template <class Targets>
std::vector<std::size_t> nonempty_by_length(const Targets& targets) {
    std::vector<std::size_t> order;
    order.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!targets[i].empty()) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return targets[a].size() < targets[b].size(); });
    return order;
}

}  // namespace quendril
