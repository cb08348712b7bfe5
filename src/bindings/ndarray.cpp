// Zero-copy numpy result arrays owned by capsules.
#include "bindings/ndarray.h"

#include <memory>

namespace quendril {

// These capsule destructors delete through a typed pointer. Deleting null is a no-op, so a capsule
// holding null frees nothing. The cdist aliases forward to the same deleters, so a cdist matrix
// must also be a heap std::vector of the matching element type.
void release_vector_capsule_i64(void* pointer) noexcept { delete static_cast<std::vector<std::int64_t>*>(pointer); }
void release_vector_capsule_f64(void* pointer) noexcept { delete static_cast<std::vector<double>*>(pointer); }
void release_cdist_matrix_capsule_i64(void* pointer) noexcept { release_vector_capsule_i64(pointer); }
void release_cdist_matrix_capsule_f64(void* pointer) noexcept { release_vector_capsule_f64(pointer); }

namespace {

// The steps run in a fixed order. The vector moves into a unique_ptr first, so it is freed if
// building the capsule throws. Ownership is released only once the capsule holds the deleter. The
// array's data pointer and shape come from the heap vector, which is never resized afterwards, so
// the buffer stays put for the array's lifetime. An empty input gives shape {0}.
template <class T, class Array>
Array vector_to_ndarray(std::vector<T>&& values, void (*release)(void*) noexcept) {
    auto heap = std::make_unique<std::vector<T>>(std::move(values));
    std::vector<T>* raw = heap.get();
    nb::capsule owner(raw, release);
    heap.release();  // the capsule owns it now
    std::size_t shape[1] = {raw->size()};
    return Array(raw->data(), 1, shape, owner);
}

}  // namespace

// Called through to_python in the registration table, so every std::vector<std::int64_t> result
// leaves as an int64 numpy array with no copy.
Int64Array vector_to_ndarray_i64(std::vector<std::int64_t>&& values) {
    return vector_to_ndarray<std::int64_t, Int64Array>(std::move(values), release_vector_capsule_i64);
}

// The float64 twin of vector_to_ndarray_i64, used by the normalized and similarity entries.
Float64Array vector_to_ndarray_f64(std::vector<double>&& values) {
    return vector_to_ndarray<double, Float64Array>(std::move(values), release_vector_capsule_f64);
}

}  // namespace quendril
