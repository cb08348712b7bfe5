// Targets materialisation and byte views of the batch entries.
#include "batch/batch_inputs.h"

#include <algorithm>
#include <limits>

#include "input/input_views.h"

namespace quendril::batch {

TargetsSequence::TargetsSequence(nb::handle targets) {
    PyObject* sequence = PySequence_Fast(targets.ptr(), "targets must be a sequence of target sequences");
    if (sequence == nullptr) throw nb::python_error();
    sequence_ = nb::steal(sequence);
}

PyObject* const* TargetsSequence::items() const { return PySequence_Fast_ITEMS(sequence_.ptr()); }

std::size_t TargetsSequence::size() const { return static_cast<std::size_t>(PySequence_Fast_GET_SIZE(sequence_.ptr())); }

bool collect_byte_batch(nb::handle query, const TargetsSequence& targets, std::uint64_t query_min,
                        std::uint64_t query_cap, std::uint64_t target_cap, ByteBatch& out) {
    const TextKind query_kind = classify_text_input(query);
    if (!is_byte_compatible(query_kind)) return false;
    const ByteView q = text_view_of(query, query_kind);
    if (q.size < query_min || q.size > query_cap) return false;

    const std::size_t n = targets.size();
    PyObject* const* items = targets.items();
    ByteBatch batch;
    batch.query = q.data;
    batch.query_length = q.size;
    batch.data.resize(n);
    batch.lengths.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const TextKind kind = classify_text_input(items[i]);
        if (!is_byte_compatible(kind)) return false;
        const ByteView t = text_view_of(items[i], kind);
        if (t.size > target_cap) return false;
        batch.data[i] = t.data;
        batch.lengths[i] = t.size;
        batch.longest = std::max<std::uint64_t>(batch.longest, t.size);
    }
    out = std::move(batch);
    return true;
}

std::uint64_t object_length(nb::handle object) {
    const Py_ssize_t length = PyObject_Size(object.ptr());
    if (length < 0) throw nb::python_error();
    return static_cast<std::uint64_t>(length);
}

}  // namespace quendril::batch
