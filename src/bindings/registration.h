// The module body: docstring, classes and functions in their fixed order.
#pragma once

#include <nanobind/nanobind.h>

namespace quendril {

// Registers the whole Python surface of the module on `m`.
void define_module(nanobind::module_ m, const char* docstring);

}  // namespace quendril
