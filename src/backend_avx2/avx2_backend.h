// The AVX2 backend: its descriptor and its processor probe. Baseline code.
#pragma once

#include "bindings/backend.h"

namespace quendril::backend_avx2 {

// True when the processor and OS support AVX2 (the compiler runtime's probe,
// filled among the load-time initialisers).
bool cpu_has_avx2() noexcept;

// Docstring "x86 AVX2 alignment backend.", the AVX2 probe, every entry.
extern const BackendDescriptor descriptor;

}  // namespace quendril::backend_avx2
