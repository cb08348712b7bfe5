// Portable SWAR instances of the striped affine fill with trace bytes.
#include "align/traceback/affine_striped_fill.h"
#include "backend_swar/swar_ops.h"

namespace quendril::traceback {

namespace {

using backend_swar::SwarOps;
using backend_swar::SwarVec;

// Stores the low byte of every lane (values 0 to 15) as `lanes` bytes.
template <class Lane>
struct NarrowBytes {
    // Copies the vector's words into a lane array and writes each lane's low byte, one output byte
    // per lane in lane order. The fill masks the bytes with the valid lanes before this store, so
    // lanes past the query end come out 0.
    static inline void store(std::uint8_t* out, SwarVec v) {
        Lane lanes[32 / sizeof(Lane)];
        std::memcpy(lanes, &v.w, sizeof lanes);
        for (std::size_t k = 0; k < 32 / sizeof(Lane); ++k) out[k] = std::uint8_t(lanes[k]);
    }
};

// Binds the fill template to the SWAR operations and this byte narrowing for lane type T. Local
// true keeps the best positive cell; false ends at (len_q, len_t).
template <class T, bool Local>
AffineStripedEnd run(const AffineStripedFill<T>& in) {
    return affine_striped::fill<SwarOps<T>, NarrowBytes<T>, Local>(in);
}

}  // namespace

// One exported instance per lane width and mode: the sw_ names run the local fill, the nw_ names
// the global one.
AffineStripedEnd sw_affine_striped_fill_i8(const AffineStripedFill<std::int8_t>& in) { return run<std::int8_t, true>(in); }
AffineStripedEnd sw_affine_striped_fill_i16(const AffineStripedFill<std::int16_t>& in) { return run<std::int16_t, true>(in); }
AffineStripedEnd sw_affine_striped_fill_i32(const AffineStripedFill<std::int32_t>& in) { return run<std::int32_t, true>(in); }
AffineStripedEnd sw_affine_striped_fill_i64(const AffineStripedFill<std::int64_t>& in) { return run<std::int64_t, true>(in); }
AffineStripedEnd nw_affine_striped_fill_i8(const AffineStripedFill<std::int8_t>& in) { return run<std::int8_t, false>(in); }
AffineStripedEnd nw_affine_striped_fill_i16(const AffineStripedFill<std::int16_t>& in) { return run<std::int16_t, false>(in); }
AffineStripedEnd nw_affine_striped_fill_i32(const AffineStripedFill<std::int32_t>& in) { return run<std::int32_t, false>(in); }
AffineStripedEnd nw_affine_striped_fill_i64(const AffineStripedFill<std::int64_t>& in) { return run<std::int64_t, false>(in); }

}  // namespace quendril::traceback
