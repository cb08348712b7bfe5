// Process-wide map from a Python function object's identity to a scorer id.
#pragma once

#include <cstdint>
#include <optional>

#include <nanobind/nanobind.h>

namespace quendril::cdist {

namespace nb = nanobind;

// Enters `fn` under `scorer_id`, replacing the id of an identity already
// present. The registry keeps a strong reference to every object it has seen,
// so an identity can never be reused by a different object. GIL held.
void registry_assign(nb::handle fn, std::int32_t scorer_id);

// The id registered for `fn`, if any. GIL held.
std::optional<std::int32_t> registry_find(nb::handle fn);

}  // namespace quendril::cdist
