// The portable backend: its descriptor. Baseline x86-64 only.
#pragma once

#include "bindings/backend.h"

namespace quendril::backend_swar {

// Docstring "64-bit SWAR Farrar alignment backend.", a probe that always
// answers yes, none of the optional entries, and the GIL kept throughout.
extern const BackendDescriptor descriptor;

}  // namespace quendril::backend_swar
