// `_register_scorer` and the resolution of a scorer argument.
#include "bindings/backend.h"
#include "bindings/errors.h"
#include "cdist/cdist_runtime.h"
#include "cdist/scorer_registry.h"

namespace quendril::cdist {

void register_scorer(nb::handle fn, std::int32_t scorer_id) { registry_assign(fn, scorer_id); }

std::int32_t resolve_scorer(nb::handle scorer, const char* message) {
    if (PyLong_Check(scorer.ptr())) {
        // An enum member or a bool is read as the plain int it stands for.
        nb::object plain = nb::steal(PyNumber_Index(scorer.ptr()));
        if (!plain.is_valid()) throw nb::python_error();
        return nb::cast<std::int32_t>(plain);
    }
    const std::optional<std::int32_t> id = registry_find(scorer);
    if (!id) throw_value_error(message);
    return *id;
}

void refuse_without_all_pairs(const char* message) {
    if (!backend_all_pairs()) throw_not_implemented_error(message);
}

bool scorer_in(std::uint32_t mask, std::int32_t scorer) noexcept {
    return scorer >= 0 && scorer <= 11 && ((mask >> scorer) & 1u) != 0;
}

}  // namespace quendril::cdist
