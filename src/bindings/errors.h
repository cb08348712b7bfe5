// Error helpers and the argument gates every entry point passes before its work.
#pragma once

#include <cstdint>
#include <utility>

#include <nanobind/nanobind.h>

namespace quendril {

namespace nb = nanobind;

// Each sets the Python exception of its type and throws nb::python_error.
[[noreturn]] void throw_value_error(const char* message);
[[noreturn]] void throw_overflow_error(const char* message);
[[noreturn]] void throw_type_error(const char* message);
[[noreturn]] void throw_runtime_error(const char* message);
[[noreturn]] void throw_not_implemented_error(const char* message);
// printf-style message for any exception type.
[[noreturn]] void throw_formatted(PyObject* type, const char* format, ...);

// Resolves (gap_open_score, gap_extend_score): open defaults to gap_score,
// extend to the resolved open. Unconvertible objects raise "std::bad_cast".
std::pair<std::int64_t, std::int64_t> optional_int_pair(std::int64_t default_value, nb::handle first,
                                                        nb::handle second);

// Reads a `width` argument: None gives 0 (automatic); otherwise an unsigned
// 32-bit cast, passed on as signed so values of 2^31 and above reach the width
// rules as negative numbers.
std::int32_t read_width(nb::handle width);

// Reads an optional `score_cutoff`: None or -1 give -1 (no cutoff); other
// negative values raise ValueError; unconvertible objects raise "std::bad_cast".
std::int64_t read_score_cutoff(nb::handle score_cutoff);

[[noreturn]] void require_linear_gaps();

}  // namespace quendril
