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

template <class T>
using StripOps = backend_swar::SwarOps<T>;

#include "align/linear_space/checkpoint_strip_instances.inc"

}  // namespace quendril::linear_space
