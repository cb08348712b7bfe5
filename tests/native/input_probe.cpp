// Test-only module: calls the input layer's C++ helpers directly from pytest.
#include <cstdint>

#include <nanobind/nanobind.h>

#include "input/input_views.h"

namespace nb = nanobind;
using namespace quendril;

NB_MODULE(_input_probe, m) {
    m.def("text_kind", [](nb::handle o) { return static_cast<int>(classify_text_input(o)); }, nb::arg("o").none());
    m.def("text_view", [](nb::handle o) {
        ByteView v = text_view_of(o, classify_text_input(o));
        return nb::bytes(reinterpret_cast<const char*>(v.data), v.size);
    });
    // (held, failed, dtype code, element count, Python error left set)
    m.def("buffer_view", [](nb::handle o) {
        BufferView v = make_buffer_view(o);
        BufferView moved;
        buffer_view_move(moved, v);
        bool source_empty = !v.held && !v.failed && v.dtype == DtypeCode::none;
        return nb::make_tuple(moved.held, moved.failed, static_cast<int>(moved.dtype),
                              buffer_view_element_count(moved), PyErr_Occurred() != nullptr, source_empty);
    }, nb::arg("o").none());
    // The raw bytes a held view reads.
    m.def("buffer_bytes", [](nb::handle o) {
        BufferView v = make_buffer_view(o);
        if (!v.held) return nb::none();
        return nb::object(nb::bytes(static_cast<const char*>(v.data()), static_cast<std::size_t>(v.view.len)));
    });
    m.def("score_bound", &alignment_score_bound);
    m.def("automatic_width", [](std::uint64_t score_bound, std::uint64_t token_bound) {
        return automatic_kernel_width(score_bound, token_bound);
    });
    m.def("resolve_width", [](std::uint8_t auto_width, std::int32_t width) {
        return resolve_kernel_width(auto_width, width);
    });
}
