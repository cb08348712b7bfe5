// The AVX2 backend's descriptor and probe.
#include "backend_avx2/avx2_backend.h"

namespace quendril::backend_avx2 {

bool cpu_has_avx2() noexcept {
    // libgcc fills the feature record in a load-time constructor; reading it
    // executes no AVX instruction.
    return __builtin_cpu_supports("avx2");
}

const BackendDescriptor descriptor{
    "x86 AVX2 alignment backend.",
    &cpu_has_avx2,
    "x86 AVX2 backend is not available on this machine",
    static_cast<unsigned>(Entry::batch_prepared),
    true,
    true,
    true,
    false,
};

}  // namespace quendril::backend_avx2
