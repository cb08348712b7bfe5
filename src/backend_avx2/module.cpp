// Entry point of the `_avx2` extension module: the shared module body on the
// AVX2 backend.
#include "backend_avx2/avx2_backend.h"
#include "bindings/registration.h"

// NB_MODULE gives the multi-phase definition: an exec slot that readies
// nanobind's shared state and runs the body, multiple interpreters declared
// unsupported (3.12+), nanobind's free function, and the ImportError rules.
NB_MODULE(_avx2, m) { quendril::define_module(m, quendril::backend_avx2::descriptor); }
