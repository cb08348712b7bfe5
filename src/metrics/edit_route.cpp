// Lengths, target sequences and repeatable queries of the edit-metric cores.
#include "metrics/edit_route.h"

namespace quendril::metrics {

// Similarity scaled by the longer input. For example, d = 2, a = 4 and b = 5 give 1 - 2/5 = 0.6.
double normalized_by_longer(std::uint64_t distance, std::uint64_t a, std::uint64_t b) {
    const std::uint64_t longer = a > b ? a : b;
    // Two empty inputs count as identical, which also avoids dividing by zero.
    if (longer == 0) return 1.0;
    const double x = static_cast<double>(distance) / static_cast<double>(longer);
    // Clamps so that a distance at or above the longer length gives 0.0 and never a negative
    // score.
    return x >= 1.0 ? 0.0 : 1.0 - x;
}

std::uint64_t python_length(nb::handle object) {
    const Py_ssize_t length = PyObject_Length(object.ptr());
    // PyObject_Length returns -1 with a Python exception set for objects without a length, and
    // that exception is raised here.
    if (length < 0) throw nb::python_error();
    return static_cast<std::uint64_t>(length);
}

TargetSequence::TargetSequence(nb::handle targets) {
    // Lists and tuples come back as they are and other iterables are read into a new list;
    // stealing the new reference keeps the items alive for this object's lifetime.
    sequence_ = nb::steal(PySequence_Fast(targets.ptr(), "targets must be a sequence of target sequences"));
    if (!sequence_.is_valid()) throw nb::python_error();
    // Points into sequence_'s own storage, so it stays usable only while sequence_ holds that list
    // or tuple.
    items_ = PySequence_Fast_ITEMS(sequence_.ptr());
    size_ = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(sequence_.ptr()));
}

nb::object query_for_every_target(nb::handle query) {
    PyObject* q = query.ptr();
    // These kinds can be read again for each target, so the query is passed on with a new
    // reference.
    if (PyBytes_Check(q) || PyUnicode_Check(q) || PyList_Check(q) || PyTuple_Check(q) || PyObject_CheckBuffer(q)) {
        return nb::borrow(query);
    }
    // Not iterable: the first pair raises its own error for it.
    if (Py_TYPE(q)->tp_iter == nullptr && !PySequence_Check(q)) return nb::borrow(query);
    // Iterators and generators are read into a list once, so every target sees the same items.
    nb::object once =
        nb::steal(PySequence_Fast(q, "query must be bytes, str, or a sequence of immutable hashable objects"));
    if (!once.is_valid()) throw nb::python_error();
    return once;
}

}  // namespace quendril::metrics
