// The error of the off-diagonal visit slots.
#include "metrics/edit_dispatch.h"

#include "bindings/errors.h"

namespace quendril::edit_dispatch {

void width_mismatch_error(const char* message) { throw_runtime_error(message); }

}  // namespace quendril::edit_dispatch
