// Python-facing DTW: input views, the window and distance rules, and the calls.
#pragma once

#include <cstdint>

#include <nanobind/nanobind.h>

#include "bindings/ndarray.h"
#include "dtw/dtw_kernel.h"
#include "input/input_views.h"

namespace quendril::dtw {

namespace nb = nanobind;

// None: no band; an int (bool included): that radius; a float in (0, 1]:
// ceil(max(len_q, len_t) * x). Raises ValueError or TypeError otherwise.
DtwWindow parse_dtw_window(nb::handle window, std::uint64_t len_q, std::uint64_t len_t);

// None: l1 for int16, l2_squared for floats; else exactly "l1" or "l2_squared".
DtwDistance parse_dtw_distance(nb::handle distance, DtypeCode dtype);

// Distance between two arrays of one dtype (float32, float64 or int16).
double dtw(nb::handle query, nb::handle target, nb::handle window, nb::handle distance);

// Distances from one array to each array of an iterable of targets.
Float64Array dtw_distances(nb::handle query, nb::handle targets, nb::handle window, nb::handle distance);

}  // namespace quendril::dtw
