// Byte inputs of the substitution-matrix functions.
#include "input/substitution_matrix.h"

#include "bindings/errors.h"

namespace quendril {

ByteView require_byte_text(nb::handle object, const char* message) {
    const TextKind kind = classify_text_input(object);
    // Classifying first means a str with any character above U+00FF is refused with the message
    // rather than read as bytes.
    if (!is_byte_compatible(kind)) throw_type_error(message);
    return text_view_of(object, kind);
}

std::vector<std::vector<std::uint8_t>> matrix_batch_targets(nb::handle targets, const char* message,
                                                            std::uint64_t& longest) {
    // PySequence_Fast turns a TypeError on the way into this message; other
    // errors pass unchanged.
    const nb::object sequence =
        nb::steal(PySequence_Fast(targets.ptr(), "targets must be a sequence of target sequences"));
    // The stolen reference releases the fast sequence on every exit, including a TypeError raised
    // for a target.
    if (!sequence.is_valid()) throw nb::python_error();
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(sequence.ptr());
    PyObject** items = PySequence_Fast_ITEMS(sequence.ptr());
    std::vector<std::vector<std::uint8_t>> copies;
    copies.reserve(static_cast<std::size_t>(count));
    // Reset first, so zero targets report 0; with targets b'AC' and 'GGT' it ends at 3.
    longest = 0;
    for (Py_ssize_t i = 0; i < count; ++i) {
        const ByteView view = require_byte_text(items[i], message);
        // Each target is copied, so the result does not borrow from the Python objects.
        copies.emplace_back(view.data, view.data + view.size);
        if (view.size > longest) longest = view.size;
    }
    return copies;
}

}  // namespace quendril
