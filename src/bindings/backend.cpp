// The installed backend and its gate.
#include "bindings/backend.h"

#include "bindings/errors.h"

namespace quendril {

namespace {

// Written once while the module body runs, under the GIL, before any entry
// point can be called; read without synchronisation afterwards.
const BackendDescriptor* installed = nullptr;
bool installed_available = false;

}  // namespace

void install_backend(const BackendDescriptor& backend) noexcept {
    installed = &backend;
    installed_available = backend.available();
}

bool registers(Entry tag) noexcept {
    if (tag == Entry::every_module) return true;
    return installed != nullptr && (installed->entries & static_cast<unsigned>(tag)) != 0;
}

bool backend_available() noexcept { return installed_available; }

bool backend_four_lane_batches() noexcept { return installed != nullptr && installed->four_lane_batches; }

bool backend_all_pairs() noexcept { return installed != nullptr && installed->all_pairs; }

bool backend_portable_alignment() noexcept { return installed != nullptr && installed->portable_alignment; }

bool backend_releases_gil() noexcept { return installed != nullptr && installed->releases_gil; }

void require_backend() {
    if (!installed_available)
        throw_runtime_error(installed != nullptr ? installed->unavailable_message : "no backend installed");
}

}  // namespace quendril
