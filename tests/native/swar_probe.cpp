// Test-only probe of the SWAR word primitives of the portable backend.
#include <nanobind/nanobind.h>

#include <cstdint>
#include <string_view>

#include "backend_swar/swar_lanes.h"

namespace nb = nanobind;
using namespace quendril::backend_swar;

namespace {

template <int W>
std::uint64_t apply(const char* op, std::uint64_t x, std::uint64_t y) {
    const std::string_view name(op);
    if (name == "add") return swar_add_lanes<W>(x, y);
    if (name == "sub") return swar_sub_lanes<W>(x, y);
    if (name == "max") return swar_max_lanes<W>(x, y);
    if (name == "min") return swar_min_lanes<W>(x, y);
    if (name == "gt") return swar_gt_mask<W>(x, y);
    if (name == "eq") return swar_eq_mask<W>(x, y);
    if (name == "clamp") return swar_clamp_zero<W>(x);
    if (name == "keep_min") return swar_add_lanes_keep_min<W>(x, y);
    if (name == "shift") return swar_shift_lane<W>(x);
    if (name == "hmax") return static_cast<std::uint64_t>(swar_horizontal_max<W>(x));
    if (name == "broadcast") return swar_broadcast<W>(static_cast<std::int64_t>(x));
    throw nb::value_error("unknown operation");
}

// The same operation on a vector of four words, word by word.
template <int W>
std::uint64_t apply_vector(const char* op, std::uint64_t x, std::uint64_t y) {
    const std::string_view name(op);
    const SwarWords a{x, ~x, x ^ y, 0}, b{y, y, ~y, x};
    SwarWords r;
    if (name == "add") r = swar_add_lanes<W>(a, b);
    else if (name == "sub") r = swar_sub_lanes<W>(a, b);
    else if (name == "max") r = swar_max_lanes<W>(a, b);
    else if (name == "min") r = swar_min_lanes<W>(a, b);
    else if (name == "gt") r = swar_gt_mask<W>(a, b);
    else if (name == "eq") r = swar_eq_mask<W>(a, b);
    else if (name == "keep_min") r = swar_add_lanes_keep_min<W>(a, b);
    else throw nb::value_error("unknown operation");
    const std::uint64_t expect[4] = {apply<W>(op, x, y), apply<W>(op, ~x, y), apply<W>(op, x ^ y, ~y),
                                     apply<W>(op, 0, x)};
    for (int i = 0; i < 4; ++i)
        if (r[i] != expect[i]) throw nb::value_error("vector and word forms differ");
    return r[0];
}

std::uint64_t dispatch(int width, const char* op, std::uint64_t x, std::uint64_t y, bool vector) {
    switch (width) {
        case 8: return vector ? apply_vector<8>(op, x, y) : apply<8>(op, x, y);
        case 16: return vector ? apply_vector<16>(op, x, y) : apply<16>(op, x, y);
        case 32: return vector ? apply_vector<32>(op, x, y) : apply<32>(op, x, y);
        case 64: return vector ? apply_vector<64>(op, x, y) : apply<64>(op, x, y);
    }
    throw nb::value_error("width");
}

}  // namespace

NB_MODULE(_swar_probe, m) {
    m.def("word", [](int width, const char* op, std::uint64_t x, std::uint64_t y) {
        return dispatch(width, op, x, y, false);
    });
    m.def("vector", [](int width, const char* op, std::uint64_t x, std::uint64_t y) {
        return dispatch(width, op, x, y, true);
    });
}
