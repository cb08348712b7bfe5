// The portable backend: its descriptor. Baseline x86-64 only.
#pragma once

#include "bindings/backend.h"

namespace quendril::backend_swar {

// Docstring "64-bit SWAR Farrar alignment backend.", a probe that always
// answers yes, none of the optional entries, the GIL kept throughout and edit
// batches scored target by target.
extern const BackendDescriptor descriptor;

}  // namespace quendril::backend_swar
