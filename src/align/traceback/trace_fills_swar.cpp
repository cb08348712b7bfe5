// Portable SWAR instances of the fills with direction bytes: the striped
// global linear fill and the checkpoint strip sweeps.
#include "align/traceback/linear_striped_fill.h"
#include "align/linear_space/checkpoint_strip.h"
#include "backend_swar/swar_ops.h"

namespace quendril::traceback {

namespace {

using backend_swar::SwarOps;
using backend_swar::SwarVec;

// Stores the low byte of every lane (values 0 to 15) as `lanes` bytes.
template <class Lane>
struct NarrowBytes {
    static inline void store(std::uint8_t* out, SwarVec v) {
        Lane lanes[32 / sizeof(Lane)];
        std::memcpy(lanes, &v.w, sizeof lanes);
        for (std::size_t k = 0; k < 32 / sizeof(Lane); ++k) out[k] = std::uint8_t(lanes[k]);
    }
};

template <class T>
std::int64_t run_linear(const LinearStripedFill<T>& in) {
    return linear_striped::nw_fill<SwarOps<T>, NarrowBytes<T>>(in);
}

}  // namespace

#include "align/traceback/linear_striped_instances.inc"

}  // namespace quendril::traceback

namespace quendril::linear_space {

#define QUENDRIL_CHECKPOINT_STRIP(suffix, T)                                                                  \
    void sw_checkpoint_strip_##suffix(const CheckpointStrip<T>& strip) {                                     \
        checkpoint_strip::sweep<backend_swar::SwarOps<T>, traceback::NarrowBytes<T>, true>(strip);                    \
    }                                                                                                        \
    void nw_checkpoint_strip_##suffix(const CheckpointStrip<T>& strip) {                                     \
        checkpoint_strip::sweep<backend_swar::SwarOps<T>, traceback::NarrowBytes<T>, false>(strip);                   \
    }                                                                                                        \
    void sw_banded_strip_##suffix(const CheckpointStrip<T>& strip) {                                         \
        checkpoint_strip::sweep<backend_swar::SwarOps<T>, traceback::NarrowBytes<T>, true, true>(strip);              \
    }                                                                                                        \
    void nw_banded_strip_##suffix(const CheckpointStrip<T>& strip) {                                         \
        checkpoint_strip::sweep<backend_swar::SwarOps<T>, traceback::NarrowBytes<T>, false, true>(strip);             \
    }
QUENDRIL_CHECKPOINT_STRIP(i8, std::int8_t)
QUENDRIL_CHECKPOINT_STRIP(i16, std::int16_t)
QUENDRIL_CHECKPOINT_STRIP(i32, std::int32_t)
QUENDRIL_CHECKPOINT_STRIP(i64, std::int64_t)
#undef QUENDRIL_CHECKPOINT_STRIP

}  // namespace quendril::linear_space
