// AVX2 instances of the fills with direction bytes: the striped global
// linear fill and the checkpoint strip sweeps.
#include "backend_avx2/backend_avx2.h"
#include "align/traceback/linear_striped_fill.h"
#include "align/linear_space/checkpoint_strip.h"

namespace quendril::traceback {

namespace {

using backend_avx2::Avx2Ops;

// Stores the low byte of every lane (values 0 to 15) as `lanes` bytes.
template <class Lane>
struct NarrowBytes;

template <>
struct NarrowBytes<std::int8_t> {
    static inline void store(std::uint8_t* out, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v); }
};
template <>
struct NarrowBytes<std::int16_t> {
    static inline void store(std::uint8_t* out, __m256i v) {
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, _mm256_setzero_si256()), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    }
};
template <>
struct NarrowBytes<std::int32_t> {
    static inline void store(std::uint8_t* out, __m256i v) {
        alignas(32) std::int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
        for (int k = 0; k < 8; ++k) out[k] = std::uint8_t(lanes[k]);
    }
};
template <>
struct NarrowBytes<std::int64_t> {
    static inline void store(std::uint8_t* out, __m256i v) {
        alignas(32) std::int64_t lanes[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
        for (int k = 0; k < 4; ++k) out[k] = std::uint8_t(lanes[k]);
    }
};

template <class T>
std::int64_t run_linear(const LinearStripedFill<T>& in) {
    return linear_striped::nw_fill<Avx2Ops<T>, NarrowBytes<T>>(in);
}

}  // namespace

#include "align/traceback/linear_striped_instances.inc"

}  // namespace quendril::traceback

namespace quendril::linear_space {

template <class T>
using StripOps = backend_avx2::Avx2Ops<T>;

#include "align/linear_space/checkpoint_strip_instances.inc"

}  // namespace quendril::linear_space
