// Test-only module: reaches the traceback engines with sizes no Python input
// could have, to check that their size products fail cleanly.
#include <cstdint>

#include <nanobind/nanobind.h>

#include "align/context/linear_context.h"
#include "align/traceback/affine_traceback.h"
#include "align/traceback/full_matrix_linear.h"
#include "align/traceback/sw_score_first.h"

namespace nb = nanobind;
using namespace quendril;

NB_MODULE(_traceback_probe, m) {
    // The engines check their matrix size before touching the (absent) tokens.
    m.def("full_linear_matrix", [](std::uint64_t len_q, std::uint64_t len_t) {
        profile_traceback::profile_traceback_nw_i8(nullptr, len_q, nullptr, len_t, 2, -1, -1);
    });
    m.def("full_affine_matrix", [](std::uint64_t len_q, std::uint64_t len_t) {
        traceback::nw_affine_full_traceback_i16(nullptr, len_q, nullptr, len_t, 2, -1, -3, -1);
    });
    m.def("banded_affine_matrix", [](std::uint64_t len_q, std::uint64_t len_t) {
        traceback::sw_affine_banded_traceback_i16(nullptr, len_q, nullptr, len_t, 2, -1, -3, -1, 5);
    });
    m.def("direction_planes", [](std::uint64_t segments, std::uint64_t len_t) {
        SwLinearContext<std::int8_t> context;
        context.segment_count = segments;
        traceback::sw_linear_traceback_i8(context, nullptr, segments, nullptr, len_t, 1);
    });
}
