// Error helpers and argument gates.
#include "bindings/errors.h"

#include <cstdarg>

namespace quendril {

namespace {

// Sets the Python error indicator before throwing. nanobind's python_error takes the pending
// exception, so Python re-raises it with this type and message. Every throw_* helper below funnels
// through here.
[[noreturn]] void throw_set(PyObject* type, const char* message) {
    PyErr_SetString(type, message);
    throw nb::python_error();
}

}  // namespace

void throw_value_error(const char* message) { throw_set(PyExc_ValueError, message); }
void throw_overflow_error(const char* message) { throw_set(PyExc_OverflowError, message); }
void throw_type_error(const char* message) { throw_set(PyExc_TypeError, message); }
void throw_runtime_error(const char* message) { throw_set(PyExc_RuntimeError, message); }
void throw_not_implemented_error(const char* message) { throw_set(PyExc_NotImplementedError, message); }

// PyErr_FormatV takes Python's own format codes (%s, %d, %zd, %R and so on), not the full printf
// set. va_end runs before the throw because the throw leaves this frame. As in throw_set, the
// error is set first and then carried out by nb::python_error.
void throw_formatted(PyObject* type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PyErr_FormatV(type, format, args);
    va_end(args);
    throw nb::python_error();
}

// The extend score falls back to the resolved open score, not to the default. With gap_score=-1
// and gap_open_score=-3, an omitted extend gives (-3, -3). With both omitted the pair is (-1, -1).
// With open omitted and extend=-2 it is (-1, -2).
std::pair<std::int64_t, std::int64_t> optional_int_pair(std::int64_t default_value, nb::handle first,
                                                        nb::handle second) {
    std::int64_t open = first.is_none() ? default_value : nb::cast<std::int64_t>(first);
    std::int64_t extend = second.is_none() ? open : nb::cast<std::int64_t>(second);
    return {open, extend};
}

// The unsigned cast is followed by a signed reinterpretation. A width of 2147483648 arrives as
// -2147483648, and 4 stays 4. The width rules downstream therefore see any value from 2^31 up as
// negative.
std::int32_t read_width(nb::handle width) {
    if (width.is_none()) return 0;
    return static_cast<std::int32_t>(nb::cast<std::uint32_t>(width));
}

// -1 is accepted on purpose as the "no cutoff" value, the same as None. Zero and any positive
// value pass through unchanged, so 0 is a real cutoff. -2 or lower raises ValueError.
std::int64_t read_score_cutoff(nb::handle score_cutoff) {
    if (score_cutoff.is_none()) return -1;
    std::int64_t cutoff = nb::cast<std::int64_t>(score_cutoff);
    if (cutoff < -1) throw_value_error("score_cutoff must be None, -1 or a non-negative integer");
    return cutoff;
}

// This never returns. It always raises the same ValueError, whatever the caller's gap pair was.
void require_linear_gaps() {
    throw_value_error(
        "prepared Farrar scoring currently requires linear gaps; gap_open_score and gap_extend_score must match");
}

}  // namespace quendril
