// 64-byte aligned storage of the striped kernels.
#include "align/kernels/aligned_storage.h"

#include <limits>
#include <new>
#include <utility>

namespace quendril {

namespace {

// The same alignment is passed to the aligned operator new and operator delete. A block must be
// released with the alignment it was taken with.
constexpr std::align_val_t kAlignment{64};

template <class T>
T* aligned_alloc64(std::size_t n) {
    // int8 needs no test: its byte size equals the count.
    if constexpr (sizeof(T) > 1) {
        // This rejects counts whose byte size would wrap. With a 64-bit size_t and int64_t lanes,
        // n = 2^61 gives 2^64 bytes, which would wrap to 0 without this test.
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    }
    // The aligned operator new throws std::bad_alloc on exhaustion. It returns a distinct non-null
    // block even for n = 0.
    return static_cast<T*>(::operator new(n * sizeof(T), kAlignment));
}

template <class T>
void aligned_free64(T* p) noexcept {
    ::operator delete(static_cast<void*>(p), kAlignment);
}

}  // namespace

std::int8_t* aligned_alloc64_i8(std::size_t n) { return aligned_alloc64<std::int8_t>(n); }
std::int16_t* aligned_alloc64_i16(std::size_t n) { return aligned_alloc64<std::int16_t>(n); }
std::int32_t* aligned_alloc64_i32(std::size_t n) { return aligned_alloc64<std::int32_t>(n); }
std::int64_t* aligned_alloc64_i64(std::size_t n) { return aligned_alloc64<std::int64_t>(n); }

void aligned_free64_i8(std::int8_t* p) noexcept { aligned_free64(p); }
void aligned_free64_i16(std::int16_t* p) noexcept { aligned_free64(p); }
void aligned_free64_i32(std::int32_t* p) noexcept { aligned_free64(p); }
void aligned_free64_i64(std::int64_t* p) noexcept { aligned_free64(p); }

// The fixed-width function is picked by element size. It matches T only for the four integer lane
// types instantiated below.
template <class T>
T* AlignedAllocator<T>::allocate(std::size_t n) {
    if constexpr (sizeof(T) == 1) return aligned_alloc64_i8(n);
    else if constexpr (sizeof(T) == 2) return aligned_alloc64_i16(n);
    else if constexpr (sizeof(T) == 4) return aligned_alloc64_i32(n);
    else return aligned_alloc64_i64(n);
}

template <class T>
void AlignedAllocator<T>::deallocate(T* p, std::size_t) noexcept {
    if constexpr (sizeof(T) == 1) aligned_free64_i8(p);
    else if constexpr (sizeof(T) == 2) aligned_free64_i16(p);
    else if constexpr (sizeof(T) == 4) aligned_free64_i32(p);
    else aligned_free64_i64(p);
}

// These explicit instantiations match the extern template declarations in the header, so the
// member bodies are emitted in this unit only.
template struct AlignedAllocator<std::int8_t>;
template struct AlignedAllocator<std::int16_t>;
template struct AlignedAllocator<std::int32_t>;
template struct AlignedAllocator<std::int64_t>;

void aligned_vector_move_assign_i8(AlignedVector<std::int8_t>& target, AlignedVector<std::int8_t>& source) noexcept {
    // AlignedAllocator is an empty type, so std::allocator_traits treats its instances as always
    // equal. The vector move assignment therefore takes the source buffer instead of moving
    // elements one by one.
    target = std::move(source);
}
void aligned_vector_move_assign_i16(AlignedVector<std::int16_t>& target,
                                    AlignedVector<std::int16_t>& source) noexcept {
    target = std::move(source);
}
void aligned_vector_move_assign_i32(AlignedVector<std::int32_t>& target,
                                    AlignedVector<std::int32_t>& source) noexcept {
    target = std::move(source);
}
void aligned_vector_move_assign_i64(AlignedVector<std::int64_t>& target,
                                    AlignedVector<std::int64_t>& source) noexcept {
    target = std::move(source);
}

// These thin forwarders let templates over the lane type reach the right width by overload
// resolution.
void aligned_vector_move_assign(AlignedVector<std::int8_t>& t, AlignedVector<std::int8_t>& s) noexcept {
    aligned_vector_move_assign_i8(t, s);
}
void aligned_vector_move_assign(AlignedVector<std::int16_t>& t, AlignedVector<std::int16_t>& s) noexcept {
    aligned_vector_move_assign_i16(t, s);
}
void aligned_vector_move_assign(AlignedVector<std::int32_t>& t, AlignedVector<std::int32_t>& s) noexcept {
    aligned_vector_move_assign_i32(t, s);
}
void aligned_vector_move_assign(AlignedVector<std::int64_t>& t, AlignedVector<std::int64_t>& s) noexcept {
    aligned_vector_move_assign_i64(t, s);
}

}  // namespace quendril
