// Validation and dispatch of `dtw` and `dtw_distances`.
#include "dtw/dtw_entry.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "bindings/errors.h"

namespace quendril::dtw {

namespace {

// These are the only dtypes run_kernel has a branch for.
bool is_dtw_dtype(DtypeCode code) {
    return code == DtypeCode::float32 || code == DtypeCode::float64 || code == DtypeCode::int16;
}

// Runs the kernel of `dtype` on two held views of that dtype.
double run_kernel(DtypeCode dtype, const BufferView& query, std::uint64_t len_q, const BufferView& target,
                  std::uint64_t len_t, DtwDistance distance, DtwWindow window) {
    // The default branch reads the data as int16. Callers reach it only after is_dtw_dtype and the
    // matching-dtype checks.
    switch (dtype) {
        case DtypeCode::float32:
            return dtw_kernel_f32(static_cast<const float*>(query.data()), len_q,
                                  static_cast<const float*>(target.data()), len_t, distance, window);
        case DtypeCode::float64:
            return dtw_kernel_f64(static_cast<const double*>(query.data()), len_q,
                                  static_cast<const double*>(target.data()), len_t, distance, window);
        default:
            return dtw_kernel_i16(static_cast<const std::int16_t*>(query.data()), len_q,
                                  static_cast<const std::int16_t*>(target.data()), len_t, distance, window);
    }
}

}  // namespace

DtwWindow parse_dtw_window(nb::handle window, std::uint64_t len_q, std::uint64_t len_t) {
    if (window.is_none()) return std::nullopt;
    // PyLong_Check accepts bool too, so True gives a radius of 1.
    if (PyLong_Check(window.ptr())) {
        const std::int64_t radius = nb::cast<std::int64_t>(window);
        if (radius < 0) throw_value_error("window= must be non-negative");
        return static_cast<std::uint64_t>(radius);
    }
    // The negated test also rejects NaN, since every comparison with it is false.
    if (PyFloat_Check(window.ptr())) {
        const double fraction = PyFloat_AsDouble(window.ptr());
        if (!(fraction > 0.0 && fraction <= 1.0)) throw_value_error("window= as float must be in (0, 1]");
        const double longer = static_cast<double>(len_q > len_t ? len_q : len_t);
        // The ceiling keeps any positive fraction at a radius of at least 1. For example, lengths
        // 10 and 7 with 0.25 give ceil(10 × 0.25) = ceil(2.5) = 3.
        return static_cast<std::uint64_t>(std::ceil(longer * fraction));
    }
    throw_type_error("window= must be None, int (samples), or float in (0, 1] (fraction)");
}

DtwDistance parse_dtw_distance(nb::handle distance, DtypeCode dtype) {
    if (distance.is_none()) return dtype == DtypeCode::int16 ? DtwDistance::l1 : DtwDistance::l2_squared;
    const char* text = nullptr;
    Py_ssize_t size = 0;
    // For a non-str, text stays null and no Python error is set. For a str that cannot be encoded,
    // the call returns null with an error set, which the next branch clears.
    if (PyUnicode_Check(distance.ptr())) text = PyUnicode_AsUTF8AndSize(distance.ptr(), &size);
    if (text == nullptr) {
        PyErr_Clear();  // a str that cannot be encoded reads as a wrong type
        throw_type_error("distance= must be \"l1\", \"l2_squared\", or None");
    }
    // The explicit size keeps a name with an embedded NUL from matching "l1".
    const std::string_view name(text, static_cast<std::size_t>(size));
    if (name == "l1") return DtwDistance::l1;
    if (name == "l2_squared") return DtwDistance::l2_squared;
    throw_value_error("distance= must be \"l1\" or \"l2_squared\"");
}

double dtw(nb::handle query, nb::handle target, nb::handle window, nb::handle distance) {
    BufferView q = make_buffer_view(query);
    BufferView t = make_buffer_view(target);
    // failed means no buffer view could be made at all. held false means the input was accepted
    // but is not an array, and that case gets its own message.
    if (q.failed || t.failed) throw_type_error("dtw inputs must be ndarrays with float32, float64, or int16 dtype");
    if (!q.held || !t.held) throw_type_error("dtw requires ndarray inputs (sequences / bytes / str not supported)");
    if (q.dtype != t.dtype) throw_type_error("dtw query and target must share dtype");
    if (!is_dtw_dtype(q.dtype)) throw_type_error("dtw requires float32, float64, or int16 ndarray dtype");
    const std::uint64_t len_q = buffer_view_element_count(q);
    const std::uint64_t len_t = buffer_view_element_count(t);
    // Empty inputs are refused here; the kernels would otherwise return infinity for them.
    if (len_q == 0 || len_t == 0) throw_value_error("dtw inputs must be non-empty");
    // The window is parsed only after both lengths are known, because a float fraction scales the
    // longer one.
    const DtwWindow radius = parse_dtw_window(window, len_q, len_t);
    const DtwDistance local = parse_dtw_distance(distance, q.dtype);
    return run_kernel(q.dtype, q, len_q, t, len_t, local, radius);
}

Float64Array dtw_distances(nb::handle query, nb::handle targets, nb::handle window, nb::handle distance) {
    nb::object items;
    // Only exact lists and tuples skip the copy, because the PySequence_Fast macros below index
    // them directly. Any other iterable, subclasses included, is copied into a new list.
    if (PyList_CheckExact(targets.ptr()) || PyTuple_CheckExact(targets.ptr())) {
        items = nb::borrow(targets);
    } else {
        PyObject* iterator = PyObject_GetIter(targets.ptr());
        if (iterator == nullptr) {
            PyErr_Clear();
            throw_type_error("targets must be a sequence of target ndarrays");
        }
        // PySequence_List walks the iterator into a new list. A failure in user iteration code
        // surfaces as the pending Python error.
        items = nb::steal(PySequence_List(iterator));
        Py_DECREF(iterator);
        if (!items.is_valid()) throw nb::python_error();
    }

    BufferView q = make_buffer_view(query);
    if (q.failed || !q.held)
        throw_type_error("dtw_distances query must be an ndarray with float32, float64, or int16 dtype");
    if (!is_dtw_dtype(q.dtype)) throw_type_error("dtw_distances requires float32, float64, or int16 ndarray dtype");
    const std::uint64_t len_q = buffer_view_element_count(q);
    if (len_q == 0) throw_value_error("dtw_distances query must be non-empty");
    // The distance depends only on the query dtype, so it is parsed once; the window is parsed per
    // target because a fraction depends on len_t.
    const DtwDistance local = parse_dtw_distance(distance, q.dtype);

    std::vector<double> results;
    results.reserve(static_cast<std::size_t>(PySequence_Fast_GET_SIZE(items.ptr())));
    // The size is read again each time: an exporter may run Python code that
    // shrinks the list while it is walked.
    for (Py_ssize_t k = 0; k < PySequence_Fast_GET_SIZE(items.ptr()); ++k) {
        // The borrowed strong reference keeps the item alive while its view is used, even if the
        // list drops it meanwhile.
        const nb::object item = nb::borrow(PySequence_Fast_GET_ITEM(items.ptr(), k));
        BufferView t = make_buffer_view(item);
        if (t.failed || !t.held)
            throw_type_error("dtw_distances targets must all be ndarrays with the same dtype as query");
        if (t.dtype != q.dtype) throw_type_error("dtw_distances: target dtype must match query dtype");
        const std::uint64_t len_t = buffer_view_element_count(t);
        // A bad target raises for the whole call; results computed so far are discarded.
        if (len_t == 0) throw_value_error("dtw_distances: every target must be non-empty");
        const DtwWindow radius = parse_dtw_window(window, len_q, len_t);
        results.push_back(run_kernel(q.dtype, q, len_q, t, len_t, local, radius));
    }
    return vector_to_ndarray_f64(std::move(results));
}

}  // namespace quendril::dtw
