// Scorer registry: identities stay valid because each object is kept alive.
#include "cdist/scorer_registry.h"

#include <unordered_map>

namespace quendril::cdist {

namespace {

using Registry = std::unordered_map<std::uintptr_t, std::int32_t>;

// Created on first use and deliberately never destroyed: its entries pin
// Python objects, which must not be released after the interpreter is gone.
Registry& registry() {
    static Registry* instance = new Registry();
    return *instance;
}

}  // namespace

void registry_assign(nb::handle fn, std::int32_t scorer_id) {
    auto key = reinterpret_cast<std::uintptr_t>(fn.ptr());
    auto [it, inserted] = registry().try_emplace(key, 0);
    if (inserted) fn.inc_ref();  // pinned for the life of the process
    it->second = scorer_id;
}

std::optional<std::int32_t> registry_find(nb::handle fn) {
    const Registry& r = registry();
    auto it = r.find(reinterpret_cast<std::uintptr_t>(fn.ptr()));
    if (it == r.end()) return std::nullopt;
    return it->second;
}

}  // namespace quendril::cdist
