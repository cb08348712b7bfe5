// AVX2 instance of the long pair step of Levenshtein and OSA.
#include "backend_avx2/backend_avx2.h"
#include "metrics/edit_pair_steps.h"

namespace quendril::edit_pair_kernels {

namespace {

struct PairOps : backend_avx2::Avx2Ops<std::uint64_t> {
    // One lane permute and a blend: the byte shift across the halves takes
    // two shuffles, both on the one port that also builds the patterns.
    static inline __attribute__((always_inline)) Vec lanes_up(Vec v) {
        return _mm256_blend_epi32(_mm256_permute4x64_epi64(v, 0x90), _mm256_setzero_si256(), 0x03);
    }
};

}  // namespace

std::size_t striped_min_words() noexcept { return 4; }

void levenshtein_window(const ColumnPatterns& patterns, const Window& window, const WordState& state) {
    window_steps<PairOps, false>(patterns, window, state);
}

void osa_window(const ColumnPatterns& patterns, const Window& window, const WordState& state) {
    window_steps<PairOps, true>(patterns, window, state);
}

}  // namespace quendril::edit_pair_kernels
