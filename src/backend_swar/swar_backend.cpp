// The portable backend's descriptor.
#include "backend_swar/swar_backend.h"

namespace quendril::backend_swar {

namespace {

bool always_available() noexcept { return true; }

}  // namespace

const BackendDescriptor descriptor{
    "64-bit SWAR Farrar alignment backend.",
    &always_available,
    "",
    0,
    false,  // the portable module keeps the GIL throughout
    false,  // its edit batches score target by target with the pair kernels
    false,  // its all-pairs functions only resolve the scorer, then refuse
    true,   // its alignment entries take the portable roads
};

}  // namespace quendril::backend_swar
