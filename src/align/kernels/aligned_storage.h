// 64-byte aligned vectors for striped profiles, work vectors and templates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quendril {

// Allocate n entries of the lane type on a 64-byte boundary. A byte size past
// 64 bits throws std::bad_array_new_length, exhaustion std::bad_alloc.
std::int8_t* aligned_alloc64_i8(std::size_t n);
std::int16_t* aligned_alloc64_i16(std::size_t n);
std::int32_t* aligned_alloc64_i32(std::size_t n);
std::int64_t* aligned_alloc64_i64(std::size_t n);

// Release a block of the matching aligned_alloc64_*; the pointer is never null.
void aligned_free64_i8(std::int8_t* p) noexcept;
void aligned_free64_i16(std::int16_t* p) noexcept;
void aligned_free64_i32(std::int32_t* p) noexcept;
void aligned_free64_i64(std::int64_t* p) noexcept;

// Stateless allocator of 64-byte aligned storage; every instance is equal.
// Only declarations here: the allocation bodies live in baseline code.
template <class T>
struct AlignedAllocator {
    using value_type = T;

    AlignedAllocator() noexcept = default;
    template <class U>
    AlignedAllocator(const AlignedAllocator<U>&) noexcept {}

    T* allocate(std::size_t n);
    void deallocate(T* p, std::size_t n) noexcept;

    template <class U>
    bool operator==(const AlignedAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using AlignedVector = std::vector<T, AlignedAllocator<T>>;

// Move assignment: the target takes the source's storage, the source is left
// empty and the target's former storage is released. No element is copied.
void aligned_vector_move_assign_i8(AlignedVector<std::int8_t>& target, AlignedVector<std::int8_t>& source) noexcept;
void aligned_vector_move_assign_i16(AlignedVector<std::int16_t>& target, AlignedVector<std::int16_t>& source) noexcept;
void aligned_vector_move_assign_i32(AlignedVector<std::int32_t>& target, AlignedVector<std::int32_t>& source) noexcept;
void aligned_vector_move_assign_i64(AlignedVector<std::int64_t>& target, AlignedVector<std::int64_t>& source) noexcept;

// The same move assignment as one overload set, for templates over the lane type.
void aligned_vector_move_assign(AlignedVector<std::int8_t>& target, AlignedVector<std::int8_t>& source) noexcept;
void aligned_vector_move_assign(AlignedVector<std::int16_t>& target, AlignedVector<std::int16_t>& source) noexcept;
void aligned_vector_move_assign(AlignedVector<std::int32_t>& target, AlignedVector<std::int32_t>& source) noexcept;
void aligned_vector_move_assign(AlignedVector<std::int64_t>& target, AlignedVector<std::int64_t>& source) noexcept;

extern template struct AlignedAllocator<std::int8_t>;
extern template struct AlignedAllocator<std::int16_t>;
extern template struct AlignedAllocator<std::int32_t>;
extern template struct AlignedAllocator<std::int64_t>;

}  // namespace quendril
