// Portable SWAR instances of the masked striped Smith-Waterman re-run.
#include "align/traceback/sw_striped_rerun.h"
#include "backend_swar/swar_ops.h"

namespace quendril::traceback {

namespace {

using backend_swar::SwarOps;
using backend_swar::SwarVec;

// One bit per lane from a comparison mask (lane l of the vector is lane
// l mod n of word l div n).
template <class Lane>
struct LaneBits {
    static constexpr int W = 8 * sizeof(Lane);
    static constexpr int per_word = 64 / W;
    static inline std::uint64_t of(SwarVec m) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint64_t word = m.w[i];
            for (int k = 0; k < per_word; ++k) bits |= ((word >> (k * W)) & 1u) << (i * per_word + k);
        }
        return bits;
    }
    static inline void pair(SwarVec a, SwarVec b, std::uint64_t& bits_a, std::uint64_t& bits_b) {
        bits_a = of(a);
        bits_b = of(b);
    }
};

template <class T>
RerunEnd rerun(SwLinearContext<T>& context, std::uint64_t len_t, std::int64_t best, std::uint64_t* column_bits,
               std::uint64_t* gap_bits, const std::uint64_t* lane_mask) {
    return striped_rerun::sw_linear_rerun<SwarOps<T>, LaneBits<T>>(context, len_t, best, column_bits, gap_bits,
                                                                     lane_mask);
}

}  // namespace

#include "align/traceback/sw_striped_rerun_instances.inc"

}  // namespace quendril::traceback
