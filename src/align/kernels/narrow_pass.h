// The give-up rule of the saturating 8-bit first pass of local batches
// (baseline code only: the drivers that choose roads, never the kernels).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quendril {

// Scores at or above this on saturating 8-bit lanes may have been clamped.
constexpr std::int64_t kSaturatedScore = 127;

// Counts narrow scores as they come. Rescoring costs a narrow pass on top of
// the wide one, so once more than half of the targets (after a first few, or
// the first group across targets) need it, the rest go to the wide kernels
// directly.
class NarrowPass {
public:
    explicit NarrowPass(std::size_t first) : first_(first) {}

    // Records the narrow score of one more target; false once the pass
    // should stop.
    bool record(std::int64_t score) {
        ++seen_;
        saturated_ += score >= kSaturatedScore;
        return seen_ < first_ || 2 * saturated_ <= seen_;
    }

private:
    std::size_t first_;
    std::size_t seen_ = 0;
    std::size_t saturated_ = 0;
};

}  // namespace quendril
