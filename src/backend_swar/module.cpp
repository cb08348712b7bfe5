// Entry point of the `_swar` extension module: the shared module body on the
// portable SWAR backend.
#include "backend_swar/swar_backend.h"
#include "bindings/registration.h"

NB_MODULE(_swar, m) { quendril::define_module(m, quendril::backend_swar::descriptor); }
