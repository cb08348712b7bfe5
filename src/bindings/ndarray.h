// Hands result vectors to Python as 1-D numpy arrays without copying.
#pragma once

#include <cstdint>
#include <vector>

#include <nanobind/nanobind.h>
#include <nanobind/ndarray.h>

namespace quendril {

namespace nb = nanobind;

using Int64Array = nb::ndarray<nb::numpy, std::int64_t, nb::shape<-1>>;
using Float64Array = nb::ndarray<nb::numpy, double, nb::shape<-1>>;

// Moves the vector to the heap; a capsule owns it and frees it with the array.
Int64Array vector_to_ndarray_i64(std::vector<std::int64_t>&& values);
Float64Array vector_to_ndarray_f64(std::vector<double>&& values);

// Capsule destructors of the heap vectors (null does nothing).
void release_vector_capsule_i64(void* pointer) noexcept;
void release_vector_capsule_f64(void* pointer) noexcept;
void release_cdist_matrix_capsule_i64(void* pointer) noexcept;
void release_cdist_matrix_capsule_f64(void* pointer) noexcept;

}  // namespace quendril
