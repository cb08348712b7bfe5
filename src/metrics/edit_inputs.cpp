// Lengths, target sequences and repeatable queries of the edit-metric cores.
#include "metrics/edit_inputs.h"

#include <string>

namespace quendril::metrics {

// PyObject_Length reports failure as -1 with a Python exception set, which nb::python_error
// carries up as the same exception.
std::uint64_t python_length(nb::handle object) {
    const Py_ssize_t length = PyObject_Length(object.ptr());
    if (length < 0) throw nb::python_error();
    return static_cast<std::uint64_t>(length);
}

TargetSequence::TargetSequence(nb::handle targets) {
    // PySequence_Fast returns a new reference (a list or tuple itself, otherwise a new list) or
    // null with TypeError carrying this message, so it is stolen.
    sequence_ = nb::steal(PySequence_Fast(targets.ptr(), "targets must be a sequence of target sequences"));
    if (!sequence_.is_valid()) throw nb::python_error();
    // items_ points into sequence_'s storage and stays valid only while sequence_ holds it.
    items_ = PySequence_Fast_ITEMS(sequence_.ptr());
    size_ = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(sequence_.ptr()));
}

nb::object repeatable_input(nb::handle object, const char* name) {
    PyObject* q = object.ptr();
    if (PyBytes_Check(q) || PyUnicode_Check(q) || PyList_Check(q) || PyTuple_Check(q) || PyObject_CheckBuffer(q)) {
        return nb::borrow(object);
    }
    // Not iterable: the first pair raises its own error for it.
    if (Py_TYPE(q)->tp_iter == nullptr && !PySequence_Check(q)) return nb::borrow(object);
    const std::string message = std::string(name) + " must be bytes, str, or a sequence of immutable hashable objects";
    // The message lives in `message`, which outlasts the call that copies it into the TypeError.
    nb::object once = nb::steal(PySequence_Fast(q, message.c_str()));
    if (!once.is_valid()) throw nb::python_error();
    return once;
}

}  // namespace quendril::metrics
