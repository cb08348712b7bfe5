// The module body: docstring, classes and functions in their fixed order.
#pragma once

#include <nanobind/nanobind.h>

#include "bindings/backend.h"

namespace quendril {

// Installs `backend` and registers the whole Python surface of the module on
// `m`, less the entries whose tags the backend leaves out.
void define_module(nanobind::module_ m, const BackendDescriptor& backend);

}  // namespace quendril
