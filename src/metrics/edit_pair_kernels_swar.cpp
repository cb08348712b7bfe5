// Portable SWAR instance of the long pair step of Levenshtein and OSA.
#include "backend_swar/swar_ops.h"
#include "metrics/edit_pair_steps.h"

namespace quendril::edit_pair_kernels {

namespace {

struct PairOps : backend_swar::SwarOps<std::uint64_t> {
    static inline __attribute__((always_inline)) Vec lanes_up(Vec v) { return shift_up_bytes<8>(v); }
};

}  // namespace

// Below eight words its SSE2 pairs of lanes lose to the word loops.
std::size_t striped_min_words() noexcept { return 8; }

void levenshtein_window(const ColumnPatterns& patterns, const Window& window, const WordState& state) {
    window_steps<PairOps, false>(patterns, window, state);
}

void osa_window(const ColumnPatterns& patterns, const Window& window, const WordState& state) {
    window_steps<PairOps, true>(patterns, window, state);
}

}  // namespace quendril::edit_pair_kernels
